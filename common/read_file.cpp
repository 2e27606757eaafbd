// A regular file opened for reading with POSIX calls: its size is known before any byte is read.
#include "common/read_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

ReadOnlyFile::~ReadOnlyFile()
{
    if (m_fd >= 0)
        close(m_fd);
}

OpenStatus ReadOnlyFile::Open(const std::string& path, bool followLinks)
{
    // O_NONBLOCK keeps a FIFO that happens to sit at the path from blocking the
    // open; it is refused just below. On a regular file the flag has no effect.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return OpenStatus::Missing;
        return !followLinks && errno == ELOOP ? OpenStatus::NotRegular : OpenStatus::Failed;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        close(fd);
        return OpenStatus::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        return OpenStatus::NotRegular;
    }
    m_fd = fd;
    m_size = static_cast<std::uint64_t>(st.st_size);
    return OpenStatus::Ok;
}

bool ReadOnlyFile::ReadExact(void* buffer, std::size_t size)
{
    auto* p = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        const ssize_t got = read(m_fd, p, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        p += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool ReadOnlyFile::ReadToEnd(std::string& out)
{
    std::string data;
    data.reserve(static_cast<std::size_t>(m_size));
    char chunk[65536];
    for (;;) {
        const ssize_t got = read(m_fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        data.append(chunk, static_cast<std::size_t>(got));
    }
    out = std::move(data);
    return true;
}

bool ReadOnlyFile::ReadSome(void* buffer, std::size_t capacity, std::size_t& got)
{
    got = 0;
    for (;;) {
        const ssize_t n = read(m_fd, buffer, capacity);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        got = static_cast<std::size_t>(n);
        return true;
    }
}

bool ReadOnlyFile::Rewind()
{
    return lseek(m_fd, 0, SEEK_SET) == 0;
}
