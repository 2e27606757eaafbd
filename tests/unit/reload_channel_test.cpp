// The reload channel: round trip, actions, no receiver, stale sockets, foreign peers, time limits and where the socket lives.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <gio/gio.h>
#include <gtest/gtest.h>

#include "reload/reload_channel.h"
#include "tests/unit/test_files.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

/// Far longer than any of these calls takes on a loaded machine under the
/// sanitizers, far shorter than the waits they are given: a call that waits
/// for its time limit overruns it; one that returns at once never does.
constexpr auto kPrompt = 10s;
constexpr unsigned kLongWaitSeconds = 60;

/// Runs the sender on a thread of its own while this thread serves the default
/// main context, as the note program's GUI thread does.
ReloadSendResult SendWhileServing(const std::string& path, unsigned timeoutSeconds = 5)
{
    auto sent = std::async(std::launch::async, [&] { return SendReloadRequest(path, timeoutSeconds); });
    while (sent.wait_for(0ms) != std::future_status::ready)
        g_main_context_iteration(nullptr, FALSE);
    return sent.get();
}

/// As SendWhileServing, for an action.
ReloadSendResult SendActionWhileServing(const std::string& path, ProgramAction action)
{
    auto sent = std::async(std::launch::async, [&] { return SendAction(path, action, 5); });
    while (sent.wait_for(0ms) != std::future_status::ready)
        g_main_context_iteration(nullptr, FALSE);
    return sent.get();
}

/// Writes bytes to the receiver at path as a client of its own, and returns
/// what it answers before it hangs up.
std::string RawExchange(const std::string& path, const std::string& bytes)
{
    auto exchange = std::async(std::launch::async, [&] {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        std::string answer;
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size())) {
            shutdown(fd, SHUT_WR);
            char c = 0;
            while (read(fd, &c, 1) == 1)
                answer += c;
        }
        close(fd);
        return answer;
    });
    while (exchange.wait_for(0ms) != std::future_status::ready)
        g_main_context_iteration(nullptr, FALSE);
    return exchange.get();
}

/// A socket file bound at path; listening or not, nobody ever accepts on it.
int BindSocket(const std::string& path, bool listening)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        ADD_FAILURE() << "cannot bind " << path;
    if (listening)
        listen(fd, 4);
    return fd;
}

mode_t Mode(const std::string& path)
{
    struct stat st {};
    lstat(path.c_str(), &st);
    return st.st_mode;
}


} // namespace

TEST(ReloadChannel, RequestRunsTheReloadOnTheServingThreadThenAnswers)
{
    TempDir dir;
    const std::string path = dir.File("channel");
    int reloads = 0;
    std::thread::id reloadThread;
    ReloadReceiver receiver([&] {
        ++reloads;
        reloadThread = std::this_thread::get_id();
    });
    ASSERT_TRUE(receiver.Listen(path));
    EXPECT_TRUE(S_ISSOCK(Mode(path)));
    EXPECT_EQ(Mode(path) & 077, 0u);

    EXPECT_EQ(SendWhileServing(path), ReloadSendResult::Done);
    EXPECT_EQ(SendWhileServing(path), ReloadSendResult::Done);
    EXPECT_EQ(reloads, 2);
    EXPECT_EQ(reloadThread, std::this_thread::get_id());
}

TEST(ReloadChannel, ActionsRunTheirOwnHandlerBesideTheReload)
{
    TempDir dir;
    const std::string path = dir.File("channel");
    int reloads = 0;
    std::vector<ProgramAction> done;
    ReloadReceiver receiver([&] { ++reloads; });
    receiver.SetActionHandler([&](ProgramAction action) { done.push_back(action); });
    ASSERT_TRUE(receiver.Listen(path));

    std::vector<ProgramAction> sent;
    for (const ProgramAction action : ALL_PROGRAM_ACTIONS) {
        EXPECT_EQ(SendActionWhileServing(path, action), ReloadSendResult::Done) << ActionOptionName(action);
        sent.push_back(action);
    }
    EXPECT_EQ(done, sent);
    EXPECT_EQ(reloads, 0);
    // The reload request is what it always was: one byte, answered once reloaded.
    EXPECT_EQ(RawExchange(path, "R"), "D");
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(done, sent);

    // A code no action has, a kind byte alone, and anything else are hung up on unanswered.
    for (const std::string& bytes : {std::string("Az"), std::string("A"), std::string("X"), std::string()})
        EXPECT_EQ(RawExchange(path, bytes), "") << bytes;
    EXPECT_EQ(done, sent);
    EXPECT_EQ(reloads, 1);
}

