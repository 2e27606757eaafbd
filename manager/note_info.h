// Texts the Manager shows for a note: list dates, the alarm description and the information page.
#pragma once

#include <cstdint>
#include <string>

#include <wx/string.h>

#include "wxcommon/wx_text.h"

struct NoteEntry;
struct NoteFileHeader;

/// "Not set", or "Set at ..." with the repetition when there is one (HTML).
wxString AlarmDescription(const NoteFileHeader& header);

/// The information pane's page for the note: dates, size, alarm and file name.
wxString InformationPage(const NoteEntry& entry);
