// Two versions of a note: which fields count as what it holds, joining two versions, the title of a conflict copy.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/note_versions.h"
#include "tests/support/note_builder.h"
#include "tests/support/scoped_time_zone.h"

namespace {

// A note with its position, size, on-top mark, alarm, times and text all set, so each change in
// the cases below alters a value that was really there.
NoteFile Sample()
{
    return NoteBuilder(u"Shopping")
        .At(200, 150)
        .Size(220, 180)
        .Flags(NOTE_FLAG_ON_TOP)
        .Alarm(1800000000)
        .Times(1700000000, 1700000100)
        .Text(u"milk\neggs");
}

} // namespace

// Each case changes one field and checks whether NoteContentHash moves. Position, size, the
// minimised and hidden marks and the modified time are left out; every other field counts,
// reserved byte included. Moving a letter from the body to the title also changes the hash, even
// though the text read in order stays the same.
TEST(NoteVersions, ContentHashLeavesOutOnlyHowTheNoteIsShown)
{
    const struct {
        const char* field;
        std::function<void(NoteFile&)> change;
        bool content;
    } cases[] = {
        {"x", [](NoteFile& n) { n.header.x = 0; }, false},
        {"y", [](NoteFile& n) { n.header.y = -5; }, false},
        {"width", [](NoteFile& n) { n.header.width = 300; }, false},
        {"height", [](NoteFile& n) { n.header.height = 21; }, false},
        {"minimised mark", [](NoteFile& n) { n.header.flags |= NOTE_FLAG_MINIMIZED; }, false},
        {"hidden mark", [](NoteFile& n) { n.header.flags |= NOTE_FLAG_HIDDEN; }, false},
        {"modified time", [](NoteFile& n) { n.header.modified += 3600; }, false},
        {"title", [](NoteFile& n) { n.title = u"Shopping!"; }, true},
        {"body", [](NoteFile& n) { n.body = NoteBodyXml(u"milk\nbread"); }, true},
        {"text moved from body to title", [](NoteFile& n) { n.title += u"m"; n.body.erase(0, 1); }, true},
        {"created time", [](NoteFile& n) { n.header.created += 1; }, true},
        {"on-top mark", [](NoteFile& n) { n.header.flags &= ~NOTE_FLAG_ON_TOP; }, true},
        {"custom title mark", [](NoteFile& n) { n.header.flags |= NOTE_FLAG_CUSTOM_TITLE; }, true},
        {"opacity", [](NoteFile& n) { n.header.opacity = 5; }, true},
        {"alarm", [](NoteFile& n) { n.header.alarmTime += 900; }, true},
        {"repeat", [](NoteFile& n) { n.header.repeatCount = 2; }, true},
        {"paper colour", [](NoteFile& n) { n.header.paperColour.g = 200; }, true},
        {"text colour", [](NoteFile& n) { n.header.textColour.r = 1; }, true},
        {"title colour", [](NoteFile& n) { n.header.titleColour.b = 7; }, true},
        {"reserved byte", [](NoteFile& n) { n.header.reserved37[1] = 9; }, true},
    };
    const NoteFile base = Sample();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // Each case starts from a fresh copy of base, so changes never add up from one case to the
        // next.
        NoteFile changed = base;
        c.change(changed);
        EXPECT_EQ(NoteContentHash(changed) != NoteContentHash(base), c.content);
    }
}

TEST(NoteVersions, JoinTakesTheShownStateFromOneAndTheRestFromTheOther)
{
    const NoteFile content = Sample();
    const NoteFile shown = NoteBuilder(u"Other")
                               .At(-40, 900)
                               .Size(120, 90)
                               .Flags(NOTE_FLAG_MINIMIZED | NOTE_FLAG_HIDDEN | NOTE_FLAG_CUSTOM_TITLE)
                               .Times(1, 2)
                               .Text(u"other text");
    // The first argument gives the title, body, modified time and every mark except minimised and
    // hidden. The second gives x, y, width, height and those two marks.
    const NoteFile joined = JoinNoteVersions(content, shown);
    EXPECT_EQ(joined.title, content.title);
    EXPECT_EQ(joined.body, content.body);
    EXPECT_EQ(NoteContentHash(joined), NoteContentHash(content));
    EXPECT_EQ(joined.header.modified, content.header.modified);
    EXPECT_EQ(joined.header.x, -40);
    EXPECT_EQ(joined.header.y, 900);
    EXPECT_EQ(joined.header.width, 120);
    EXPECT_EQ(joined.header.height, 90);
    // Of the marks, only minimised and hidden come along; on-top stays the content's.
    EXPECT_EQ(joined.header.flags, NOTE_FLAG_ON_TOP | NOTE_FLAG_MINIMIZED | NOTE_FLAG_HIDDEN);
    // With the roles swapped, the custom-title mark comes from the first argument, and the second
    // has neither minimised nor hidden set, so nothing else is added.
    EXPECT_EQ(JoinNoteVersions(shown, content).header.flags, NOTE_FLAG_CUSTOM_TITLE);
}

