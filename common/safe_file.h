// Crash-safe whole-file writes: temporary file, flush to disk, rename over the target.
#pragma once

#include <cstddef>
#include <string>

enum class WriteResult {
    Ok,
    CannotCreate,  ///< the directory does not exist or refuses a new file
    ShortWrite,    ///< writing, flushing or renaming failed; the old file is untouched,
                   ///< except after a failed flush of the directory, when the new one is in place
};

/// Replaces the file at path with the given bytes. The temporary lives in the
/// same directory under a hidden name (a leading dot), so a directory listing
/// that skips hidden files never sees it; it is removed on every failure.
/// A new file gets mode 0666 less the umask; a replaced one keeps its mode.
WriteResult WriteFileAtomically(const std::string& path, const void* data, std::size_t size);

/// Reads a whole regular file. False if it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& out, bool* couldOpen = nullptr);
