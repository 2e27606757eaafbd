// The naming and copying rules of the Manager's backup, restore and export.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <tuple>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/note_file.h"
#include "manager/core/note_transfer.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/unit/test_files.h"

namespace {

// Takes the vector by value and returns it sorted, so tests can compare lists of names without
// depending on the order in which a directory or a report yields them.
std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

/// A note file image: a header announcing title and body, then their bytes.
Bytes NoteImage(const std::u16string& title, const std::u16string& body)
{
    // Builds the image through SerializeNoteFile, so the bytes form a real note file of the kind
    // the restore code reads, and only title and body are set.
    NoteFile note;
    note.title = title;
    note.body = body;
    return SerializeNoteFile(note);
}

/// Makes a file of size bytes that takes no room on disk but for the bytes
/// put at the given offsets.
void WriteSparse(const std::string& path, std::uint64_t size, const std::vector<std::pair<std::uint64_t, Bytes>>& puts)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // ftruncate sets the length without writing any bytes, so the unwritten ranges read back as
    // zeros; pwrite then puts each marker at its own offset without moving the file position.
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
    for (const auto& [offset, bytes] : puts)
        ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
                  static_cast<ssize_t>(bytes.size()));
    close(fd);
}

/// Whether two files hold the same bytes, compared a piece at a time.
bool SameBytes(const std::string& a, const std::string& b)
{
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    // Two 1 MiB buffers are reused for each piece, so comparing the 128 MiB files below never
    // holds either file whole.
    std::vector<char> p(1 << 20), q(1 << 20);
    while (x && y) {
        x.read(p.data(), static_cast<std::streamsize>(p.size()));
        y.read(q.data(), static_cast<std::streamsize>(q.size()));
        // A difference in gcount means one file ended earlier than the other; the short last read
        // sets eof and failbit, which ends the loop.
        if (x.gcount() != y.gcount() || !std::equal(p.begin(), p.begin() + x.gcount(), q.begin()))
            return false;
    }
    // Both streams must have reached their end together. A file that failed to open leaves its
    // stream false before the loop runs, so eof is false and the result is false; two empty files
    // give true.
    return x.eof() && y.eof();
}

/// Runs work in a child process whose address space may grow by at most room
/// bytes beyond what it holds at the start; true when work returned true there.
/// Whatever needs more memory (a file read whole) fails or ends the child.
bool RunsWithinAddedMemory(rlim_t room, const std::function<bool()>& work)
{
    // The limit is set only in the forked child, so the test process keeps its own address space
    // unlimited. Gtest assertions made in the child would not reach the parent, which is why work
    // reports its result as a bool.
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        // The first field of /proc/self/statm is the total program size in pages; multiplied by
        // the page size, it gives the current address-space size that room is added to.
        long pages = 0;
        {
            std::ifstream statm("/proc/self/statm");
            statm >> pages;
        }
        const rlim_t now = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
        // Soft and hard limits are equal, so the child cannot raise its own limit again.
        const rlimit limit{now + room, now + room};
        // Exit code 2 marks a failed setup and 1 marks work returning false; the parent counts
        // only 0 as success, so both make the check fail.
        if (pages <= 0 || setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(2);
        // _exit skips atexit handlers and stdio flushing, so the child does not flush output
        // buffers copied from the parent.
        _exit(work() ? 0 : 1);
    }
    int status = 0;
    // A child ended by a signal, as can happen when an allocation beyond the limit goes unchecked,
    // is not WIFEXITED and so counts as failure.
    if (waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/// The names in a folder, sorted.
std::vector<std::string> NamesIn(const std::string& dir)
{
    std::vector<std::string> names;
    // directory_iterator never yields "." or "..", and without an error_code argument it throws if
    // the folder cannot be opened.
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    return Sorted(names);
}

using Failure = std::tuple<std::size_t, TransferFault, std::string>;

// Flattens the report into tuples of item index, fault and path, kept in report order, so one
// EXPECT_EQ checks every failure at once.
std::vector<Failure> Failures(const TransferReport& report)
{
    std::vector<Failure> failures;
    for (const TransferFailure& f : report.failures)
        failures.emplace_back(f.item, f.fault, f.path);
    return failures;
}

Bytes AsBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

}  // namespace

// BackupStamp writes the time as fourteen zero-padded digits (year, month, day, hour, minute,
// second). RestoreName keeps the name for k = 0 and otherwise appends "_k". ExportFileName puts
// "_k" (again only for k > 0) before ".html".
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
    // Suffixes are not padded (k = 12 gives "_12"), and a dot in the name is not treated as an
    // extension: "a.b" becomes "a.b_1".
    for (const auto& r : restores)
        EXPECT_EQ(RestoreName(r.name, r.k), r.restored);

    const struct {
        const char* base;
        int k;
        const char* file;
    } exports[] = {{"", 0, ".html"}, {"", 1, "_1.html"}, {"a b", 0, "a b.html"}, {"a b", 1, "a b_1.html"},
                   {"x.html", 10, "x.html_10.html"}};
    // The base is used as given: "x.html" with k = 10 becomes "x.html_10.html", and an empty base
    // gives ".html".
    for (const auto& e : exports)
        EXPECT_EQ(ExportFileName(e.base, e.k), e.file);
}

