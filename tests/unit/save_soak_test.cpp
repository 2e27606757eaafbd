// Saves killed at random moments: every note stays whole and the start-up cleaner finds every temporary left.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "common/note_file.h"
#include "test_files.h"

namespace {

constexpr int NOTES = 4;
constexpr int KILLS = 300;
// A machine busy enough to stretch the rounds past this ends the soak early
// rather than at the test's timeout; RecordProperty tells how many were done.
constexpr auto TIME_BUDGET = std::chrono::seconds(40);
constexpr int SAVE_FAILED = 3;

std::string NoteName(int note)
{
    return "2026010109000" + std::to_string(note);
}

/// The content of one note at one version. Every unit of the body depends on
/// the version, so a file mixing two versions, or cut short, matches neither;
/// the sizes vary so that saves of different lengths replace each other.
NoteFile Version(int note, std::uint32_t version)
{
    NoteFile file;
    file.header.x = note;
    file.header.created = static_cast<std::int32_t>(version);
    const std::string title = "Note " + std::to_string(note) + " v" + std::to_string(version);
    file.title.assign(title.begin(), title.end());
    const std::size_t units = 1 + (version * 7919u + static_cast<unsigned>(note) * 104729u) % 20000;
    file.body.resize(units);
    for (std::size_t i = 0; i < units; ++i)
        file.body[i] = static_cast<char16_t>(u'a' + (version * 31 + i) % 26);
    return file;
}

/// The child: saves every note in turn, each at its next version, until killed.
[[noreturn]] void SaveUntilKilled(const TempDir& dir, std::vector<std::uint32_t> versions, int readyFd)
{
    const char ready = 'R';
    if (write(readyFd, &ready, 1) != 1)
        _exit(1);
    for (;;) {
        for (int k = 0; k < NOTES; ++k) {
            NoteFile file = Version(k, ++versions[k]);
            // A failed save here means the cleaner took a live save's temporary.
            if (WriteNoteFile(dir.File(NoteName(k)), file) != WriteResult::Ok)
                _exit(SAVE_FAILED);
        }
    }
}

int Temporaries(const TempDir& dir)
{
    const std::vector<std::string> names = dir.Entries();
    return static_cast<int>(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n[0] == '.'; }));
}

// The child is killed at a random moment of its endless saves, with the cleaner
// run in between while it saves. Nothing depends on where a kill lands: every
// outcome but a torn, older or failed save passes, so a loaded machine only
// moves the kills around.
TEST(SaveSoak, KilledSavesLeaveWholeNotesAndOnlyAbandonedTemporaries)
{
    // In memory where there is such a file system: on a disk every save waits
    // for two flushes, and a process killed inside one is gone only once the
    // flush is done, which makes a few hundred kills take most of a minute.
    // A killed process, unlike a lost power supply, does not depend on them.
    std::error_code ignored;
    TempDir dir(std::filesystem::is_directory("/dev/shm", ignored) ? "/dev/shm" : std::filesystem::temp_directory_path());
    std::vector<std::uint32_t> versions(NOTES, 0);
    for (int k = 0; k < NOTES; ++k) {
        NoteFile file = Version(k, 0);
        ASSERT_EQ(WriteNoteFile(dir.File(NoteName(k)), file), WriteResult::Ok);
    }

    std::mt19937 random(20260101);
    // 20 µs to 20 ms, even on a log scale: kills both inside the first save and
    // after many, whatever one save costs on this disk.
    std::uniform_real_distribution<double> logMicros(std::log(20.0), std::log(20000.0));
    std::uint64_t saves = 0;
    std::size_t removedWhileSaving = 0;
    int killedWithTemporary = 0;
    const auto deadline = std::chrono::steady_clock::now() + TIME_BUDGET;
    int round = 0;
    for (; round < KILLS && std::chrono::steady_clock::now() < deadline; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            SaveUntilKilled(dir, versions, ready[1]);
        }
        close(ready[1]);
        char byte = 0;
        const ssize_t got = read(ready[0], &byte, 1);
        close(ready[0]);
        if (got == 1) {
            usleep(static_cast<useconds_t>(std::exp(logMicros(random))));
            removedWhileSaving += RemoveAbandonedTemporaries(dir.Path());
            usleep(static_cast<useconds_t>(std::exp(logMicros(random))));
        }
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_EQ(got, 1) << "the saving child did not start";
        ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == SAVE_FAILED)
            << "round " << round << ": a save failed while the cleaner ran";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round << ": the child ended early";
        killedWithTemporary += Temporaries(dir) > 0;

        for (int k = 0; k < NOTES; ++k) {
            SCOPED_TRACE("round " + std::to_string(round) + ", " + NoteName(k));
            NoteFile read;
            ASSERT_EQ(ReadNoteFile(dir.File(NoteName(k)), read), NoteReadResult::Ok);
            const auto version = static_cast<std::uint32_t>(read.header.created);
            ASSERT_GE(version, versions[k]) << "an older version came back";
            ASSERT_EQ(SerializeNoteFile(read), SerializeNoteFile(Version(k, version))) << "torn at version " << version;
            saves += version - versions[k];
            versions[k] = version;
        }
    }

    RemoveAbandonedTemporaries(dir.Path());
    std::vector<std::string> names = dir.Entries();
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected;
    for (int k = 0; k < NOTES; ++k)
        expected.push_back(NoteName(k));
    EXPECT_EQ(names, expected);

    // The soak must have reached both sides of the rename; missing either would
    // take every one of a few hundred kills landing on the same side.
    EXPECT_GT(saves, 0u);
    EXPECT_GT(killedWithTemporary, 0);
    RecordProperty("kills", round);
    RecordProperty("saves", static_cast<int>(saves));
    RecordProperty("killed_with_temporary", killedWithTemporary);
    RecordProperty("removed_while_saving", static_cast<int>(removedWhileSaving));
}

}  // namespace
