// The Manager's backup, restore and export without a window: naming, copying, and reports of what they did.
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

/// Whether path is a folder the process may enter, as a backup or an export
/// into it needs.
bool IsEnterableFolder(const std::string& path);

/// Why one item of a backup or an export was not written.
enum class TransferFault {
    SourceUnreadable,  ///< the note's file cannot be opened or read
    TargetFailed,      ///< no new file could be written in the target folder (refused, full, no free name)
    BodyUnreadable,    ///< the note's body does not read as rich text: an empty page would pass for it
    PageFailed,        ///< the page could not be made from a body that reads
};

/// An item a backup or an export could not write.
struct TransferFailure {
    std::size_t item = 0;  ///< its index in the list the operation was given
    TransferFault fault = TransferFault::TargetFailed;
    /// The path that failed: the source for SourceUnreadable, otherwise the
    /// first name tried in the target folder; empty for BodyUnreadable.
    std::string path;
};

/// What a backup or an export wrote, and what it could not.
struct TransferReport {
    std::vector<std::string> written;       ///< paths of the files written, in the order of the items
    std::vector<TransferFailure> failures;  ///< in the order of the items
};

/// What a backup did.
struct BackupReport : TransferReport {
    std::string folder;   ///< the backup folder, made or tried
    int folderError = 0;  ///< errno when the folder could not be made (then nothing was copied); 0 when made
};

/// Makes the folder target/folderName afresh, private to the user (0700),
/// never reusing one already there (a backup in the same second), and copies
/// each file of sources into it under its own name, byte for byte; a link
/// among sources is followed.
BackupReport BackupFiles(const std::vector<std::string>& sources, const std::string& target,
                         const std::string& folderName);

/// How the making of one page went.
enum class PageResult { Ok, BodyUnreadable, Failed };

/// Makes the page of item (an index into the export's list) into html.
using PageMaker = std::function<PageResult(std::size_t item, std::string& html)>;

/// Writes one page per base name into folder, under the first free
/// ExportFileName(base, k), never replacing a file. Pages are made one at a
/// time, as each is written.
TransferReport ExportPages(const std::vector<std::string>& baseNames, const std::string& folder,
                           const PageMaker& makePage);
