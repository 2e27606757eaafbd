// Naming and copying rules of the Manager's backup, restore and export, without a window.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

/// Local time as "%Y%m%d%H%M%S", 14 digits: what follows "Vellumo" in a backup folder's name.
std::string BackupStamp(std::time_t when);

/// The name a restored file tries at step k: the name itself, then name + "_" + k.
std::string RestoreName(const std::string& name, int k);

/// The title with each of * ? \ / : " < > | replaced by one blank, and NUL too,
/// which no file name can hold; nothing else changes.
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
    };
    Status status = TargetFailed;
    /// The file written; on failure the path that failed (the source, or the first name tried).
    std::string path;
};

/// Copies the regular file at source byte for byte into dir under the first
/// free name nameFor gives (see WriteUnderFreeName): never replaces a file.
/// With followLinks false a link at source is not followed but refused.
CopyOutcome CopyToFreeName(const std::string& source, bool followLinks, const std::string& dir,
                           const std::function<std::string(int)>& nameFor);
