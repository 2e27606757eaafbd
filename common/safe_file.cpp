// Crash-safe whole-file writes: temporary file, flush to disk, rename over the target.
#include "common/safe_file.h"

#include "common/file_identity.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <dirent.h>
#include <cstdio>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/read_file.h"
#include "common/sync_engine_files.h"

namespace {

// Keeps "." + name + ".XXXXXX" within NAME_MAX however long the target's name is.
constexpr std::size_t MAX_NAME_IN_TEMP = 200;
constexpr int TEMP_ATTEMPTS = 100;
constexpr char SUFFIX_ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t SUFFIX_LENGTH = 6;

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
    unsigned char bytes[SUFFIX_LENGTH];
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
        suffix += SUFFIX_ALPHABET[b % (sizeof SUFFIX_ALPHABET - 1)];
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

bool SyncDirectory(int dirFd)
{
    // Some file systems cannot flush a directory and say so with EINVAL.
    return fsync(dirFd) == 0 || errno == EINVAL;
}

int Flock(int fd, int operation)
{
    int result;
    do
        result = flock(fd, operation);
    while (result != 0 && errno == EINTR);
    return result;
}

/// "." + target + "." + six letters or digits, as WriteFileAtomically names its temporaries.
/// With a target, only temporaries of that target.
bool IsTemporaryName(std::string_view name, std::string_view target)
{
    if (name.size() < 3 + SUFFIX_LENGTH || name[0] != '.' || name[name.size() - SUFFIX_LENGTH - 1] != '.')
        return false;
    const std::string_view suffix = name.substr(name.size() - SUFFIX_LENGTH);
    if (suffix.find_first_not_of(SUFFIX_ALPHABET) != std::string_view::npos)
        return false;
    const std::string_view middle = name.substr(1, name.size() - SUFFIX_LENGTH - 2);
    if (middle.empty() || middle.size() > MAX_NAME_IN_TEMP)
        return false;
    return target.empty() || middle == target.substr(0, MAX_NAME_IN_TEMP);
}

/// Closes a descriptor on every way out of a function.
class FdCloser {
public:
    explicit FdCloser(int fd) : m_fd(fd) {}
    ~FdCloser()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;

private:
    int m_fd;
};

}  // namespace