TEST(NoteTransfer, SafeFileNameBlanksTheNineCharactersAndControlCharacters)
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
        // Control characters: C0, DEL and C1; the characters around them stay.
        {u"tab\there", u"tab here"},
        {u"two\nlines\r\n", u"two lines  "},
        {u"\x1b[31mred\x1b[0m", u" [31mred [0m"},
        {u"\x01\x1f\x7f\x80\x9f", u"     "},
        {u"\x20~\xa0\u2028", u"\x20~\xa0\u2028"},
    };
    // The replacement is one for one: "two\nlines\r\n" becomes "two lines" followed by two spaces,
    // one for each of \r and \n.
    for (const auto& c : cases)
        EXPECT_EQ(SafeFileName(c.title), c.safe);
}

// Puts one entry of each kind that must be skipped next to two plain files: a dot file, a
// subfolder, links to a file and to a folder, a FIFO, and the temporary files of a sync tool.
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
    // A backup kept in a synced folder: the engine's files are no notes, and
    // not worth a message either.
    WriteBytes(dir.File("~syncthing~20260101120000.tmp"), {0x05});
    WriteBytes(dir.File("20260101120000.part"), {0x06});

    std::vector<std::string> names;
    ASSERT_TRUE(ListRestorableFiles(dir.Path(), names));
    // A text file that is no note is still listed; telling notes apart happens later, when the
    // restore reads each file.
    EXPECT_EQ(Sorted(names), (std::vector<std::string>{"20260101120000", "not a note.txt"}));

    names.clear();
    // A folder that cannot be read gives false, and the names stay empty.
    EXPECT_FALSE(ListRestorableFiles(dir.File("missing"), names));
    EXPECT_TRUE(names.empty());
}

