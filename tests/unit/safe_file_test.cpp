// Crash-safe replacement of whole files: content, modes, failures and the hidden temporary.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/file_identity.h"
#include "common/safe_file.h"
#include "test_files.h"

namespace {

// Passes string content to WriteFileAtomically, so the tests can compare with plain strings.
WriteResult WriteText(const std::string& path, const std::string& text)
{
    return WriteFileAtomically(path, text.data(), text.size());
}

std::string ReadText(const std::string& path)
{
    const Bytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST(SafeFile, CreatesAndReplacesLeavingOnlyTheTarget)
{
    TempDir dir;
    // The first version is longer than the second. Reading back exactly "second" shows the file
    // was replaced whole, with no tail of old bytes left behind it.
    ASSERT_EQ(WriteText(dir.File("note"), "first version, the longer one"), WriteResult::Ok);
    ASSERT_EQ(WriteText(dir.File("note"), "second"), WriteResult::Ok);
    EXPECT_EQ(ReadText(dir.File("note")), "second");
    // Only "note" is listed, so the temporary used by each successful write is gone.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"note"});

    // A null pointer with zero length is accepted and yields an empty file.
    ASSERT_EQ(WriteFileAtomically(dir.File("empty"), nullptr, 0), WriteResult::Ok);
    EXPECT_EQ(ReadBytes(dir.File("empty")).size(), 0u);
}

TEST(SafeFile, PathWithoutDirectoryMeansTheWorkingDirectory)
{
    TempDir dir;
    // getcwd with a null buffer and size 0 allocates the buffer, hence the free below. The
    // directory is restored before any assertion, so a failure cannot leave later tests running
    // inside the temporary directory.
    char* previous = getcwd(nullptr, 0);
    ASSERT_NE(previous, nullptr);
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    // "plain" has no slash, so the temporary has to be made in the current directory.
    const WriteResult result = WriteText("plain", "text");
    EXPECT_EQ(chdir(previous), 0);
    free(previous);
    EXPECT_EQ(result, WriteResult::Ok);
    EXPECT_EQ(ReadText(dir.File("plain")), "text");
}

TEST(SafeFile, LongNameStillFindsRoomForItsTemporary)
{
    TempDir dir;
    // 250 characters is close to the usual 255-byte name limit, so "." plus the name plus a suffix
    // could not fit. The write still succeeds, so the temporary's name is shortened; the leftover
    // tests show it keeps the first 200 characters.
    const std::string name(250, 'n');
    ASSERT_EQ(WriteText(dir.File(name), "text"), WriteResult::Ok);
    EXPECT_EQ(ReadText(dir.File(name)), "text");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{name});
}

TEST(SafeFile, NewFileIsPrivateWhateverTheUmask)
{
    TempDir dir;
    // Masks range from none to 077, and the new file is 0600 every time, so its mode does not
    // follow the process umask.
    for (const mode_t mask : {022, 0, 002, 077}) {
        SCOPED_TRACE(mask);
        const std::string path = dir.File("new" + std::to_string(mask));
        WriteResult result;
        {
            // ScopedUmask restores the previous mask at the end of this block, before the
            // assertion runs.
            ScopedUmask scoped(mask);
            result = WriteText(path, "x");
        }
        ASSERT_EQ(result, WriteResult::Ok);
        EXPECT_EQ(ModeOf(path), 0600u);
    }
}

TEST(SafeFile, ReplacedFileKeepsItsMode)
{
    TempDir dir;
    // Each round chmods the existing file and then replaces it. The new file must carry that mode,
    // execute bits of 0755 included, rather than the 0600 a fresh file gets.
    for (const mode_t mode : {0600, 0640, 0604, 0755}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(WriteText(dir.File("note"), "old"), WriteResult::Ok);
        ASSERT_EQ(chmod(dir.File("note").c_str(), mode), 0);
        ASSERT_EQ(WriteText(dir.File("note"), "new"), WriteResult::Ok);
        EXPECT_EQ(ModeOf(dir.File("note")), mode);
    }
}

TEST(SafeFile, CannotCreateWithoutAUsableDirectory)
{
    TempDir dir;
    WriteBytes(dir.File("file"), {0x01});
    // There are three unusable directories here: one that does not exist, a regular file standing
    // where the directory should be, and a path ending in "/" that names no file inside it.
    for (const std::string& path : {dir.File("missing/note"), dir.File("file/note"), dir.Path() + "/"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(WriteText(path, "text"), WriteResult::CannotCreate);
    }
    // Nothing was created, not even a stray temporary beside "file".
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"file"});
}

