// Starting the note program with the desktop session: its entry in the user's autostart folder.
#pragma once

#include <string>

/// $XDG_CONFIG_HOME/autostart/vellumo.desktop, or ~/.config/autostart/vellumo.desktop
/// when that variable is unset, empty or relative. Empty when neither it nor
/// HOME gives an absolute directory.
std::string AutostartEntryPath();

/// program as one argument of a desktop entry's Exec key, written as the key's
/// value: quoted when it holds a character the Exec syntax reserves, '%'
/// doubled, and escaped for the key file. Empty for a path no Exec can hold
/// (empty, or with a line break or a control character).
std::string DesktopExecArgument(const std::string& program);

/// The entry's text: an application entry that starts program without options.
/// Empty when program cannot be written as an Exec value.
std::string AutostartEntryText(const std::string& program);

/// True when the entry at path starts the program with the session: the file
/// is there (or a link to one) and neither hides itself (Hidden=true) nor is
/// switched off as desktop settings do (X-GNOME-Autostart-enabled=false).
bool StartsWithSession(const std::string& path);

/// Makes the program start with the session or not: writes the entry (making
/// its folder where missing) unless it already starts it, or removes the file.
/// False when that could not be done.
bool SetStartWithSession(const std::string& path, bool start, const std::string& program);
