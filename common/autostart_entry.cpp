// Starting the note program with the desktop session: its entry in the user's autostart folder.
#include "common/autostart_entry.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

#include "common/safe_file.h"
#include "common/user_data_dir.h"

namespace {

// Only the file name; AutostartEntryPath joins it to the autostart folder, while
// SetStartWithSession writes or removes whatever path it is given.
constexpr char ENTRY_NAME[] = "vellumo.desktop";

// An unset variable (null) fails, as do an empty one and a relative value such as "cfg".
bool IsAbsolute(const char* dir)
{
    return dir && dir[0] == '/';
}

// Strips spaces, tabs and carriage returns from both ends, so " Hidden=true\r" gives
// "Hidden=true"; all-blank text gives an empty string.
std::string Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return std::string();
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace

std::string AutostartEntryPath()
{
    std::string dir;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); IsAbsolute(config))
        dir = config;
    else if (const char* home = std::getenv("HOME"); IsAbsolute(home))
        dir = std::string(home) + "/.config";
    else
        return std::string();
    // Trailing slashes go, so "/home/u/.config/" gives
    // "/home/u/.config/autostart/vellumo.desktop"; the size check keeps a lone "/".
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir + "/autostart/" + ENTRY_NAME;
}

std::string DesktopExecArgument(const std::string& program)
{
    if (program.empty())
        return std::string();
    // The characters the Exec syntax reserves: an argument holding one is quoted.
    constexpr std::string_view reserved = " \t\"'\\><~|&;$*?#()`";
    // The first pass only decides quoting and rejects bytes below 0x20 and DEL, which covers line
    // breaks; the second pass builds the argument.
    bool quote = false;
    for (const char c : program) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return std::string();
        quote = quote || reserved.find(c) != std::string_view::npos;
    }
    std::string argument;
    if (quote)
        argument += '"';
    for (const char c : program) {
        if (c == '%')
            argument += "%%";
        else if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            argument += std::string{'\\', c};
        else
            argument += c;
    }
    if (quote)
        argument += '"';
    // The key file's own escape comes on top: each backslash is written twice.
    std::string value;
    // Traced for "/a\b": the backslash is reserved, so the argument is "/a\\b" and the written
    // value is "/a\\\\b".
    for (const char c : argument) {
        if (c == '\\')
            value += '\\';
        value += c;
    }
    return value;
}

std::string AutostartEntryText(const std::string& program)
{
    // An empty argument means program cannot be written, so the text is empty and
    // SetStartWithSession fails.
    const std::string exec = DesktopExecArgument(program);
    if (exec.empty())
        return std::string();
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Vellumo\n"
           "Comment=Sticky notes on your desktop\n"
           "Exec=" + exec + "\n"
           "Icon=vellumo\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool StartsWithSession(const std::string& path)
{
    struct stat st {};
    // stat follows links, so a link to a regular file counts; a missing path, a folder or a
    // dangling link gives false.
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    std::ifstream in(path);
    if (!in)
        return false;
    // Only keys of the [Desktop Entry] group count: a Hidden=true under another group header is
    // ignored, as are comments and lines without '='.
    bool inMainGroup = false;
    for (std::string line; std::getline(in, line);) {
        const std::string text = Trimmed(line);
        if (text.empty() || text[0] == '#')
            continue;
        if (text[0] == '[') {
            inMainGroup = text == "[Desktop Entry]";
            continue;
        }
        const auto equals = text.find('=');
        if (!inMainGroup || equals == std::string::npos)
            continue;
        const std::string key = Trimmed(std::string_view(text).substr(0, equals));
        const std::string value = Trimmed(std::string_view(text).substr(equals + 1));
        // The values are compared exactly, so "True" or "0" leave the entry on.
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false"))
            return false;
    }
    // Exec and Type are not compared with program: any readable entry without these two settings
    // counts.
    return true;
}

bool SetStartWithSession(const std::string& path, bool start, const std::string& program)
{
    if (path.empty())
        return false;
    if (!start) {
        struct stat st {};
        // lstat, not stat, so a link is itself removed even when dangling; nothing there (ENOENT)
        // counts as success, and other errors fail.
        if (lstat(path.c_str(), &st) != 0)
            return errno == ENOENT;
        return unlink(path.c_str()) == 0;
    }
    // An entry that already starts the program is left as it is; a hidden or disabled one is
    // overwritten below.
    if (StartsWithSession(path))
        return true;
    const std::string text = AutostartEntryText(program);
    const auto slash = path.rfind('/');
    // The part before the last '/', the autostart folder for the usual path, is made before
    // writing; a path without '/' fails.
    if (text.empty() || slash == std::string::npos || !MakePrivateDirectories(path.substr(0, slash)))
        return false;
    return WriteFileAtomically(path, text.data(), text.size()) == WriteResult::Ok;
}
