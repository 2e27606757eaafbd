// Crash-safe whole-file writes: temporary file, flush to disk, rename over the target.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

struct FileIdentity;

enum class WriteResult {
    Ok,
    CannotCreate,  ///< the directory does not exist or refuses a new file
    ShortWrite,    ///< writing, flushing or renaming failed; the old file is untouched,
                   ///< except after a failed flush of the directory, when the new one is in place
};

/// Replaces the file at path with the given bytes. The temporary lives in the
/// same directory as "." + name + "." + six letters or digits, hidden from a
/// directory listing that skips hidden files; it is removed on every failure
/// and locked for as long as it exists (see RemoveAbandonedTemporaries).
/// A new file gets mode 0600 whatever the umask; a replaced one keeps its mode.
/// When path is a symbolic link, the file it leads to is written (created
/// when missing), with its temporary beside it, and the link is kept.
/// written, when given, receives the identity of the file written (see
/// file_identity.h), taken before any other writer could replace it.
WriteResult WriteFileAtomically(const std::string& path, const void* data, std::size_t size,
                                FileIdentity* written = nullptr);

/// Writes a new file in dir without ever replacing one: the bytes go to a
/// temporary first (named as WriteFileAtomically names its own), which then
/// takes the first of nameFor(0), nameFor(1), ... at which nothing exists, also
/// when another writer takes a name meanwhile. The file is complete or absent,
/// mode 0600. name receives the name taken. Names that are not plain (see
/// IsPlainName) are refused with CannotCreate.
WriteResult WriteUnderFreeName(const std::string& dir, const std::function<std::string(int)>& nameFor,
                               const void* data, std::size_t size, std::string& name);

/// Appends bytes to the file being written; false when they cannot be written.
using ByteSink = std::function<bool(const void* data, std::size_t size)>;

/// As above, with the bytes coming from content, which hands them to the sink
/// piece by piece, so that a file of any size is written through a bounded
/// buffer. When content returns false (its own source failed, or the sink did)
/// nothing is left behind and the result is ShortWrite.
WriteResult WriteUnderFreeName(const std::string& dir, const std::function<std::string(int)>& nameFor,
                               const std::function<bool(const ByteSink& append)>& content, std::string& name);

/// A name that stays inside the directory it is joined to: not empty, not "."
/// or "..", without '/' or NUL.
bool IsPlainName(const std::string& name);

/// Removes from dir the temporaries of WriteFileAtomically that no running save
/// owns: left behind when a writer was killed before its rename. Only regular
/// files of the effective user whose lock can be taken at once; links are not
/// followed. With a target, only that file's temporaries. Does nothing while a
/// save is creating its temporary in dir, or where the file system has no
/// flock. Returns how many it removed.
std::size_t RemoveAbandonedTemporaries(const std::string& dir, const std::string& target = std::string());

/// Reads a whole regular file. False if it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& out, bool* couldOpen = nullptr);
