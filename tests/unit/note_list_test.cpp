// The Manager's notes without a window: pictures, title order, directory reading and the header edits.
#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "manager/core/note_list.h"
#include "tests/unit/test_files.h"

namespace {

// Only the title and the created time are set; every other header field keeps its default.
NoteFile Titled(const std::u16string& title, std::int32_t created = 0)
{
    NoteFile note;
    note.title = title;
    note.header.created = created;
    return note;
}

/// The entries' file names run together, in list order.
std::string FileNames(const NoteEntries& entries)
{
    // Tests give one-character file names, so the joined string reads as the list order, for
    // example "2413".
    std::string out;
    for (const auto& e : entries)
        out += e->fileName;
    return out;
}

} // namespace

TEST(NoteList, PictureFollowsHiddenMarkThenAlarm)
{
    // A fixed now keeps the expected pictures independent of the real clock.
    const std::int32_t now = 1'800'000'000;
    const struct {
        std::uint8_t flags;
        std::int32_t alarm;
        std::uint8_t repeat;
        EntryPicture expected;
    } cases[] = {
        {0, 0, 0, EntryPicture::NoAlarm},
        {0, -1, 3, EntryPicture::NoAlarm},  // an unrepresentable time counts as none
        {0, now - 60, 0, EntryPicture::AlarmPassedOrRepeating},
        {0, now + 60, 2, EntryPicture::AlarmPassedOrRepeating},
        {0, now + 60, 0, EntryPicture::AlarmFuture},
        {0, now, 0, EntryPicture::AlarmFuture},  // due this very second, not yet passed
        {NOTE_FLAG_HIDDEN, now + 60, 0, EntryPicture::Hidden},
        {NOTE_FLAG_HIDDEN | NOTE_FLAG_ON_TOP, 0, 0, EntryPicture::Hidden},
    };
    // Order of precedence, case by case: the hidden flag wins even over a future alarm. An alarm
    // of 0 or -1 means none, whatever the repeat count. A past alarm, or any nonzero repeat count,
    // gives the passed-or-repeating picture. Only a single alarm at or after now counts as future.
    for (const auto& c : cases) {
        NoteFileHeader h;
        h.flags = c.flags;
        h.alarmTime = c.alarm;
        h.repeatCount = c.repeat;
        EXPECT_EQ(PictureOf(h, now), c.expected) << int(c.flags) << " " << c.alarm << " " << int(c.repeat);
    }
}

TEST(NoteList, TitlesCompareByUtf16CodeUnits)
{
    const struct {
        std::u16string a, b;
        int expected;
    } cases[] = {
        {u"B", u"a", -1},
        {u"a", u"b", -1},
        {u"ab", u"a", 1},  // a proper prefix comes first
        {u"", u"a", -1},
        {u"same", u"same", 0},
        {u"\U0001F600", u"\uFF5E", -1},  // D83D before FF5E: units, not code points
        {u"\u00E9", u"z", 1},            // unsigned, not signed, units
    };
    // CompareTitles returns -1, 0 or 1 by plain unit values. "B" (0x42) sorts before "a" (0x61),
    // so case is not folded. The reversed call must give the negated answer.
    for (const auto& c : cases) {
        EXPECT_EQ(CompareTitles(c.a, c.b), c.expected);
        EXPECT_EQ(CompareTitles(c.b, c.a), -c.expected);
    }
}

TEST(NoteList, SortingKeepsTheListingOrderOfEqualKeys)
{
    NoteEntries entries;
    const struct {
        const char* name;
        std::u16string title;
        std::int32_t created;
    } rows[] = {{"1", u"b", 30}, {"2", u"a", 10}, {"3", u"b", 10}, {"4", u"a", 30}};
    for (const auto& r : rows) {
        auto e = std::make_unique<NoteEntry>();
        e->fileName = r.name;
        e->note = Titled(r.title, r.created);
        entries.push_back(std::move(e));
    }
    // By title: the "a" rows 2 and 4 come first, then the "b" rows 1 and 3, each pair in its
    // current order, giving "2413".
    SortEntries(entries, COLUMN_TITLE);
    EXPECT_EQ(FileNames(entries), "2413");
    // The created times are equal within 2,3 and within 4,1, and those pairs keep the order left
    // by the title sort. The stable sort therefore follows the list's current order, not the order
    // of insertion.
    SortEntries(entries, COLUMN_CREATED);
    EXPECT_EQ(FileNames(entries), "2341");
    // Column 7 leaves the order as it was.
    SortEntries(entries, 7);
    EXPECT_EQ(FileNames(entries), "2341");
}

