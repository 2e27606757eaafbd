// Crash-safe whole-file writes: temporary file, flush to disk, rename over the target.
#include "common/safe_file.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/read_file.h"

namespace {

// Keeps "." + name + ".XXXXXX" within NAME_MAX however long the target's name is.
constexpr std::size_t MAX_NAME_IN_TEMP = 200;
constexpr int TEMP_ATTEMPTS = 100;

void SplitPath(const std::string& path, std::string& dir, std::string& name)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        dir = ".";
        name = path;
    } else {
        dir = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

std::string RandomSuffix()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6];
    if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        // No entropy yet (early boot): the name only has to be unlikely to
        // collide, O_EXCL guards against the rest.
        static unsigned counter = 0;
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::uint64_t mix = static_cast<std::uint64_t>(now.tv_nsec) ^
                            (static_cast<std::uint64_t>(getpid()) << 32) ^ (++counter * 0x9E3779B97F4A7C15ULL);
        for (unsigned char& b : bytes) {
            b = static_cast<unsigned char>(mix);
            mix = (mix >> 8) | (mix << 56);
        }
    }
    std::string suffix;
    for (unsigned char b : bytes)
        suffix += alphabet[b % (sizeof alphabet - 1)];
    return suffix;
}

bool WriteAll(int fd, const unsigned char* p, std::size_t size)
{
    while (size > 0) {
        const std::size_t chunk = size < static_cast<std::size_t>(SSIZE_MAX) ? size : SSIZE_MAX;
        const ssize_t done = write(fd, p, chunk);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        p += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

bool SyncDirectory(const std::string& dir)
{
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Some file systems cannot flush a directory and say so with EINVAL.
    const bool ok = fsync(fd) == 0 || errno == EINVAL;
    close(fd);
    return ok;
}

}  // namespace

WriteResult WriteFileAtomically(const std::string& path, const void* data, std::size_t size)
{
    std::string dir, name;
    SplitPath(path, dir, name);
    if (name.empty())
        return WriteResult::CannotCreate;

    const std::string prefix = dir + "/." + name.substr(0, MAX_NAME_IN_TEMP) + ".";
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < TEMP_ATTEMPTS && fd < 0; ++attempt) {
        temp = prefix + RandomSuffix();
        // Mode 0666 lets the kernel apply the umask (and a default ACL) exactly
        // as for any new file; mkstemp would fix the mode at 0600.
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return WriteResult::CannotCreate;
    }
    if (fd < 0)
        return WriteResult::CannotCreate;

    bool ok = true;
    struct stat old;
    if (stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ok = fchmod(fd, old.st_mode & 07777) == 0;
    ok = ok && WriteAll(fd, static_cast<const unsigned char*>(data), size);
    ok = ok && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    ok = ok && rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return WriteResult::ShortWrite;
    }
    // The new file is in place now; without this flush a crash could still
    // bring back the old one.
    return SyncDirectory(dir) ? WriteResult::Ok : WriteResult::ShortWrite;
}

bool ReadWholeFile(const std::string& path, std::string& out, bool* couldOpen)
{
    ReadOnlyFile file;
    const bool opened = file.Open(path) == OpenStatus::Ok;
    if (couldOpen)
        *couldOpen = opened;
    return opened && file.ReadToEnd(out);
}