// Root ignores permissions, so the failure comes from the file size limit:
// the write into the temporary fails halfway, after the temporary exists.
TEST(SafeFile, FailedWriteKeepsTheOldFileWhole)
{
    TempDir dir;
    ASSERT_EQ(WriteText(dir.File("note"), "the old content"), WriteResult::Ok);

    struct rlimit previous {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    struct rlimit small = previous;
    // 4096 bytes is far below the 64 KiB written below, so the write into the temporary stops
    // partway through.
    small.rlim_cur = 4096;
    // Going past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. Ignoring it
    // turns the overrun into a failed write, which comes back as ShortWrite.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const WriteResult result = WriteText(dir.File("note"), std::string(64 * 1024, 'n'));
    // The limit and the handler are restored before any assertion, so a failure cannot leave the
    // rest of the run limited.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    // Three things are checked together: ShortWrite, the old content intact and no leftover entry.
    // Together they show the target is only touched by the final step, and the temporary is
    // removed when writing fails.
    EXPECT_EQ(result, WriteResult::ShortWrite);
    EXPECT_EQ(ReadText(dir.File("note")), "the old content");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"note"});
}

TEST(SafeFile, FailedRenameRemovesTheTemporary)
{
    TempDir dir;
    // A non-empty directory holds the target's name, so replacing it fails after the temporary is
    // already written. This too is reported as ShortWrite.
    ASSERT_EQ(mkdir(dir.File("note").c_str(), 0755), 0);
    WriteBytes(dir.File("note/inside"), {0x01});
    EXPECT_EQ(WriteText(dir.File("note"), "text"), WriteResult::ShortWrite);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"note"});
    // The directory and its contents are left as they were.
    EXPECT_EQ(ReadBytes(dir.File("note/inside")), Bytes{0x01});
}

// Directory iteration order is unspecified, so the names are sorted before comparing.
std::vector<std::string> SortedNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A note kept elsewhere behind a link (a folder a sync engine keeps): the save
// lands in the file the link leads to, its temporary beside that file, and
// the link stays a link.
TEST(SafeFile, LinkIsWrittenThroughToItsTarget)
{
    // Each case makes links inside "notes" and a real file inside "synced". The write always goes
    // to the path "notes/note".
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  ///< link name in "notes", what it holds
        std::string target;                                      ///< the file written, under the temp dir
        bool targetExists;
    } cases[] = {
        {"absolute", {{"note", "@/synced/note"}}, "synced/note", true},
        {"relative", {{"note", "../synced/note"}}, "synced/note", true},
        {"chain", {{"note", "step"}, {"step", "../synced/note"}}, "synced/note", true},
        {"dangling", {{"note", "../synced/new"}}, "synced/new", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ASSERT_EQ(mkdir(dir.File("notes").c_str(), 0700), 0);
        ASSERT_EQ(mkdir(dir.File("synced").c_str(), 0700), 0);
        if (c.targetExists) {
            ASSERT_EQ(WriteText(dir.File(c.target), "old text"), WriteResult::Ok);
            ASSERT_EQ(chmod(dir.File(c.target).c_str(), 0640), 0);
        }
        for (const auto& [name, to] : c.links) {
            // A leading '@' marks a target written relative to the temp dir, which is made
            // absolute here. Other targets are stored as given, so they resolve from the link's
            // own directory; from "notes", "../synced/note" reaches the file.
            const std::string held = to[0] == '@' ? dir.Path() + to.substr(1) : to;
            ASSERT_EQ(symlink(held.c_str(), dir.File("notes/" + name).c_str()), 0) << name;
        }

        const std::string text = "new text";
        FileIdentity written;
        // written receives the identity of the file that was actually written, found by following
        // the links.
        ASSERT_EQ(WriteFileAtomically(dir.File("notes/note"), text.data(), text.size(), &written), WriteResult::Ok);
        EXPECT_EQ(ReadText(dir.File(c.target)), text);
        // The identity given is the one a later check through the link finds.
        EXPECT_TRUE(StillAsRecorded(dir.File("notes/note"), written));
        // An existing target keeps its 0640 mode. In the dangling case the file is new, so it gets
        // 0600.
        EXPECT_EQ(ModeOf(dir.File(c.target)), c.targetExists ? 0640u : 0600u);
        // Every link in the chain must still be a link afterwards, not only the first one.
        for (const auto& [name, to] : c.links) {
            struct stat st {};
            ASSERT_EQ(lstat(dir.File("notes/" + name).c_str(), &st), 0) << name;
            EXPECT_TRUE(S_ISLNK(st.st_mode)) << name << " is no longer a link";
        }
        // Nothing left over: no temporary beside the link or beside the target.
        std::vector<std::string> links;
        for (const auto& [name, to] : c.links)
            links.push_back(name);
        std::sort(links.begin(), links.end());
        // "notes" holds only the links and "synced" holds only the target's name. So the temporary
        // was made and renamed beside the target, not beside the link.
        EXPECT_EQ(SortedNames(dir.File("notes")), links);
        const std::vector<std::string> syncedNow = SortedNames(dir.File("synced"));
        EXPECT_EQ(syncedNow, std::vector<std::string>{c.target.substr(c.target.rfind('/') + 1)});
    }
}

