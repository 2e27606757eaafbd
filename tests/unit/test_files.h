// Raw file bytes and modes for the format library's tests; their scratch directories come from the test support.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

using Bytes = std::vector<std::uint8_t>;

/// Permission bits of whatever is at path, links not followed; 0 when nothing is.
inline mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

inline void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// A copy of base with the given bytes written over it from offset on.
inline Bytes Patched(Bytes base, std::size_t offset, const Bytes& with)
{
    for (std::size_t i = 0; i < with.size(); ++i)
        base.at(offset + i) = with[i];
    return base;
}