TEST(NoteTransfer, CopiesByteForByteUnderTheFirstFreeName)
{
    TempDir from, to;
    Bytes note(300);
    // The pattern i * 7, cut to a byte, makes neighbouring bytes differ, so a copy shifted or cut
    // by even one byte would not compare equal.
    for (size_t i = 0; i < note.size(); ++i)
        note[i] = static_cast<std::uint8_t>(i * 7);
    WriteBytes(from.File("N"), note);
    WriteBytes(to.File("N"), {0x0A});
    WriteBytes(to.File("N_1"), {0x0B});

    const auto restoreName = [](int k) { return RestoreName("N", k); };
    // CopyToFreeName tries restoreName(0), restoreName(1) and so on; N and N_1 are taken, so the
    // copy lands at N_2. The second argument decides whether a symlinked source is followed: false
    // refuses the link below, and true follows it.
    const CopyOutcome copy = CopyToFreeName(from.File("N"), false, to.Path(), restoreName);
    EXPECT_EQ(copy.status, CopyOutcome::Copied);
    EXPECT_EQ(copy.path, to.File("N_2"));
    EXPECT_EQ(ReadBytes(to.File("N_2")), note);
    EXPECT_EQ(ReadBytes(to.File("N")), Bytes{0x0A});
    EXPECT_EQ(ReadBytes(to.File("N_1")), Bytes{0x0B});
    // The folder holds only the three names, so the copy leaves no temporary or partial file
    // behind.
    EXPECT_EQ(Sorted(to.Entries()), (std::vector<std::string>{"N", "N_1", "N_2"}));

    // One name only (a backup folder): taken means failed, the file there stays.
    const auto onlyN = [](int k) { return k == 0 ? std::string("N") : std::string(); };
    // onlyN returns an empty name for every k above 0, which ends the search. The taken N then
    // gives TargetFailed with the path of the name that was tried, and the file already there is
    // left unchanged.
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

    // When links are not followed, a link, a folder and a missing path each give SourceUnreadable
    // together with the source path, and nothing is created in the target.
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

    // A target folder that does not exist gives TargetFailed with the path of the first name
    // tried, target plus "/real".
    const CopyOutcome nowhere = CopyToFreeName(from.File("real"), true, to.File("missing"), same("real"));
    EXPECT_EQ(nowhere.status, CopyOutcome::TargetFailed);
    EXPECT_EQ(nowhere.path, to.File("missing") + "/real");
}

// A 128 MiB source must be copied while the child may grow by only 32 MiB, so the copy has to go
// piece by piece. The marker at COPY_CHUNK_SIZE - 2 puts two bytes on each side of the first
// boundary between pieces.
TEST(NoteTransfer, CopiesFilesFarLargerThanTheMemoryItMayTake)
{
    constexpr std::uint64_t MiB = 1024 * 1024;
    constexpr std::uint64_t size = 128 * MiB;
    TempDir from, to;
    // Marks where a copy by pieces could go wrong: the first piece, both sides
    // of a boundary between pieces, the middle and the last bytes.
    WriteSparse(from.File("big"), size,
                {{0, NoteImage(u"T", u"")},
                 {COPY_CHUNK_SIZE - 2, {0xA1, 0xA2, 0xA3, 0xA4}},
                 {size / 2 + 7, {0xB1}},
                 {size - 3, {0xC1, 0xC2, 0xC3}}});
    // A header announcing more text than the file holds: no note, whatever its size.
    NoteFileHeader tooLong;
    // CopyNoteToFreeName must judge this 4096 MiB file not a note within the same memory limit, so
    // it cannot load the announced body, and it must copy nothing.
    tooLong.bodyLength = 0x7FFFFFFF;
    Bytes header(NOTE_HEADER_SIZE);
    tooLong.Serialize(header.data());
    WriteSparse(from.File("huge"), 4096 * MiB, {{0, header}});

    const auto asIs = [](int k) { return RestoreName("big", k); };
    EXPECT_TRUE(RunsWithinAddedMemory(32 * MiB, [&] {
        return CopyToFreeName(from.File("big"), false, to.Path(), asIs).status == CopyOutcome::Copied &&
               CopyNoteToFreeName(from.File("huge"), false, to.Path(), asIs).status == CopyOutcome::NotANote;
    }));
    // Only "big" is there afterwards, so the rejected file left no partial copy.
    ASSERT_EQ(to.Entries(), std::vector<std::string>{"big"});
    struct stat st {};
    ASSERT_EQ(stat(to.File("big").c_str(), &st), 0);
    EXPECT_EQ(static_cast<std::uint64_t>(st.st_size), size);
    // The comparison runs in the parent, outside the memory limit, one 1 MiB piece at a time.
    EXPECT_TRUE(SameBytes(from.File("big"), to.File("big")));
}

