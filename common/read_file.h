// A regular file opened for reading with POSIX calls: its size is known before any byte is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class OpenStatus {
    Ok,
    Missing,     ///< nothing exists at the path
    NotRegular,  ///< a directory, FIFO, device or socket
    Failed,      ///< exists but cannot be opened (permissions, I/O error, symlink loop)
};

class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    /// With followLinks false a symbolic link at the path counts as NotRegular.
    OpenStatus Open(const std::string& path, bool followLinks = true);
    /// The size when the file was opened; readers check announced lengths against it.
    std::uint64_t Size() const { return m_size; }
    /// Reads exactly size bytes; false on an I/O error or an early end of file.
    bool ReadExact(void* buffer, std::size_t size);
    /// Reads everything from the current position to the end of the file.
    bool ReadToEnd(std::string& out);
    /// Reads up to capacity bytes from the current position; got is 0 at the end
    /// of the file. False on an I/O error.
    bool ReadSome(void* buffer, std::size_t capacity, std::size_t& got);
    /// Goes back to the first byte.
    bool Rewind();
    /// The open file's descriptor, -1 when none is open.
    int Descriptor() const { return m_fd; }

private:
    int m_fd = -1;
    std::uint64_t m_size = 0;
};
