// The alarm sound: plays a sound file once, in the background, through the desktop's sound service.
#pragma once

#include <functional>

#include <wx/string.h>

/// Starts playing the file and returns at once. A sound still playing from an
/// earlier call is cut off. Without a sound service, or with a file that cannot
/// be read, nothing plays and nothing is reported.
void PlayAlarmSound(const wxString& path);

/// Replaces what PlayAlarmSound does (tests); an empty function restores the sound service.
void SetAlarmSoundPlayer(std::function<void(const wxString& path)> player);