// Builds the candidate for try k: Numbered("n", 0) is "n" and Numbered("n", 2) is "n_2".
std::string Numbered(const std::string& name, int k)
{
    return k == 0 ? name : name + "_" + std::to_string(k);
}

TEST(SafeFileNewName, TakesTheFirstFreeNameAndReplacesNothing)
{
    TempDir dir;
    WriteBytes(dir.File("n"), {0x01});
    // A dangling link holds its name as much as a file does.
    ASSERT_EQ(symlink("nowhere", dir.File("n_1").c_str()), 0);
    const std::string text = "restored";
    std::string name;
    // "n" is a file and "n_1" is a dangling link, so tries 0 and 1 are taken and try 2 writes
    // "n_2". The name used comes back in name.
    ASSERT_EQ(WriteUnderFreeName(dir.Path(), [](int k) { return Numbered("n", k); }, text.data(), text.size(), name),
              WriteResult::Ok);
    EXPECT_EQ(name, "n_2");
    EXPECT_EQ(ReadText(dir.File("n_2")), text);
    EXPECT_EQ(ModeOf(dir.File("n_2")), 0600u);
    // The file that held a taken name keeps its content.
    EXPECT_EQ(ReadBytes(dir.File("n")), Bytes{0x01});
    std::vector<std::string> entries = dir.Entries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"n", "n_1", "n_2"}));
}

TEST(SafeFileNewName, NamesLeavingTheDirectoryAreRefused)
{
    TempDir parent;
    ASSERT_EQ(mkdir(parent.File("dir").c_str(), 0700), 0);
    const std::string dir = parent.File("dir");
    // The empty name, ".", "..", a parent path, a nested path, and a name with an embedded NUL all
    // fail IsPlainName. The NUL case gets its length 3 given explicitly. Each of these makes
    // WriteUnderFreeName return CannotCreate.
    for (const std::string& bad : {std::string(), std::string("."), std::string(".."), std::string("../escape"),
                                   std::string("a/b"), std::string("a\0b", 3)}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(IsPlainName(bad));
        std::string name;
        EXPECT_EQ(WriteUnderFreeName(dir, [&bad](int) { return bad; }, "x", 1, name), WriteResult::CannotCreate);
    }
    // Leading dots are fine unless the name is exactly "." or "..". Spaces and underscores are
    // fine too.
    for (const char* good : {"20260101120000", "a b.html", ".html", "..html", "_1.html"})
        EXPECT_TRUE(IsPlainName(good)) << good;

    // The first name taken, the next one would leave the directory: nothing is
    // written anywhere, and no temporary stays behind.
    WriteBytes(dir + "/taken", {0x02});
    std::string name;
    // Try 0 gives "taken", which exists, and try 1 gives "../escape", which is refused. The search
    // ends with CannotCreate rather than writing outside the directory.
    EXPECT_EQ(WriteUnderFreeName(dir, [](int k) { return k == 0 ? std::string("taken") : std::string("../escape"); },
                                 "x", 1, name),
              WriteResult::CannotCreate);
    // Nothing reached the parent, and the directory still holds only "taken".
    EXPECT_EQ(parent.Entries(), std::vector<std::string>{"dir"});
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
}

