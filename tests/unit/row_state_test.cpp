// A list row's state in words: the hidden mark and the alarm with its time.
#include <gtest/gtest.h>

#include "common/utf16.h"
#include "manager/core/row_state.h"

TEST(RowState, SaysTheHiddenMarkAndTheAlarmWithItsTime)
{
    const RowStateWords words{u"hidden", u"alarm at %s", u", "};
    // The time as the caller formats it, so that the test sees which time was asked for.
    const auto formatTime = [](std::int32_t seconds) { return u"<" + Utf8ToUtf16(std::to_string(seconds)) + u">"; };
    const struct {
        std::uint8_t flags;
        std::int32_t alarm;
        std::uint8_t repeat;
        std::u16string expected;
    } cases[] = {
        {0, 0, 0, u""},
        {NOTE_FLAG_ON_TOP, 0, 0, u""},
        {NOTE_FLAG_HIDDEN, 0, 0, u"hidden"},
        {NOTE_FLAG_HIDDEN | NOTE_FLAG_ON_TOP, 0, 0, u"hidden"},
        {0, 1'800'000'000, 0, u"alarm at <1800000000>"},
        {0, 1'800'000'000, 2, u"alarm at <1800000000>"},
        {0, 1, 0, u"alarm at <1>"},
        {NOTE_FLAG_HIDDEN, 1'800'000'000, 0, u"hidden, alarm at <1800000000>"},
        {0, -1, 3, u""},  // a time the file cannot hold is no alarm
        {NOTE_FLAG_HIDDEN, -5, 0, u"hidden"},
    };
    for (const auto& c : cases) {
        NoteFileHeader h;
        h.flags = c.flags;
        h.alarmTime = c.alarm;
        h.repeatCount = c.repeat;
        EXPECT_EQ(Utf16ToUtf8(RowStateText(h, words, formatTime)), Utf16ToUtf8(c.expected))
            << int(c.flags) << " " << c.alarm;
    }
}

TEST(RowState, TheTimeGoesWhereTheWordsPutIt)
{
    NoteFileHeader h;
    h.alarmTime = 1'800'000'000;
    h.flags = NOTE_FLAG_HIDDEN;
    const auto formatTime = [](std::int32_t) { return std::u16string(u"16 Dec 2026, 10:00 AM"); };
    // A translation may put the time first, and join the parts its own way.
    EXPECT_EQ(Utf16ToUtf8(RowStateText(h, {u"versteckt", u"%s Alarm", u"; "}, formatTime)),
              "versteckt; 16 Dec 2026, 10:00 AM Alarm");
}
