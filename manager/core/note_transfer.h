// Naming and copying rules of the Manager's backup, restore and export, without a window.
#pragma once

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

/// Local time as "%Y%m%d%H%M%S", 14 digits: what follows "Vellumo" in a backup folder's name.
std::string BackupStamp(std::time_t when);

/// The name a restored file tries at step k: the name itself, then name + "_" + k.
std::string RestoreName(const std::string& name, int k);

/// The title with each of * ? \ / : " < > | replaced by one blank, and each
/// control character too (U+0000 to U+001F, U+007F to U+009F: tabs, line
/// breaks, escapes), which would make a name hard to type or show; nothing
/// else changes.
std::u16string SafeFileName(const std::u16string& title);

/// The name an exported note tries at step k: base + ".html", then base + "_" + k + ".html".
std::string ExportFileName(const std::string& base, int k);

/// The files of dir that a restore takes, in the order the directory yields
/// them: regular files only (no links, folders or devices), hidden ones
/// skipped. False when dir cannot be opened.
bool ListRestorableFiles(const std::string& dir, std::vector<std::string>& names);

/// What became of one copy.
struct CopyOutcome {
    enum Status {
        Copied,
        SourceUnreadable,  ///< source cannot be opened or read, or is not a regular file
        TargetFailed,      ///< no new file could be written in the target folder (refused, full, no free name)
        NotANote,          ///< a copy of notes only, and the source does not read as one (ReadNoteHeader)
    };
    Status status = TargetFailed;
    /// The file written; on failure the path that failed (the source, or the first name tried).
    std::string path;
};

/// Copies the regular file at source byte for byte into dir under the first
/// free name nameFor gives (see WriteUnderFreeName): never replaces a file.
/// With followLinks false a link at source is not followed but refused. The
/// bytes pass through a buffer of COPY_CHUNK_SIZE, whatever the file's size.
CopyOutcome CopyToFreeName(const std::string& source, bool followLinks, const std::string& dir,
                           const std::function<std::string(int)>& nameFor);

/// As CopyToFreeName, for a source that reads as a note; any other file is
/// NotANote and nothing is written. Judged from the same open file that is copied.
CopyOutcome CopyNoteToFreeName(const std::string& source, bool followLinks, const std::string& dir,
                               const std::function<std::string(int)>& nameFor);

/// The most a copy holds in memory at once.
constexpr std::size_t COPY_CHUNK_SIZE = 256 * 1024;

/// A note a restore could not copy: its name in the folder and the path that failed.
struct RestoreFailure {
    std::string name;
    std::string path;
};

/// What a restore of a folder did.
struct RestoreReport {
    bool opened = false;                ///< the folder could be listed
    std::size_t listed = 0;             ///< files the folder offered (ListRestorableFiles)
    std::vector<std::string> restored;  ///< paths of the notes written into the notes directory
    std::vector<std::string> notNotes;  ///< paths in the folder of files left out: they are not notes
    std::vector<RestoreFailure> failures;  ///< notes that could not be copied
};

/// Copies every note of folder into notesDir, each under its own name or the
/// first free RestoreName; files that do not read as notes are left out.
RestoreReport RestoreFolder(const std::string& folder, const std::string& notesDir);
