// What a note's file was when a program last read or wrote it.
#include "common/file_identity.h"

#include "common/read_file.h"

#include <memory>
#include <sys/stat.h>

#include <xxhash.h>

namespace {

// Seconds are scaled to nanoseconds before adding the fraction: {2 s, 500 ns} gives 2000000500.
std::int64_t Nanoseconds(const timespec& t)
{
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Fills every field but contentHash, which each caller sets from the bytes it has.
void FromStat(const struct stat& st, FileIdentity& identity)
{
    identity.exists = true;
    identity.device = static_cast<std::uint64_t>(st.st_dev);
    identity.inode = static_cast<std::uint64_t>(st.st_ino);
    identity.size = static_cast<std::uint64_t>(st.st_size);
    identity.modifiedNs = Nanoseconds(st.st_mtim);
    identity.changedNs = Nanoseconds(st.st_ctim);
}

/// The metadata of path; false when nothing (or a dangling link) is there.
bool StatIdentity(const std::string& path, FileIdentity& identity)
{
    // stat follows links, so a dangling link is reported as absent, just like a missing file.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return false;
    FromStat(st, identity);
    return true;
}

// All fields but the hash; two absent identities match, since every field keeps its zero default.
bool SameMetadata(const FileIdentity& a, const FileIdentity& b)
{
    return a.exists == b.exists && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modifiedNs == b.modifiedNs && a.changedNs == b.changedNs;
}

} // namespace

bool FileIdentity::operator==(const FileIdentity& other) const
{
    return SameMetadata(*this, other) && contentHash == other.contentHash;
}

std::uint64_t ContentHash(const void* data, std::size_t size)
{
    return XXH3_64bits(data, size);
}

bool ReadFileIdentity(const std::string& path, FileIdentity& identity, std::string* bytes)
{
    ReadOnlyFile file;
    const OpenStatus status = file.Open(path);
    // A missing path is a success with a default, absent identity; any other open failure reaches
    // the false return below and leaves identity untouched.
    if (status == OpenStatus::Missing) {
        identity = FileIdentity();
        if (bytes)
            bytes->clear();
        return true;
    }
    std::string content;
    FileIdentity read;
    // The hash covers the bytes read, while the metadata is taken by path after the read.
    if (status != OpenStatus::Ok || !file.ReadToEnd(content) || !StatIdentity(path, read))
        return false;
    read.contentHash = ContentHash(content.data(), content.size());
    identity = read;
    if (bytes)
        *bytes = std::move(content);
    return true;
}

FileIdentity IdentityAfterWrite(const std::string& path, const void* data, std::size_t size)
{
    FileIdentity identity;
    // With nothing at path, exists stays false and contentHash stays 0.
    if (StatIdentity(path, identity))
        identity.contentHash = ContentHash(data, size);
    return identity;
}

FileIdentity IdentityAfterWrite(int fd, const void* data, std::size_t size)
{
    FileIdentity identity;
    struct stat st {};
    // fstat on the descriptor describes the file written, whatever name now points elsewhere.
    if (fstat(fd, &st) == 0) {
        FromStat(st, identity);
        identity.contentHash = ContentHash(data, size);
    }
    return identity;
}

bool ReadOpenFileIdentity(ReadOnlyFile& file, FileIdentity& identity, const void* head, std::size_t headSize)
{
    struct stat st {};
    // Without a head the file is rewound so the hash starts at byte 0; with one, the position is
    // taken to follow it. A negative descriptor means the file is not open.
    if (file.Descriptor() < 0 || fstat(file.Descriptor(), &st) != 0 || (headSize == 0 && !file.Rewind()))
        return false;
    // The state is freed by XXH3_freeState on every return path.
    const std::unique_ptr<XXH3_state_t, XXH_errorcode (*)(XXH3_state_t*)> state(XXH3_createState(), XXH3_freeState);
    if (!state || XXH3_64bits_reset(state.get()) != XXH_OK)
        return false;
    // Streaming head and then the rest gives the same digest as XXH3_64bits over the whole
    // content, so this agrees with ContentHash for the same bytes.
    if (headSize > 0)
        XXH3_64bits_update(state.get(), head, headSize);
    char chunk[65536];
    for (;;) {
        std::size_t got = 0;
        // A read of zero bytes marks the end of the file; a failed read fails the whole identity.
        if (!file.ReadSome(chunk, sizeof chunk, got))
            return false;
        if (got == 0)
            break;
        XXH3_64bits_update(state.get(), chunk, got);
    }
    FileIdentity read;
    FromStat(st, read);
    read.contentHash = XXH3_64bits_digest(state.get());
    identity = read;
    return true;
}

bool StillAsRecorded(const std::string& path, const FileIdentity& recorded, FileIdentity* current)
{
    FileIdentity now;
    // Absent now: unchanged only if it was absent when recorded.
    if (!StatIdentity(path, now)) {
        if (current)
            *current = FileIdentity();
        return !recorded.exists;
    }
    // Matching metadata is trusted without reading, and the recorded hash is carried over.
    if (recorded.exists && SameMetadata(now, recorded)) {
        now.contentHash = recorded.contentHash;
        if (current)
            *current = now;
        return true;
    }
    if (!ReadFileIdentity(path, now)) {
        if (current)
            *current = FileIdentity();
        return false;
    }
    if (current)
        *current = now;
    // The same size and hash count as unchanged even when a rename gave a new inode or times, as
    // when a sync engine rewrites the same bytes.
    return recorded.exists && now.exists && now.size == recorded.size && now.contentHash == recorded.contentHash;
}
