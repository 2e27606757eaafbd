// wxString to and from the UTF-16 code units stored in note files and file-system paths, and stored times as text.
#include "wxcommon/wx_text.h"

#include <wx/datetime.h>
#include <wx/intl.h>

#include "common/stored_time.h"
#include "common/utf16.h"

wxString ToWx(const std::u16string& units)
{
    const std::string utf8 = Utf16ToUtf8(units);
    return wxString::FromUTF8(utf8.data(), utf8.size());
}

std::u16string FromWx(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.ToUTF8();
    return Utf8ToUtf16(std::string_view(utf8.data(), utf8.length()));
}

std::string ToPath(const wxString& path)
{
    const wxScopedCharBuffer buf = path.fn_str();
    return std::string(buf.data(), buf.length());
}

wxString PathToWx(const std::string& path)
{
    return wxString(path.c_str(), *wxConvFileName);
}

wxString FormatNoteTime(std::int32_t seconds)
{
    // The toolkit takes -1 for "no time" and would print a date far in the future.
    if (!IsKnownStoredTime(seconds))
        return _("Unknown");
    return wxDateTime(static_cast<time_t>(seconds)).Format(_("%d %b %Y, %I:%M %p"));
}
