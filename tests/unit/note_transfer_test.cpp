// The naming and copying rules of the Manager's backup, restore and export.
#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "manager/core/note_transfer.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/unit/test_files.h"

namespace {

std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(NoteTransfer, NamingRules)
{
    const struct {
        std::time_t when;
        const char* stamp;
    } stamps[] = {
        {LocalTime(2009, 3, 5, 14, 7, 12), "20090305140712"},
        {LocalTime(2026, 1, 2, 3, 4, 5), "20260102030405"},
        {LocalTime(1999, 12, 31, 23, 59, 59), "19991231235959"},
    };
    for (const auto& s : stamps)
        EXPECT_EQ(BackupStamp(s.when), s.stamp);

    const struct {
        const char* name;
        int k;
        const char* restored;
    } restores[] = {{"N", 0, "N"}, {"N", 1, "N_1"}, {"N", 2, "N_2"}, {"20260101120000", 12, "20260101120000_12"},
                    {"a.b", 1, "a.b_1"}};
    for (const auto& r : restores)
        EXPECT_EQ(RestoreName(r.name, r.k), r.restored);

    const struct {
        const char* base;
        int k;
        const char* file;
    } exports[] = {{"", 0, ".html"}, {"", 1, "_1.html"}, {"a b", 0, "a b.html"}, {"a b", 1, "a b_1.html"},
                   {"x.html", 10, "x.html_10.html"}};
    for (const auto& e : exports)
        EXPECT_EQ(ExportFileName(e.base, e.k), e.file);
}

TEST(NoteTransfer, SafeFileNameBlanksOnlyTheNineCharacters)
{
    const struct {
        std::u16string title, safe;
    } cases[] = {
        {u"a*b?c\\d/e:f\"g<h>i|j", u"a b c d e f g h i j"},
        {u"a/b", u"a b"},
        {u"a:b", u"a b"},
        {u"", u""},
        {u"..", u".."},
        {u"  keep. 'all' of this, [even] #%&;  ", u"  keep. 'all' of this, [even] #%&;  "},
        {u"\u00e9t\u00e9 \U0001F600 \uff5e", u"\u00e9t\u00e9 \U0001F600 \uff5e"},
        {std::u16string(u"nul\0in", 6), u"nul in"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SafeFileName(c.title), c.safe);
}

TEST(NoteTransfer, RestoreListsOnlyRegularVisibleFiles)
{
    TempDir outside;
    WriteBytes(outside.File("secret"), {0x53});
    TempDir dir;
    WriteBytes(dir.File("20260101120000"), {0x01});
    WriteBytes(dir.File("not a note.txt"), {0x02});
    WriteBytes(dir.File(".hidden"), {0x03});
    ASSERT_EQ(mkdir(dir.File("subfolder").c_str(), 0700), 0);
    WriteBytes(dir.File("subfolder/inner"), {0x04});
    ASSERT_EQ(symlink(outside.File("secret").c_str(), dir.File("link").c_str()), 0);
    ASSERT_EQ(symlink(outside.Path().c_str(), dir.File("folder link").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);

    std::vector<std::string> names;
    ASSERT_TRUE(ListRestorableFiles(dir.Path(), names));
    EXPECT_EQ(Sorted(names), (std::vector<std::string>{"20260101120000", "not a note.txt"}));

    names.clear();
    EXPECT_FALSE(ListRestorableFiles(dir.File("missing"), names));
    EXPECT_TRUE(names.empty());
}

TEST(NoteTransfer, CopiesByteForByteUnderTheFirstFreeName)
{
    TempDir from, to;
    Bytes note(300);
    for (size_t i = 0; i < note.size(); ++i)
        note[i] = static_cast<std::uint8_t>(i * 7);
    WriteBytes(from.File("N"), note);
    WriteBytes(to.File("N"), {0x0A});
    WriteBytes(to.File("N_1"), {0x0B});

    const auto restoreName = [](int k) { return RestoreName("N", k); };
    const CopyOutcome copy = CopyToFreeName(from.File("N"), false, to.Path(), restoreName);
    EXPECT_EQ(copy.status, CopyOutcome::Copied);
    EXPECT_EQ(copy.path, to.File("N_2"));
    EXPECT_EQ(ReadBytes(to.File("N_2")), note);
    EXPECT_EQ(ReadBytes(to.File("N")), Bytes{0x0A});
    EXPECT_EQ(ReadBytes(to.File("N_1")), Bytes{0x0B});
    EXPECT_EQ(Sorted(to.Entries()), (std::vector<std::string>{"N", "N_1", "N_2"}));

    // One name only (a backup folder): taken means failed, the file there stays.
    const auto onlyN = [](int k) { return k == 0 ? std::string("N") : std::string(); };
    const CopyOutcome taken = CopyToFreeName(from.File("N"), true, to.Path(), onlyN);
    EXPECT_EQ(taken.status, CopyOutcome::TargetFailed);
    EXPECT_EQ(taken.path, to.File("N"));
    EXPECT_EQ(ReadBytes(to.File("N")), Bytes{0x0A});
}

TEST(NoteTransfer, UnreadableOrLinkedSourceIsNotCopied)
{
    TempDir from, to;
    WriteBytes(from.File("real"), {0x01, 0x02});
    ASSERT_EQ(symlink(from.File("real").c_str(), from.File("link").c_str()), 0);
    ASSERT_EQ(mkdir(from.File("folder").c_str(), 0700), 0);
    const auto same = [](const std::string& name) { return [name](int k) { return RestoreName(name, k); }; };

    for (const char* name : {"link", "folder", "missing"}) {
        SCOPED_TRACE(name);
        const CopyOutcome copy = CopyToFreeName(from.File(name), false, to.Path(), same(name));
        EXPECT_EQ(copy.status, CopyOutcome::SourceUnreadable);
        EXPECT_EQ(copy.path, from.File(name));
    }
    EXPECT_TRUE(to.Entries().empty());

    // A listed note may be a link in the notes directory; a backup follows it.
    EXPECT_EQ(CopyToFreeName(from.File("link"), true, to.Path(), same("link")).status, CopyOutcome::Copied);
    EXPECT_EQ(ReadBytes(to.File("link")), (Bytes{0x01, 0x02}));

    const CopyOutcome nowhere = CopyToFreeName(from.File("real"), true, to.File("missing"), same("real"));
    EXPECT_EQ(nowhere.status, CopyOutcome::TargetFailed);
    EXPECT_EQ(nowhere.path, to.File("missing") + "/real");
}