// The title gets " (conflict copy, D Mon YYYY, HH:MM)" in local time. The day is not padded, hours
// and minutes are, and seconds are dropped, so 23:59:59 shows 23:59. An empty title gets no
// leading space, and a title already carrying the words gets them a second time.
TEST(NoteVersions, ConflictCopyTitle)
{
    const struct {
        const char* zone;
        std::u16string title;
        std::time_t modified;
        std::u16string expected;
    } cases[] = {
        {"UTC", u"Shopping", UtcTime(2026, 12, 16, 10, 4), u"Shopping (conflict copy, 16 Dec 2026, 10:04)"},
        // Local time: an hour ahead of UTC is the next day, month and year here.
        {"UTC-1", u"Shopping", UtcTime(2026, 12, 31, 23, 30), u"Shopping (conflict copy, 1 Jan 2027, 00:30)"},
        {"UTC+5", u"Plan", UtcTime(2026, 3, 5, 3, 7), u"Plan (conflict copy, 4 Mar 2026, 22:07)"},
        {"UTC", u"Noon", UtcTime(2026, 6, 9, 12, 0), u"Noon (conflict copy, 9 Jun 2026, 12:00)"},
        {"UTC", u"Late", UtcTime(2026, 9, 30, 23, 59, 59), u"Late (conflict copy, 30 Sep 2026, 23:59)"},
        {"UTC", u"", UtcTime(2026, 2, 1, 8, 15), u"(conflict copy, 1 Feb 2026, 08:15)"},
        {"UTC", u"Einkäufe \u2615", UtcTime(2026, 5, 2, 7, 1), u"Einkäufe \u2615 (conflict copy, 2 May 2026, 07:01)"},
        // A copy of a copy says so twice, each with its own time.
        {"UTC", u"A (conflict copy, 1 Jan 2026, 10:00)", UtcTime(2026, 1, 2, 11, 0),
         u"A (conflict copy, 1 Jan 2026, 10:00) (conflict copy, 2 Jan 2026, 11:00)"},
    };
    ScopedTimeZone zone("UTC");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        // Under POSIX TZ rules "UTC-1" is one hour ahead of UTC: 23:30 on 31 Dec 2026 becomes
        // 00:30 on 1 Jan 2027. "UTC+5" is five hours behind: 03:07 on 5 Mar becomes 22:07 on 4
        // Mar.
        ScopedTimeZone::Use(c.zone);
        EXPECT_EQ(ConflictCopyTitle(c.title, static_cast<std::int32_t>(c.modified)), c.expected);
    }
}

// A file name holding ".sync-conflict-YYYYMMDD-HHMMSS-" followed by an id adds the conflict-copy
// words using the name's date and time, with seconds dropped. Other patterns, plain names and an
// impossible month 13 leave the title unchanged.
TEST(NoteVersions, SyncthingCopiesShowTheTimeOfTheirName)
{
    const struct {
        const char* fileName;
        std::u16string title;
        std::u16string shown;
    } cases[] = {
        {"20260101120000.sync-conflict-20261216-100412-ABCDEF7", u"Shopping",
         u"Shopping (conflict copy, 16 Dec 2026, 10:04)"},
        {"plan.sync-conflict-20270101-000000-7XQ2LMN.txt", u"", u"(conflict copy, 1 Jan 2027, 00:00)"},
        // Names that carry their own words, or none.
        {"20260101120000 (conflicted copy 2026-12-16 100400)", u"Shopping", u"Shopping"},
        {"20260101120000", u"Shopping", u"Shopping"},
        {"n.sync-conflict-20261316-100000-A", u"Shopping", u"Shopping"},
    };
    // The name's clock time shows as written, in any zone.
    ScopedTimeZone zone("UTC");
    // Running every case in three zones shows that the time from the name is shown as written,
    // never converted to local time.
    for (const char* tz : {"UTC", "UTC-1", "UTC+5"}) {
        ScopedTimeZone::Use(tz);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(tz) + " " + c.fileName);
            EXPECT_EQ(ShownNoteTitle(c.title, c.fileName), c.shown);
        }
    }
}
