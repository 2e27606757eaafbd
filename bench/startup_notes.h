// The notes the start-up benchmark shows, shared by its driver and the floor program.
#pragma once

#include <string>

#include "common/utf16.h"
#include "tests/support/note_builder.h"

/// Every benchmark window's title starts with this; the driver counts windows by it.
constexpr const char* BENCH_TITLE_PREFIX = "Bench note ";

inline std::string BenchNoteTitle(int index)
{
    return BENCH_TITLE_PREFIX + std::to_string(index);
}

struct BenchPoint {
    int x;
    int y;
};

/// Spreads the notes over a 1600x1000 screen in layers of 7x5 slightly offset
/// tiles, so the windows are not all stacked on one spot.
inline BenchPoint BenchNotePosition(int index)
{
    const int slot = index % 35;
    const int layer = (index / 35) % 8;
    return {10 + (slot % 7) * 215 + layer * 12, 30 + (slot / 7) * 160 + layer * 12};
}

/// A rich-text body of four short paragraphs in the control's XML format (ASCII only).
inline const std::string& BenchNoteBodyXml()
{
    static const std::string xml = Utf16ToUtf8(NoteBodyXml(u"Call the garage about the brakes\n"
                                                           u"Milk, bread, eggs and coffee\n"
                                                           u"Dentist on Thursday at 10:30\n"
                                                           u"Send the quarterly report before Friday"));
    return xml;
}