// Who owns a temporary: its writer holds an exclusive flock on it from the
// moment it exists until it is renamed or removed, and the kernel drops that
// lock when the writer dies. The one moment the temporary exists unlocked, between
// its creation and the flock, is covered by a shared flock on the directory that
// RemoveAbandonedTemporaries excludes.
namespace {

/// Creates "." + name + "." + six letters or digits in dirFd, locked for as long
/// as it is open. The descriptor, or -1.
int CreateTemporary(int dirFd, const std::string& name, std::string& temp)
{
    // A file system without flock fails it here and in the cleaner alike, which
    // then leaves everything alone; the save goes on without.
    const bool dirLocked = Flock(dirFd, LOCK_SH) == 0;
    const std::string prefix = "." + name.substr(0, MAX_NAME_IN_TEMP) + ".";
    int fd = -1;
    for (int attempt = 0; attempt < TEMP_ATTEMPTS && fd < 0; ++attempt) {
        temp = prefix + RandomSuffix();
        // Notes are private: a new file is readable by its owner only. A
        // replaced file gets its old mode back (WriteFileAtomically).
        fd = openat(dirFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd >= 0)
        Flock(fd, LOCK_EX | LOCK_NB);
    if (dirLocked)
        Flock(dirFd, LOCK_UN);
    return fd;
}

/// Gives temp the name target unless something exists there: 0, or an errno value.
int RenameNoReplace(int dirFd, const std::string& temp, const std::string& target)
{
    if (renameat2(dirFd, temp.c_str(), dirFd, target.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system that cannot rename without replacing: a hard link cannot
    // replace either, and the temporary's name goes once the link is there.
    if (linkat(dirFd, temp.c_str(), dirFd, target.c_str(), 0) != 0)
        return errno;
    unlinkat(dirFd, temp.c_str(), 0);
    return 0;
}

/// Where a write to path lands: path itself, or, when path is a symbolic link
/// (to a link ...), the file at the end of the chain, existing or not. Only
/// the last part of the path is resolved; the folders above are the kernel's.
/// path itself after too many links: renaming over it then replaces the link.
std::string WriteTarget(const std::string& path)
{
    constexpr int MAX_LINKS = 40;  // as the kernel allows in one lookup
    std::string current = path;
    for (int hop = 0; hop < MAX_LINKS; ++hop) {
        struct stat st;
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
        const ssize_t length = readlink(current.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size())
            return path;
        target.resize(static_cast<std::size_t>(length));
        if (target.empty())
            return path;
        if (target.front() != '/') {
            std::string dir, name;
            SplitPath(current, dir, name);
            target = (dir == "/" ? std::string() : dir) + "/" + target;
        }
        current = target;
    }
    return path;
}

}  // namespace

WriteResult WriteFileAtomically(const std::string& path, const void* data, std::size_t size, FileIdentity* written)
{
    // A file kept elsewhere behind a link (in a folder a sync engine keeps) is
    // written where it lives, beside itself: the link stays a link.
    std::string dir, name;
    SplitPath(WriteTarget(path), dir, name);
    if (name.empty())
        return WriteResult::CannotCreate;

    const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return WriteResult::CannotCreate;
    const FdCloser closeDir(dirFd);

    std::string temp;
    const int fd = CreateTemporary(dirFd, name, temp);
    if (fd < 0)
        return WriteResult::CannotCreate;

    bool ok = true;
    struct stat old;
    if (fstatat(dirFd, name.c_str(), &old, 0) == 0 && S_ISREG(old.st_mode))
        ok = fchmod(fd, old.st_mode & 07777) == 0;
    ok = ok && WriteAll(fd, static_cast<const unsigned char*>(data), size);
    ok = ok && fsync(fd) == 0;
    // The temporary stays open, and so locked, until it has its final name.
    ok = ok && renameat(dirFd, temp.c_str(), dirFd, name.c_str()) == 0;
    if (!ok)
        unlinkat(dirFd, temp.c_str(), 0);
    else if (written)
        *written = IdentityAfterWrite(fd, data, size);
    // After a successful fsync a failing close has nothing left to lose.
    close(fd);
    if (!ok)
        return WriteResult::ShortWrite;
    // The new file is in place now; without this flush a crash could still
    // bring back the old one.
    return SyncDirectory(dirFd) ? WriteResult::Ok : WriteResult::ShortWrite;
}

WriteResult WriteUnderFreeName(const std::string& dir, const std::function<std::string(int)>& nameFor,
                               const void* data, std::size_t size, std::string& name)
{
    return WriteUnderFreeName(
        dir, nameFor, [data, size](const ByteSink& append) { return append(data, size); }, name);
}

WriteResult WriteUnderFreeName(const std::string& dir, const std::function<std::string(int)>& nameFor,
                               const std::function<bool(const ByteSink& append)>& content, std::string& name)
{
    name.clear();
    const std::string first = nameFor(0);
    if (!IsPlainName(first))
        return WriteResult::CannotCreate;

    const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return WriteResult::CannotCreate;
    const FdCloser closeDir(dirFd);

    std::string temp;
    const int fd = CreateTemporary(dirFd, first, temp);
    if (fd < 0)
        return WriteResult::CannotCreate;
    const FdCloser closeFile(fd);
    const ByteSink append = [fd](const void* data, std::size_t size) {
        return WriteAll(fd, static_cast<const unsigned char*>(data), size);
    };
    if (!content(append) || fsync(fd) != 0) {
        unlinkat(dirFd, temp.c_str(), 0);
        return WriteResult::ShortWrite;
    }

    // The complete file takes the first free name; one taken meanwhile by
    // someone else is passed over, never replaced.
    for (int k = 0; k < INT_MAX; ++k) {
        const std::string candidate = k == 0 ? first : nameFor(k);
        if (!IsPlainName(candidate))
            break;
        struct stat st;
        if (fstatat(dirFd, candidate.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            continue;
        const int error = RenameNoReplace(dirFd, temp, candidate);
        if (error == EEXIST)
            continue;
        if (error != 0)
            break;
        name = candidate;
        return SyncDirectory(dirFd) ? WriteResult::Ok : WriteResult::ShortWrite;
    }
    unlinkat(dirFd, temp.c_str(), 0);
    return WriteResult::CannotCreate;
}

bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::size_t RemoveAbandonedTemporaries(const std::string& dir, const std::string& target)
{
    const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return 0;
    const FdCloser closeDir(dirFd);
    // A writer between creating and locking its temporary holds the directory
    // shared; such a moment is left for the next start rather than waited for.
    if (Flock(dirFd, LOCK_EX | LOCK_NB) != 0)
        return 0;

    std::vector<std::string> candidates;
    const int listFd = dup(dirFd);
    DIR* listing = listFd >= 0 ? fdopendir(listFd) : nullptr;
    if (!listing) {
        if (listFd >= 0)
            close(listFd);
        return 0;
    }
    while (const dirent* e = readdir(listing)) {
        // A sync engine's own file may look like a temporary (".~lock.Ab12Cd"): it is the engine's to remove.
        if (IsTemporaryName(e->d_name, target) && !IsSyncEngineFile(e->d_name))
            candidates.emplace_back(e->d_name);
    }
    closedir(listing);

    std::size_t removed = 0;
    for (const std::string& name : candidates) {
        struct stat st;
        if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != geteuid())
            continue;
        const int fd = openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        const FdCloser closeFile(fd);
        struct stat opened;
        if (fstat(fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino)
            continue;
        // Taken: a live writer owns it.
        if (Flock(fd, LOCK_EX | LOCK_NB) != 0)
            continue;
        if (unlinkat(dirFd, name.c_str(), 0) == 0)
            ++removed;
    }
    return removed;
}

bool ReadWholeFile(const std::string& path, std::string& out, bool* couldOpen)
{
    ReadOnlyFile file;
    const bool opened = file.Open(path) == OpenStatus::Ok;
    if (couldOpen)
        *couldOpen = opened;
    return opened && file.ReadToEnd(out);
}
