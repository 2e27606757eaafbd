// wxString to and from the UTF-16 code units stored in note files and file-system paths, and stored times as text.
#pragma once

#include <cstdint>
#include <string>
#include <wx/string.h>

wxString ToWx(const std::u16string& units);
std::u16string FromWx(const wxString& text);
/// Local file-system path of a wxString, as the format library expects it.
std::string ToPath(const wxString& path);
/// A file-system name or path as text: the inverse of ToPath.
wxString PathToWx(const std::string& path);
/// A stored time in local time as "%d %b %Y, %I:%M %p", names from the C
/// library's locale; "Unknown" for the value that stands for no representable time.
wxString FormatNoteTime(std::int32_t seconds);