TEST(NoteTransfer, RestoreTakesOnlyFilesThatReadAsNotesAndNeverReplaces)
{
    TempDir backup, notes;
    const Bytes restored = NoteImage(u"Restored", u"<richtext/>");
    const Bytes other = NoteImage(u"Other", u"");
    Bytes grown = NoteImage(u"Grown", u"x");
    // Bytes after the body do not stop the file reading as a note, and the copy keeps them
    // (checked further down).
    grown.insert(grown.end(), {0xEE, 0xEE, 0xEE});  // bytes after the body: still a note
    WriteBytes(backup.File("N"), restored);
    WriteBytes(backup.File("20260202020202"), other);
    WriteBytes(backup.File("grown"), grown);
    WriteBytes(backup.File("readme.txt"), Bytes(200, 'a'));
    // A file one byte shorter than a header is not a note, and neither is a note whose body has
    // lost its last byte.
    WriteBytes(backup.File("short"), Bytes(NOTE_HEADER_SIZE - 1, 0));
    Bytes cut = NoteImage(u"Cut", u"body");
    cut.pop_back();
    WriteBytes(backup.File("cut"), cut);
    WriteBytes(backup.File(".hidden"), other);
    WriteBytes(notes.File("N"), {0x0A});

    const RestoreReport report = RestoreFolder(backup.Path(), notes.Path());
    EXPECT_TRUE(report.opened);
    // The dot file is not listed, which leaves six: N, 20260202020202, grown, readme.txt, short
    // and cut. Three of them restore, and three are reported as not notes rather than as failures.
    EXPECT_EQ(report.listed, 6u);
    EXPECT_EQ(Sorted(report.restored),
              Sorted({notes.File("20260202020202"), notes.File("N_1"), notes.File("grown")}));
    EXPECT_EQ(Sorted(report.notNotes), Sorted({backup.File("cut"), backup.File("readme.txt"), backup.File("short")}));
    EXPECT_TRUE(report.failures.empty());
    EXPECT_EQ(Sorted(notes.Entries()), (std::vector<std::string>{"20260202020202", "N", "N_1", "grown"}));
    EXPECT_EQ(ReadBytes(notes.File("N")), Bytes{0x0A});
    // N is taken in the notes folder, so the backup's N is restored as N_1 and the old N keeps its
    // bytes.
    EXPECT_EQ(ReadBytes(notes.File("N_1")), restored);
    EXPECT_EQ(ReadBytes(notes.File("20260202020202")), other);
    EXPECT_EQ(ReadBytes(notes.File("grown")), grown);

    // A notes directory that is gone: each note reported with the path that failed.
    const RestoreReport nowhere = RestoreFolder(backup.Path(), notes.File("missing"));
    // Only the three real notes try a write, so only they fail; each path is the missing folder
    // joined with the failure's name.
    ASSERT_EQ(nowhere.failures.size(), 3u);
    for (const RestoreFailure& failure : nowhere.failures)
        EXPECT_EQ(failure.path, notes.File("missing") + "/" + failure.name);
    EXPECT_TRUE(nowhere.restored.empty());

    // A backup folder that cannot be read sets opened to false.
    EXPECT_FALSE(RestoreFolder(backup.File("missing"), notes.Path()).opened);
}