// -1 is the stored time that cannot be represented: it is no moment just
// before 1970, so it sorts ahead of every real date, those before 1970 too.
TEST(NoteList, DateColumnsSortUnknownTimesFirst)
{
    NoteEntries entries;
    const struct {
        const char* name;
        std::int32_t created;
        std::int32_t modified;
    } rows[] = {{"a", 1'700'000'000, -1}, {"b", -1, -2}, {"c", -2, 1'700'000'000}, {"d", -1, 0}};
    for (const auto& r : rows) {
        auto e = std::make_unique<NoteEntry>();
        e->fileName = r.name;
        e->note.header.created = r.created;
        e->note.header.modified = r.modified;
        entries.push_back(std::move(e));
    }
    SortEntries(entries, COLUMN_CREATED);
    // By created: b and d both hold -1 and come first, in their current order, then c with -2,
    // then a. By modified: a (-1), b (-2), d (0), c.
    EXPECT_EQ(FileNames(entries), "bdca");
    SortEntries(entries, COLUMN_MODIFIED);
    EXPECT_EQ(FileNames(entries), "abdc");
}

TEST(NoteList, DirectoryReadListsNotesAndNamesTheFilesThatAreNot)
{
    TempDir dir;
    NoteFile note = Titled(u"kept");
    ASSERT_EQ(WriteNoteFile(dir.File("20260101000000"), note), WriteResult::Ok);
    NoteFile empty;
    ASSERT_EQ(WriteNoteFile(dir.File("empty"), empty), WriteResult::Ok);
    // Ten bytes are fewer than a header, so the file is not a note. The hidden file holds the same
    // bytes, yet it is neither listed nor reported.
    WriteBytes(dir.File("ten-bytes"), Bytes(10, 'x'));
    WriteBytes(dir.File(".hidden"), Bytes(10, 'x'));
    std::filesystem::create_directory(dir.File("subdir"));
    std::filesystem::create_symlink(dir.File("20260101000000"), dir.File("link"));
    std::filesystem::create_symlink(dir.File("nowhere"), dir.File("dangling"));

    // The empty note is the header alone and is still listed. The link to a note is listed under
    // the link's own name. The subdirectory and the dangling link appear nowhere.
    NotesListing listing = ReadNotesDirectory(dir.Path());
    EXPECT_TRUE(listing.opened);
    std::vector<std::string> names;
    for (const auto& e : listing.entries) {
        names.push_back(e->fileName);
        EXPECT_EQ(e->directory, dir.Path());
    }
    // Sorted first, because the listing's order is not part of what is checked.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"20260101000000", "empty", "link"}));
    // Unreadable files are reported by full path; entries hold only their file name.
    EXPECT_EQ(listing.unreadable, std::vector<std::string>{dir.File("ten-bytes")});

    // A directory that does not exist is reported through opened being false.
    EXPECT_FALSE(ReadNotesDirectory(dir.File("missing")).opened);
}

