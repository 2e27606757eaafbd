// A temporary directory that lives as long as its owner and is removed with everything in it.
#include "tests/support/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

TempDir::TempDir(const std::filesystem::path& parent)
{
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern is a writable string; on
    // success it holds the new directory's path.
    std::string pattern = (parent / "vellumo-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "cannot make a temporary directory under %s: %s\n", parent.c_str(), std::strerror(errno));
        std::abort();
    }
    m_path = pattern;
}

TempDir::~TempDir()
{
    const char* keep = std::getenv("VELLUMO_KEEP_TMP");
    if (keep && std::strcmp(keep, "1") == 0) {
        std::fprintf(stderr, "kept %s\n", m_path.c_str());
        return;
    }
    // Errors from removal are dropped: the destructor does not throw, and a tree that cannot be
    // removed does not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::vector<std::string> TempDir::Entries() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_path))
        names.push_back(entry.path().filename().string());
    return names;
}