TEST(NoteTransfer, BackupCopiesIntoAPrivateFolderOfItsOwnAndReportsEachNote)
{
    TempDir notes, elsewhere, target;
    const Bytes a = NoteImage(u"A", u"a");
    WriteBytes(notes.File("A"), a);
    // B is not a note image and is still copied, since a backup copies bytes without parsing them.
    WriteBytes(notes.File("B"), {0x01, 0x02});  // copied as it is: a backup does not read notes
    WriteBytes(elsewhere.File("A"), {0x0E});
    const std::vector<std::string> sources = {notes.File("A"), notes.File("gone"), notes.File("B"),
                                              elsewhere.File("A")};

    const BackupReport report = BackupFiles(sources, target.Path(), "Vellumo20260101120000");
    const std::string folder = target.File("Vellumo20260101120000");
    EXPECT_EQ(report.folderError, 0);
    EXPECT_EQ(report.folder, folder);
    // BackupFiles makes the named folder inside target with owner-only permissions, 0700.
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(report.written, (std::vector<std::string>{folder + "/A", folder + "/B"}));
    // A second file of a name already copied is refused, not written over the first.
    EXPECT_EQ(Failures(report), (std::vector<Failure>{{1, TransferFault::SourceUnreadable, notes.File("gone")},
                                                      {3, TransferFault::TargetFailed, folder + "/A"}}));
    EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(ReadBytes(folder + "/A"), a);
    EXPECT_EQ(ReadBytes(folder + "/B"), (Bytes{0x01, 0x02}));

    // A folder that cannot be made is never replaced by one already there:
    // nothing is copied, and the reason is given.
    WriteBytes(target.File("plain file"), {0x0F});
    const struct {
        const char* what;
        std::string target;
        std::string name;
        int error;
    } refused[] = {
        {"a backup in the same second", target.Path(), "Vellumo20260101120000", EEXIST},
        {"a file of that name", target.Path(), "plain file", EEXIST},
        {"a target folder that is gone", target.File("gone"), "Vellumo20260101120000", ENOENT},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        const BackupReport none = BackupFiles(sources, c.target, c.name);
        // The folder is never reused: the errno from making it is reported (EEXIST for a folder or
        // file already there, ENOENT for a missing parent), and no note is tried.
        EXPECT_EQ(none.folderError, c.error);
        EXPECT_EQ(none.folder, c.target + "/" + c.name);
        EXPECT_TRUE(none.written.empty());
        EXPECT_TRUE(none.failures.empty());
    }
    EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(ReadBytes(folder + "/A"), a);
    EXPECT_EQ(ReadBytes(target.File("plain file")), Bytes{0x0F});
}

TEST(NoteTransfer, ExportWritesEachPageUnderAFreeNameAndReportsTheRest)
{
    TempDir folder;
    // An earlier "a b.html" pushes both "a b" items to "_1" and "_2", and the file already there
    // keeps its byte.
    WriteBytes(folder.File("a b.html"), {0x0A});  // from an earlier export
    const struct {
        std::string base;
        PageResult made;
    } items[] = {
        {"a b", PageResult::Ok},
        {"a b", PageResult::Ok},
        {"broken", PageResult::BodyUnreadable},
        {"odd", PageResult::Failed},
        {"", PageResult::Ok},  // an empty title
    };
    std::vector<std::string> bases;
    for (const auto& item : items)
        bases.push_back(item.base);
    const auto page = [](std::size_t item) { return "<p>page " + std::to_string(item) + "</p>"; };
    // makePage writes a page for every item but returns the scripted result, and only items that
    // return Ok are written to disk.
    const PageMaker makePage = [&](std::size_t item, std::string& html) {
        html = page(item);
        return items[item].made;
    };

    const TransferReport report = ExportPages(bases, folder.Path(), makePage);
    EXPECT_EQ(report.written,
              (std::vector<std::string>{folder.File("a b_1.html"), folder.File("a b_2.html"), folder.File(".html")}));
    // BodyUnreadable has an empty path because no file name was tried; Failed is reported as
    // PageFailed with the first name, and "odd.html" is not created.
    EXPECT_EQ(Failures(report), (std::vector<Failure>{{2, TransferFault::BodyUnreadable, ""},
                                                      {3, TransferFault::PageFailed, folder.File("odd.html")}}));
    EXPECT_EQ(NamesIn(folder.Path()), (std::vector<std::string>{".html", "a b.html", "a b_1.html", "a b_2.html"}));
    EXPECT_EQ(ReadBytes(folder.File("a b.html")), Bytes{0x0A});
    EXPECT_EQ(ReadBytes(folder.File("a b_1.html")), AsBytes(page(0)));
    EXPECT_EQ(ReadBytes(folder.File("a b_2.html")), AsBytes(page(1)));
    EXPECT_EQ(ReadBytes(folder.File(".html")), AsBytes(page(4)));

    // Writes that fail: each note reported with the name it tried first.
    const TransferReport nowhere = ExportPages({"one", "two"}, folder.File("gone"), makePage);
    EXPECT_TRUE(nowhere.written.empty());
    EXPECT_EQ(Failures(nowhere),
              (std::vector<Failure>{{0, TransferFault::TargetFailed, folder.File("gone") + "/one.html"},
                                    {1, TransferFault::TargetFailed, folder.File("gone") + "/two.html"}}));
}
