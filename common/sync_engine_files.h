// The files sync engines keep in a folder they sync: their own temporaries and markers, and their conflict copies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// Whether a folder entry of this name belongs to a sync engine rather than to
/// the user: the temporaries, markers, logs and databases that Syncthing,
/// Nextcloud (and ownCloud) and Dropbox keep in the folders they sync. Such a
/// file is never a note, and the programs neither read, rewrite nor remove it.
bool IsSyncEngineFile(std::string_view name);

/// Whether the name is that of a conflict copy a sync engine made, when two
/// computers changed one file: Syncthing's
/// "NAME.sync-conflict-YYYYMMDD-HHMMSS-DEVICE" (before NAME's extension, if it
/// has one), and the "NAME (conflicted copy ...)" of Dropbox and Nextcloud
/// ("NAME (HOST's conflicted copy ...)" too). Such a copy is a note like any
/// other. original, when given, receives the name of the file it is a copy of.
bool IsEngineConflictCopy(std::string_view name, std::string* original = nullptr);

/// The date and time in the name of a Syncthing conflict copy
/// ("NAME.sync-conflict-20261216-100412-DEVICE"), in seconds since 1970.
/// Syncthing writes the clock time of the computer that made the copy, with no
/// zone; it is read as a time of this computer's zone, so that it shows as it
/// was written. Nothing for any other name (Dropbox's and Nextcloud's copies
/// say when in words of their own) and for digits that are no date and time.
std::optional<std::int32_t> EngineConflictTime(std::string_view name);