TEST(ReloadChannel, ActionsAreRefusedWithoutAHandlerOrFromAnotherUser)
{
    TempDir dir;
    int reloads = 0;
    ReloadReceiver reloadOnly([&] { ++reloads; });
    ASSERT_TRUE(reloadOnly.Listen(dir.File("reload-only")));
    EXPECT_EQ(SendActionWhileServing(dir.File("reload-only"), ProgramAction::NewNote), ReloadSendResult::Refused);
    EXPECT_EQ(reloads, 0);

    int actions = 0;
    ReloadReceiver foreign([] {}, geteuid() + 1);
    foreign.SetActionHandler([&](ProgramAction) { ++actions; });
    ASSERT_TRUE(foreign.Listen(dir.File("foreign")));
    EXPECT_EQ(SendActionWhileServing(dir.File("foreign"), ProgramAction::HideAll), ReloadSendResult::Refused);
    EXPECT_EQ(actions, 0);

    EXPECT_EQ(SendAction(dir.File("missing"), ProgramAction::ShowAll), ReloadSendResult::NoReceiver);
}

TEST(ReloadChannel, WithoutAReceiverTheSenderReturnsAtOnce)
{
    TempDir dir;
    const int stale = BindSocket(dir.File("stale"), false);
    close(stale);
    for (const std::string& path : {dir.File("missing"), dir.File("stale"), std::string()}) {
        SCOPED_TRACE(path);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(SendReloadRequest(path, kLongWaitSeconds), ReloadSendResult::NoReceiver);
        EXPECT_LT(std::chrono::steady_clock::now() - start, kPrompt);
    }
}

TEST(ReloadChannel, ReceiverThatNeverAnswersCostsTheSenderOnlyItsTimeout)
{
    TempDir dir;
    const int hung = BindSocket(dir.File("hung"), true);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SendReloadRequest(dir.File("hung"), 1), ReloadSendResult::TimedOut);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 900ms);
    EXPECT_LT(waited, 3s);
    close(hung);
}

TEST(ReloadChannel, BurstWhileTheReceiverIsBusyIsServedWhole)
{
    TempDir dir;
    const std::string path = dir.File("channel");
    int reloads = 0;
    ReloadReceiver receiver([&] { ++reloads; });
    ASSERT_TRUE(receiver.Listen(path));

    // Many requests while the receiver's thread is busy elsewhere (or the
    // program stopped): they queue up instead of being turned away.
    constexpr int senders = 40;
    std::vector<std::future<ReloadSendResult>> sent;
    for (int i = 0; i < senders; ++i)
        sent.push_back(std::async(std::launch::async, [&] { return SendReloadRequest(path, 10); }));
    std::this_thread::sleep_for(300ms);  // the receiver does not run meanwhile

    for (auto& s : sent) {
        while (s.wait_for(0ms) != std::future_status::ready)
            g_main_context_iteration(nullptr, FALSE);
        EXPECT_EQ(s.get(), ReloadSendResult::Done);
    }
    EXPECT_GE(reloads, 1);
}