TEST(NoteList, HeaderEditsChangeTheirFieldsAndStampTheWrite)
{
    TempDir dir;
    NoteEntry entry;
    entry.directory = dir.Path();
    entry.fileName = "note";
    entry.note = Titled(u"title");
    entry.note.body = u"body";
    entry.note.header.x = -5;
    entry.note.header.y = 300;
    // 0x80 is a bit with no named flag, and reserved37[1] is a reserved byte. Both must come
    // through the edits and the write unchanged.
    entry.note.header.flags = NOTE_FLAG_ON_TOP | 0x80;
    entry.note.header.reserved37[1] = 0x5A;
    ASSERT_EQ(WriteNoteFile(entry.Path(), entry.note), WriteResult::Ok);
    const Bytes before = ReadBytes(entry.Path());

    // ToggleHiddenFlag flips only the hidden bit. ResetStoredPosition zeroes x and y, which are
    // the first 8 bytes of the file.
    ToggleHiddenFlag(entry.note.header);
    ResetStoredPosition(entry.note.header);
    // StampAndWriteEntry stores the time in modified (offset 44) and writes the entry to its
    // Path(); no other byte may change.
    ASSERT_EQ(StampAndWriteEntry(entry, 1'900'000'000), WriteResult::Ok);
    Bytes expected = Patched(before, 0, Bytes(8, 0));
    expected = Patched(expected, 16, {NOTE_FLAG_ON_TOP | NOTE_FLAG_HIDDEN | 0x80});
    expected = Patched(expected, 44, {0x00, 0xB3, 0x3F, 0x71});  // 1'900'000'000 little-endian
    EXPECT_EQ(ReadBytes(entry.Path()), expected);

    ToggleHiddenFlag(entry.note.header);
    EXPECT_EQ(entry.note.header.flags, NOTE_FLAG_ON_TOP | 0x80);

    // A failed write keeps the stamp in the entry, for the next attempt.
    entry.directory = dir.File("missing");
    // The write into a directory that does not exist fails with CannotCreate, yet modified is
    // already set to the new time.
    EXPECT_EQ(StampAndWriteEntry(entry, 1'900'000'100), WriteResult::CannotCreate);
    EXPECT_EQ(entry.note.header.modified, 1'900'000'100);
}

// What a Manager's write may replace: only the bytes the list read, or the
// Manager itself wrote last. Sync engines keep the other computer's time and
// often the size, so neither may decide.
TEST(NoteList, OnlyAFileStillAsListedMayBeReplaced)
{
    const struct {
        const char* what;
        std::function<void(const std::string& path)> meanwhile;
        EntryOnDisk expected;
    } cases[] = {
        {"untouched", [](const std::string&) {}, EntryOnDisk::AsListed},
        {"rewritten with the same bytes",
         [](const std::string& path) {
             NoteFile same = Titled(u"title");
             ASSERT_EQ(WriteNoteFile(path, same), WriteResult::Ok);
         },
         EntryOnDisk::AsListed},
        {"another version, same size and time",
         [](const std::string& path) {
             struct stat before {};
             ASSERT_EQ(stat(path.c_str(), &before), 0);
             NoteFile other = Titled(u"TITLE");
             ASSERT_EQ(WriteNoteFile(path, other), WriteResult::Ok);
             const timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
         },
         EntryOnDisk::Changed},
        {"damaged", [](const std::string& path) { WriteBytes(path, Bytes(10, 'x')); }, EntryOnDisk::Unreadable},
        {"removed", [](const std::string& path) { std::filesystem::remove(path); }, EntryOnDisk::Gone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        NoteFile listed = Titled(u"title");
        ASSERT_EQ(WriteNoteFile(dir.File("note"), listed), WriteResult::Ok);
        NotesListing listing = ReadNotesDirectory(dir.Path());
        ASSERT_EQ(listing.entries.size(), 1u);
        // The entry comes from the listing, so it holds the bytes as read from disk.
        NoteEntry& entry = *listing.entries[0];
        c.meanwhile(entry.Path());
        EXPECT_EQ(CompareWithDisk(entry), c.expected);
    }

    // The Manager's own write is what the entry holds afterwards: its next
    // change may follow at once.
    TempDir dir;
    NoteEntry entry;
    entry.directory = dir.Path();
    entry.fileName = "note";
    entry.note = Titled(u"title");
    ASSERT_EQ(StampAndWriteEntry(entry, 1'900'000'000), WriteResult::Ok);
    // The entry now holds what it wrote, so the file matches it without a new listing.
    EXPECT_EQ(CompareWithDisk(entry), EntryOnDisk::AsListed);
}

TEST(NoteList, EngineConflictCopiesAreMarkedInTitleAndPicture)
{
    const std::int32_t now = 1'800'000'000;
    const struct {
        const char* fileName;
        std::uint8_t flags;
        std::int32_t alarm;
        const char16_t* title;
        EntryPicture picture;
    } cases[] = {
        {"20260101120000", 0, 0, u"Plan", EntryPicture::NoAlarm},
        {"20260101120000.sync-conflict-20261216-100400-ABCDEF7", 0, 0, u"Plan (conflict copy, 16 Dec 2026, 10:04)",
         EntryPicture::ConflictCopy},
        // Digits that are no time: the plain mark.
        {"20260101120000.sync-conflict-20261316-100400-ABCDEF7", 0, 0, u"Plan*", EntryPicture::ConflictCopy},
        {"20260101120000 (conflicted copy 2026-12-16)", 0, now + 60, u"Plan*", EntryPicture::ConflictCopy},
        {"20260101120000 (conflicted copy 2026-12-16)", NOTE_FLAG_HIDDEN, 0, u"Plan*", EntryPicture::Hidden},
        {"20260101120000", NOTE_FLAG_HIDDEN, 0, u"Plan", EntryPicture::Hidden},
    };
    // Each conflict name gives the ConflictCopy picture in place of any alarm, but the hidden flag
    // still wins. A conflict name carrying a valid time adds a readable note of that time to the
    // title. One that does not parse, such as month 13, or the other naming pattern, appends the
    // mark passed to ListTitle.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        NoteEntry entry;
        entry.fileName = c.fileName;
        entry.note = Titled(u"Plan");
        entry.note.header.flags = c.flags;
        entry.note.header.alarmTime = c.alarm;
        EXPECT_EQ(ListTitle(entry, u"*"), c.title);
        EXPECT_EQ(PictureOf(entry, now), c.picture);
    }
}
