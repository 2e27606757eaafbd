// Names of the user's note templates: what a typed name becomes, and which names may name a file.
#include "common/template_names.h"

#include <string_view>

namespace {

constexpr std::string_view FORBIDDEN = "?/\\*\"<>|";
constexpr std::string_view BLANKS = " \t\n\v\f\r";

} // namespace

std::string CleanTemplateName(const std::string& name)
{
    std::string out;
    out.reserve(name.size());
    for (char c : name)
        if (FORBIDDEN.find(c) == std::string_view::npos)
            out += c;
    const std::size_t last = out.find_last_not_of(BLANKS);
    if (last == std::string::npos)
        return std::string();
    out.erase(last + 1);
    return out.substr(out.find_first_not_of(BLANKS));
}

bool IsUsableTemplateName(const std::string& cleaned)
{
    // A NUL would cut the path short at the system call; a leading dot would
    // make a hidden file, which the template lists never show.
    return !cleaned.empty() && cleaned[0] != '.' &&
           cleaned.find_first_of(FORBIDDEN) == std::string::npos && cleaned.find('\0') == std::string::npos;
}