TEST(SafeFileNewName, FullDiskLeavesNothing)
{
    TempDir dir;
    struct rlimit previous {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    struct rlimit small = previous;
    small.rlim_cur = 4096;
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string text(64 * 1024, 'n');
    std::string name;
    // This uses the same RLIMIT_FSIZE setup as FailedWriteKeepsTheOldFileWhole. With no earlier
    // file, a failed write leaves the directory empty.
    const WriteResult result =
        WriteUnderFreeName(dir.Path(), [](int k) { return Numbered("n", k); }, text.data(), text.size(), name);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(result, WriteResult::ShortWrite);
    EXPECT_TRUE(dir.Entries().empty());
}

TEST(SafeFileNewName, WrittenInPiecesOrNotAtAll)
{
    TempDir dir;
    std::string name;
    // The source gets a ByteSink and returns whether all its appends went through. A zero-length
    // append is allowed and adds nothing.
    const auto pieces = [](const ByteSink& append) {
        return append("first ", 6) && append("", 0) && append("second", 6);
    };
    ASSERT_EQ(WriteUnderFreeName(dir.Path(), [](int k) { return Numbered("n", k); }, pieces, name), WriteResult::Ok);
    EXPECT_EQ(name, "n");
    EXPECT_EQ(ReadText(dir.File("n")), "first second");

    // A source that fails after some bytes went out: no file, no temporary.
    const auto failing = [](const ByteSink& append) { return append("partial", 7) && false; };
    // The source returns false after "partial" was already appended. The result is ShortWrite, and
    // only the earlier "n" remains.
    EXPECT_EQ(WriteUnderFreeName(dir.Path(), [](int k) { return Numbered("m", k); }, failing, name),
              WriteResult::ShortWrite);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"n"});
}

TEST(SafeFile, ReadWholeFile)
{
    TempDir dir;
    const std::string content(100000, 'z');
    ASSERT_EQ(WriteText(dir.File("big"), content), WriteResult::Ok);
    std::string out;
    bool opened = false;
    // opened says whether the file could be opened at all.
    ASSERT_TRUE(ReadWholeFile(dir.File("big"), out, &opened));
    EXPECT_TRUE(opened);
    EXPECT_EQ(out, content);

    ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0755), 0);
    for (const std::string& path : {dir.File("missing"), dir.File("folder")}) {
        SCOPED_TRACE(path);
        // opened and out are set before each call. This shows a failed read clears opened but
        // leaves out as it was.
        opened = true;
        out = "kept";
        EXPECT_FALSE(ReadWholeFile(path, out, &opened));
        EXPECT_FALSE(opened);
        EXPECT_EQ(out, "kept");
    }
}

/// Entries of dir that are left, sorted.
std::vector<std::string> SortedEntries(const TempDir& dir)
{
    std::vector<std::string> names = dir.Entries();
    std::sort(names.begin(), names.end());
    return names;
}

/// A regular file shaped like a temporary a killed save left behind.
void Leftover(const TempDir& dir, const std::string& name)
{
    // The bytes only make the file non-empty, so its size can later show that a file inside the
    // directory survived.
    WriteBytes(dir.File(name), {0x4C, 0x45, 0x46, 0x54});
}

