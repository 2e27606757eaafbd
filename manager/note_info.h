// Texts the Manager shows for a note: list dates, the alarm description and the information page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <wx/string.h>

#include "wxcommon/wx_text.h"

struct NoteEntry;
struct NoteFileHeader;

/// "Not set", or "Set at ..." with the repetition when there is one (HTML).
wxString AlarmDescription(const NoteFileHeader& header);

/// The information pane's page for the note: dates, size, alarm and file name.
/// With nameLine above 0, a file name longer than that many characters goes
/// over several lines of at most nameLine (BreakFileName).
wxString InformationPage(const NoteEntry& entry, std::size_t nameLine = 0);

/// name, escaped for the page, in lines of at most nameLine characters (the
/// whole name for 0), each ending after a '.', '-', '_' or space where one is
/// in its second half: a long name (a sync engine's conflict copy) does not
/// widen the page.
wxString BreakFileName(const wxString& name, std::size_t nameLine);
