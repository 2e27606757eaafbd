// The user data directory the benchmarks start the note program on: settings and N notes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "bench/startup_notes.h"
#include "common/config_file.h"
#include "common/note_file.h"
#include "tests/support/note_builder.h"

inline std::u16string FromAscii(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

/// Writes configs.dat and `count` notes into dataHome/Vellumo, as a user's data
/// directory holds them; alarmOf(i) is note i's alarm time (0 for none).
template <typename AlarmOf>
bool WriteBenchData(const std::filesystem::path& dataHome, int count, AlarmOf alarmOf)
{
    const std::filesystem::path userDir = dataHome / "Vellumo";
    std::error_code ec;
    std::filesystem::create_directories(userDir / "notes", ec);
    if (ec || WriteConfigFile((userDir / "configs.dat").string(), ConfigData{}) != WriteResult::Ok)
        return false;
    const std::u16string body = FromAscii(BenchNoteBodyXml());
    for (int i = 0; i < count; ++i) {
        const BenchPoint pos = BenchNotePosition(i);
        const NoteBuilder note = NoteBuilder(FromAscii(BenchNoteTitle(i)))
                                     .At(pos.x, pos.y)
                                     .Times(1700000000, 1700000000 + i)
                                     .Alarm(alarmOf(i))
                                     .Body(body);
        // The program names notes after their creation time, yyyymmddhhmmss.
        char name[32];
        std::snprintf(name, sizeof name, "20240101%02d%02d%02d", i / 3600, i / 60 % 60, i % 60);
        if (note.WriteTo((userDir / "notes" / name).string()) != WriteResult::Ok)
            return false;
    }
    return true;
}
