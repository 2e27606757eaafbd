// Two versions of one note: what they hold apart from where they are shown, joining them, and the title of a conflict copy.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/note_file.h"

/// A hash of what a note holds, apart from how its window is shown: its
/// place, its size, its minimised and hidden marks, and the time it was last
/// stamped. Two versions with the same hash differ at most in those, which
/// moving, sizing, folding and hiding a note (here or in the Manager) change.
std::uint64_t NoteContentHash(const NoteFile& note);

/// The note `content` shown as `shown` is: every field of content but the
/// place, the size and the minimised and hidden marks, which come from shown.
NoteFile JoinNoteVersions(const NoteFile& content, const NoteFile& shown);

/// The title of a note made from another version of a note: title, then
/// " (conflict copy, 16 Dec 2026, 10:04)" with the local date and time of
/// modified (day without a leading zero, English month abbreviation, 24-hour
/// clock). An empty title gives the part in brackets alone.
std::u16string ConflictCopyTitle(const std::u16string& title, std::int32_t modified);

/// The title a note shows for its file: for a Syncthing conflict copy, its
/// title as ConflictCopyTitle gives it for the time in the file's name
/// (EngineConflictTime), so that it reads apart from its original and from the
/// other copies, in the words of the program's own copies; any other note's
/// own title. Only shown: the file keeps the title it holds.
std::u16string ShownNoteTitle(const std::u16string& title, std::string_view fileName);