TEST(SafeFileLeftovers, OnlyUnlockedRegularFilesOfTheExactPatternGo)
{
    TempDir dir;
    WriteBytes(dir.File("note"), {0x01});
    const std::string longName(230, 'n');
    // Each name here is "." plus the target's name, then ".", then six letters or digits; the
    // target needs no file of its own.
    const std::vector<std::string> leftovers = {
        ".note.Ab3dE9", ".note.ZZZZZZ", ".20260101090000-2.a1b2c3", ".configs.dat.QwErTy",
        // A long target's temporary carries only the first 200 characters of its name.
        "." + longName.substr(0, 200) + ".abcdef",
    };
    for (const std::string& name : leftovers)
        Leftover(dir, name);
    const std::vector<std::string> unrelated = {
        ".note.Ab3dE",     // five characters
        ".note.Ab3dE9x",   // seven
        ".note.Ab-dE9",    // outside the alphabet
        ".note.Ab3dE9.bak",
        "note.Ab3dE9",     // not hidden
        "..Ab3dE9",        // no target name
        ".hidden",
        ".note.",
        "." + longName + ".abcdef",  // longer than a temporary's name can be
        // Sync engines' own files that happen to look like a temporary.
        ".~lock.Ab3dE9",
        ".dropbox.Ab3dE9",
    };
    for (const std::string& name : unrelated)
        Leftover(dir, name);
    // The pattern, but no regular file: a link (to a file that must survive too),
    // a directory with something inside and a FIFO that must not block the cleaner.
    ASSERT_EQ(symlink("note", dir.File(".note.L1nk00").c_str()), 0);
    ASSERT_EQ(symlink("missing", dir.File(".note.L1nk01").c_str()), 0);
    ASSERT_EQ(mkdir(dir.File(".note.D1rect").c_str(), 0700), 0);
    Leftover(dir, ".note.D1rect/inside");
    ASSERT_EQ(mkfifo(dir.File(".note.F1f000").c_str(), 0600), 0);

    // The return value counts the files removed: exactly the five leftovers, and nothing from the
    // other lists.
    EXPECT_EQ(RemoveAbandonedTemporaries(dir.Path()), leftovers.size());

    std::vector<std::string> expected = unrelated;
    expected.insert(expected.end(), {"note", ".note.L1nk00", ".note.L1nk01", ".note.D1rect", ".note.F1f000"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SortedEntries(dir), expected);
    EXPECT_EQ(ReadBytes(dir.File("note")), Bytes{0x01});
    EXPECT_EQ(ReadBytes(dir.File(".note.D1rect/inside")).size(), 4u);
}

TEST(SafeFileLeftovers, TargetLimitsWhatGoes)
{
    TempDir dir;
    for (const char* name : {".configs.dat.Ab3dE9", ".configs.dat.xyz123", ".configs.da.Ab3dE9", ".other.Ab3dE9"})
        Leftover(dir, name);
    // Once a target name is given, only names starting ".configs.dat." plus six characters are
    // removed. ".configs.da." and ".other." stay, although they fit the general pattern.
    EXPECT_EQ(RemoveAbandonedTemporaries(dir.Path(), "configs.dat"), 2u);
    EXPECT_EQ(SortedEntries(dir), (std::vector<std::string>{".configs.da.Ab3dE9", ".other.Ab3dE9"}));
}

TEST(SafeFileLeftovers, TemporaryLockedByALiveWriterStays)
{
    TempDir dir;
    const std::string temp = dir.File(".note.Ab3dE9");

    // Another open file of this process: flock does not care which process holds it.
    Leftover(dir, ".note.Ab3dE9");
    // A second descriptor of this same process still blocks removal, because flock locks belong to
    // the open file description.
    const int fd = open(temp.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    EXPECT_EQ(RemoveAbandonedTemporaries(dir.Path()), 0u);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{".note.Ab3dE9"});
    close(fd);

    // Another process, until it dies.
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    // The child locks its own descriptor and reports 'L' or 'F' through ready. It then blocks
    // reading release until the parent closes its end; that read returns 0, the child exits, and
    // its lock is released.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int own = open(temp.c_str(), O_WRONLY);
        const char byte = (own >= 0 && flock(own, LOCK_EX) == 0) ? 'L' : 'F';
        // Each side closes the pipe ends it does not use. Without this, the parent closing
        // release[1] would not give the child end-of-file.
        close(ready[0]);
        close(release[1]);
        if (write(ready[1], &byte, 1) != 1)
            _exit(1);
        char ignored;
        while (read(release[0], &ignored, 1) > 0) {
        }
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char byte = 0;
    // Waiting for this byte ensures the child holds its lock before the cleaner runs.
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    ASSERT_EQ(byte, 'L');
    EXPECT_EQ(RemoveAbandonedTemporaries(dir.Path()), 0u);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{".note.Ab3dE9"});
    close(release[1]);
    // After waitpid the child's descriptor and lock are gone, so the same file now counts as
    // abandoned.
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    EXPECT_EQ(RemoveAbandonedTemporaries(dir.Path()), 1u);
    EXPECT_TRUE(dir.Entries().empty());
}

// A writer holds its directory shared from creating its temporary until it has
// locked it; in that moment an unlocked temporary may be a live one.
TEST(SafeFileLeftovers, NothingGoesWhileASaveIsCreatingItsTemporary)
{
    TempDir dir;
    Leftover(dir, ".note.Ab3dE9");
    const int dirFd = open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dirFd, 0);
    // This takes a shared lock on the directory, as a writer holds it while creating its
    // temporary. While it is held, the cleaner removes nothing.
    ASSERT_EQ(flock(dirFd, LOCK_SH), 0);
    EXPECT_EQ(RemoveAbandonedTemporaries(dir.Path()), 0u);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{".note.Ab3dE9"});
    close(dirFd);
    // Once the lock is released, the leftover goes.
    EXPECT_EQ(RemoveAbandonedTemporaries(dir.Path()), 1u);
}

TEST(SafeFileLeftovers, MissingDirectoryIsNoError)
{
    TempDir dir;
    // A missing path and a regular file in place of the directory both give a count of zero, and
    // neither fails.
    EXPECT_EQ(RemoveAbandonedTemporaries(dir.File("missing")), 0u);
    WriteBytes(dir.File("file"), {0x01});
    EXPECT_EQ(RemoveAbandonedTemporaries(dir.File("file")), 0u);
}

}  // namespace