TEST(ReloadChannel, PosterHandsOverWithoutWaitingAndRetriesWhileTheBacklogIsFull)
{
    TempDir dir;
    const int stopped = BindSocket(dir.File("stopped"), true);  // backlog 4, never accepts
    std::vector<ReloadSendResult> outcomes;
    ReloadPoster poster([&](ReloadSendResult r) { outcomes.push_back(r); }, kLongWaitSeconds);

    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i)
        poster.Post(dir.File("stopped"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, kPrompt);
    // The backlog takes five; the sixth waits for room and the other four ride along with it.
    EXPECT_EQ(outcomes, std::vector<ReloadSendResult>(5, ReloadSendResult::Done));
    EXPECT_TRUE(poster.IsPending());

    int requests = 0;
    fcntl(stopped, F_SETFL, O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while ((requests < 6 || poster.IsPending()) && std::chrono::steady_clock::now() < deadline) {
        for (int fd; (fd = accept(stopped, nullptr, nullptr)) >= 0; close(fd)) {
            char byte = 0;
            if (read(fd, &byte, 1) == 1 && byte == 'R')
                ++requests;
        }
        g_main_context_iteration(nullptr, FALSE);
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(requests, 6);
    EXPECT_EQ(outcomes, std::vector<ReloadSendResult>(6, ReloadSendResult::Done));
    close(stopped);

    // Nothing listening: said at once, nothing left pending.
    poster.Post(dir.File("missing"));
    EXPECT_EQ(outcomes.back(), ReloadSendResult::NoReceiver);
    EXPECT_FALSE(poster.IsPending());
}

TEST(ReloadChannel, PosterGivesUpWhenTheBacklogStaysFull)
{
    TempDir dir;
    const int stopped = BindSocket(dir.File("stopped"), true);
    std::vector<ReloadSendResult> outcomes;
    ReloadPoster poster([&](ReloadSendResult r) { outcomes.push_back(r); }, 1);
    for (int i = 0; i < 6; ++i)
        poster.Post(dir.File("stopped"));
    ASSERT_TRUE(poster.IsPending());
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (poster.IsPending() && std::chrono::steady_clock::now() < deadline)
        g_main_context_iteration(nullptr, TRUE);
    ASSERT_FALSE(outcomes.empty());
    EXPECT_EQ(outcomes.back(), ReloadSendResult::TimedOut);
    close(stopped);
}

TEST(ReloadChannel, StaleSocketOrLinkIsReplacedWithoutTouchingWhatALinkNames)
{
    TempDir dir;
    const int stale = BindSocket(dir.File("stale"), false);
    close(stale);
    WriteBytes(dir.File("target"), {'k', 'e', 'e', 'p'});
    fs::create_symlink(dir.File("target"), dir.File("link"));
    fs::create_directory(dir.File("directory"));

    for (const char* name : {"stale", "link"}) {
        int reloads = 0;
        ReloadReceiver receiver([&] { ++reloads; });
        ASSERT_TRUE(receiver.Listen(dir.File(name))) << name;
        EXPECT_EQ(SendWhileServing(dir.File(name)), ReloadSendResult::Done) << name;
        EXPECT_EQ(reloads, 1) << name;
    }
    EXPECT_EQ(ReadBytes(dir.File("target")), (Bytes{'k', 'e', 'e', 'p'}));
    ReloadReceiver refused([] {});
    EXPECT_FALSE(refused.Listen(dir.File("directory")));
    EXPECT_TRUE(fs::is_directory(dir.File("directory")));
}

TEST(ReloadChannel, ClosingReceiverRemovesOnlyItsOwnSocket)
{
    TempDir dir;
    const std::string path = dir.File("channel");
    {
        ReloadReceiver receiver([] {});
        ASSERT_TRUE(receiver.Listen(path));
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));

    auto first = std::make_unique<ReloadReceiver>([] {});
    ASSERT_TRUE(first->Listen(path));
    ReloadReceiver second([] {});
    ASSERT_TRUE(second.Listen(path));  // a later run takes the name over
    first.reset();
    EXPECT_EQ(SendWhileServing(path), ReloadSendResult::Done);
}

TEST(ReloadChannel, PeerOfAnotherUserIsRefused)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_TRUE(PeerHasUid(pair[0], geteuid()));
    EXPECT_FALSE(PeerHasUid(pair[0], geteuid() + 1));
    close(pair[0]);
    close(pair[1]);

    TempDir dir;
    int reloads = 0;
    ReloadReceiver receiver([&] { ++reloads; }, geteuid() + 1);
    ASSERT_TRUE(receiver.Listen(dir.File("channel")));
    EXPECT_EQ(SendWhileServing(dir.File("channel")), ReloadSendResult::Refused);
    EXPECT_EQ(reloads, 0);
}

TEST(ReloadChannel, SocketLivesInAPrivateDirectory)
{
    TempDir dir;
    const std::string data = dir.File("data/Vellumo");

    fs::create_directory(dir.File("run"));
    chmod(dir.File("run").c_str(), 0700);
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", dir.File("run") + "/");
        EXPECT_EQ(ReloadChannelPath(data), dir.File("run") + "/CorvelVellumoUPDATE");
        EXPECT_FALSE(fs::exists(data));
    }

    // A runtime directory others may enter, a relative one or none: a 0700
    // directory in the user data directory instead, repaired if it is too open.
    chmod(dir.File("run").c_str(), 0755);
    // Named, not a temporary: the list holds only the pointer to its characters.
    const std::string run = dir.File("run");
    for (const char* runtimeDir : {run.c_str(), "relative/run", static_cast<const char*>(nullptr)}) {
        ScopedEnv runtime("XDG_RUNTIME_DIR", runtimeDir);
        EXPECT_EQ(ReloadChannelPath(data), data + "/runtime/CorvelVellumoUPDATE");
        EXPECT_EQ(Mode(data + "/runtime") & 0777, 0700u);
        chmod((data + "/runtime").c_str(), 0755);
    }

    // A link in the directory's place is not followed.
    ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    fs::remove(data + "/runtime");
    fs::create_directory(dir.File("elsewhere"));
    fs::create_directory_symlink(dir.File("elsewhere"), data + "/runtime");
    EXPECT_EQ(ReloadChannelPath(data), "");
    // Neither is a path too long for a socket address.
    EXPECT_EQ(ReloadChannelPath(dir.File(std::string(120, 'x'))), "");
}

// Without a usable runtime directory this is the first thing that makes the
// user data directory, before either program does.
TEST(ReloadChannel, DataDirectoryItMakesIsPrivate)
{
    TempDir dir;
    ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    ScopedUmask mask(022);
    EXPECT_EQ(ReloadChannelPath(dir.File("share/Vellumo")), dir.File("share/Vellumo/runtime/CorvelVellumoUPDATE"));
    EXPECT_EQ(ModeOf(dir.File("share")), 0700u);
    EXPECT_EQ(ModeOf(dir.File("share/Vellumo")), 0700u);
}
