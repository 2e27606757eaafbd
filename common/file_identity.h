// What a note's file was when a program last read or wrote it, to tell whether someone else has changed it since.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/// A file as one program saw it. Sync engines replace files by renaming a
/// temporary over them and keep the modification time of the other computer,
/// so the time alone proves nothing: the content decides, and the rest only
/// spares reading a file that cannot have changed.
struct FileIdentity {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;  ///< st_mtim, which writers may set
    std::int64_t changedNs = 0;   ///< st_ctim, which no writer can set back
    std::uint64_t contentHash = 0;

    bool operator==(const FileIdentity& other) const;
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

/// The hash FileIdentity::contentHash holds (64-bit XXH3).
std::uint64_t ContentHash(const void* data, std::size_t size);

/// Reads the file at path (links followed) and describes it; bytes, when
/// given, receives its content. A path where nothing exists gives an identity
/// with exists false and returns true; false when the file exists but cannot
/// be read (then identity is untouched).
bool ReadFileIdentity(const std::string& path, FileIdentity& identity, std::string* bytes = nullptr);

/// The identity of the file a program has just written with these bytes: only
/// the metadata is read back. exists is false when nothing is at path.
FileIdentity IdentityAfterWrite(const std::string& path, const void* data, std::size_t size);

/// As IdentityAfterWrite, for a file still open as fd: the metadata of the
/// very file written, even when another writer has renamed a file over its
/// name meanwhile. exists is false when fd cannot be examined.
FileIdentity IdentityAfterWrite(int fd, const void* data, std::size_t size);

class ReadOnlyFile;

/// The identity of an open file: its metadata, and the hash of all its bytes.
/// head holds the headSize bytes the caller has read from the first on, the
/// file's position right after them, so that they are not read twice; the
/// rest is read to the end. False on an I/O error.
bool ReadOpenFileIdentity(ReadOnlyFile& file, FileIdentity& identity, const void* head = nullptr,
                          std::size_t headSize = 0);

/// Whether the file at path still holds what recorded describes: both absent,
/// or the same bytes. The content is read only when the metadata differs.
/// current, when given, receives the file's identity now (its contentHash
/// filled only when the content was read, or taken over from recorded when the
/// metadata matched). A file that cannot be read counts as changed.
bool StillAsRecorded(const std::string& path, const FileIdentity& recorded, FileIdentity* current = nullptr);
