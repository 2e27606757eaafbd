// Idle benchmark: CPU time and wake-ups of a running note program with pending alarms, per thread, over a quiet minute.
//   idle_alarm_bench [--notes 100] [--alarms 10] [--seconds 60] [--vellumo PATH]
// Measures three times: with the focus where the window manager left it, after a
// click into a note's text, and with the focus taken by a window of the driver's own. Needs a desktop with
// a window manager; run it through tests/with-desktop.sh.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_data.h"
#include "common/alarm_math.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"


namespace fs = std::filesystem;

namespace {

// Command-line settings, each one replaced by its flag's value in main; the program to start
// defaults to VELLUMO_PATH.
struct Options {
    int notes = 100;
    int alarms = 10;
    int seconds = 60;
    std::string vellumo = VELLUMO_PATH;
};

/// Writes the settings and the notes; the first `alarms` notes get alarms an hour
/// and more ahead, a quarter hour apart, so they are pending but none rings.
bool PrepareNotes(const fs::path& dataHome, const Options& options)
{
    // The next 900-second slot boundary after now, plus an hour: if that boundary is at T, the
    // alarms fall at T+3600, T+4500, T+5400 and so on.
    const std::int64_t firstAlarm = NextSlotBoundary(std::time(nullptr), 900) + 3600;
    return WriteBenchData(dataHome, options.notes, [&](int i) {
        // Notes at index `alarms` and up get 0, meaning no alarm; if `alarms` exceeds `notes`,
        // every note gets one.
        return i < options.alarms ? ToAlarmTime(firstAlarm + 900 * i) : 0;
    });
}

// Starts the program with its data and runtime directories pointed into the driver's temporary
// tree, output to `log`; main treats a negative result as a failure to start.
pid_t Spawn(const std::string& program, const fs::path& dataHome, const fs::path& runtimeDir, const fs::path& log)
{
    process::ChildEnvironment env;
    env.Set("XDG_DATA_HOME", dataHome.string()).Set("XDG_RUNTIME_DIR", runtimeDir.string());
    return process::SpawnLogged({program}, env, log.string());
}

// Replaces Xlib's default handler, which exits the process, so a property read on a window that
// closed after it was listed is ignored.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// Reads the window manager's _NET_CLIENT_LIST from the root window; the result is empty when no
// manager sets it or the read fails.
std::vector<Window> ClientWindows(Display* display)
{
    const Atom list = XInternAtom(display, "_NET_CLIENT_LIST", False);
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<Window> windows;
    if (XGetWindowProperty(display, DefaultRootWindow(display), list, 0, 65536, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success && data) {
        const auto* ids = reinterpret_cast<const Window*>(data);
        windows.assign(ids, ids + count);
    }
    if (data)
        XFree(data);
    return windows;
}

// Counts managed windows whose _NET_WM_NAME starts with BENCH_TITLE_PREFIX; main polls this until
// every note has appeared.
int CountBenchWindows(Display* display)
{
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    int found = 0;
    for (Window window : ClientWindows(display)) {
        Atom type;
        int format;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, netName, 0, 256, False, utf8, &type, &format, &count, &after,
                               &data) == Success && data) {
            if (std::strncmp(reinterpret_cast<const char*>(data), BENCH_TITLE_PREFIX,
                             std::strlen(BENCH_TITLE_PREFIX)) == 0)
                ++found;
        }
        if (data)
            XFree(data);
    }
    return found;
}

struct ThreadSample {
    std::string name;
    // The first schedstat field, nanoseconds on a CPU, converted to milliseconds.
    double cpuMs = 0;
    long runs = 0;       // times put on a CPU (schedstat): every wake-up is one
    long voluntary = 0;  // times it went to sleep by itself
};

// One sample per thread listed under /proc/PID/task. If the process is gone, the iterator reports
// it through `ec` and the map is empty.
std::map<int, ThreadSample> SampleThreads(pid_t pid)
{
    std::map<int, ThreadSample> threads;
    std::error_code ec;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        ThreadSample sample;
        std::ifstream(task.path() / "comm") >> sample.name;
        double ns = 0, waitNs = 0;
        std::ifstream schedstat(task.path() / "schedstat");
        schedstat >> ns >> waitNs >> sample.runs;
        sample.cpuMs = ns / 1e6;
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                sample.voluntary = std::strtol(line.c_str() + 24, nullptr, 10);
        }
        // Keyed by thread id, taken from the task directory's name.
        threads[std::stoi(task.path().filename().string())] = sample;
    }
    return threads;
}

/// Quarter-hour boundaries in (from, to]: the scheduler's own wake-ups.
int BoundariesBetween(std::time_t from, std::time_t to)
{
    // Each call returns the next boundary after `b`: from 10:07 to 10:38 this counts 10:15 and
    // 10:30, giving 2.
    int count = 0;
    for (std::int64_t b = NextSlotBoundary(from, 900); b <= to; b = NextSlotBoundary(b, 900))
        ++count;
    return count;
}

// The title of the window named by _NET_ACTIVE_WINDOW, or "(none)" when that is unset, is 0, or
// has no name.
std::string ActiveWindowName(Display* display)
{
    const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string name = "(none)";
    if (XGetWindowProperty(display, DefaultRootWindow(display), active, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success && data && count == 1) {
        const Window window = *reinterpret_cast<const Window*>(data);
        char* title = nullptr;
        if (window && XFetchName(display, window, &title) && title) {
            name = title;
            XFree(title);
        }
    }
    if (data)
        XFree(data);
    return name;
}

// Prints each thread's CPU time, wake-ups and voluntary sleeps over a sleep of `seconds`, then
// their totals. The printed boundary count shows how many wake-ups the alarm scheduler itself
// accounts for in that window.
void Measure(const char* title, Display* display, pid_t pid, int seconds)
{
    std::printf("\n%s (active window: %s)", title, ActiveWindowName(display).c_str());
    std::fflush(stdout);
    const std::map<int, ThreadSample> before = SampleThreads(pid);
    const std::time_t start = std::time(nullptr);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const std::map<int, ThreadSample> after = SampleThreads(pid);
    const std::time_t end = std::time(nullptr);

    std::printf(", %d s, quarter-hour boundaries in the window: %d\n", seconds,
                BoundariesBetween(start, end));
    std::printf("  %-16s %10s %10s %10s\n", "thread", "cpu ms", "wake-ups", "sleeps");
    double cpu = 0;
    long runs = 0, sleeps = 0;
    for (const auto& [tid, now] : after) {
        const auto was = before.find(tid);
        // A thread started during the window is measured from zero; one that exited before the
        // second sample is absent from `after` and is not printed.
        const ThreadSample zero;
        const ThreadSample& old = was == before.end() ? zero : was->second;
        const double c = now.cpuMs - old.cpuMs;
        const long r = now.runs - old.runs;
        const long v = now.voluntary - old.voluntary;
        std::printf("  %-16s %10.2f %10ld %10ld\n", (now.name + "/" + std::to_string(tid)).c_str(), c, r, v);
        cpu += c;
        runs += r;
        sleeps += v;
    }
    std::printf("  %-16s %10.2f %10ld %10ld\n", "total", cpu, runs, sleeps);
}

/// Clicks into the text of the note at the top left, as a user would before typing.
void ClickIntoNote(Display* display)
{
    const BenchPoint pos = BenchNotePosition(0);
    // Screen -1 means the pointer's current screen; the offset from the note's top-left corner
    // aims at its text.
    XTestFakeMotionEvent(display, -1, pos.x + 100, pos.y + 80, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

/// Maps a small window of the driver's own and gives it the focus, so no note has it.
Window TakeFocus(Display* display)
{
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 1400, 900, 100, 50, 0, 0, 0);
    XStoreName(display, window, "idle bench focus");
    XMapRaised(display, window);
    XSync(display, False);
    // Gives the window manager time to map the window: focusing an unmapped window is an X error.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    return window;
}

int Usage(const char* self)
{
    std::fprintf(stderr, "usage: %s [--notes N] [--alarms N] [--seconds S] [--vellumo PATH]\n", self);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    // Every flag takes a value, so a flag with no value after it, or an unknown flag, prints the
    // usage. A non-numeric value reads as 0.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return Usage(argv[0]);
        if (arg == "--notes")
            options.notes = std::atoi(argv[++i]);
        else if (arg == "--alarms")
            options.alarms = std::atoi(argv[++i]);
        else if (arg == "--seconds")
            options.seconds = std::atoi(argv[++i]);
        else if (arg == "--vellumo")
            options.vellumo = argv[++i];
        else
            return Usage(argv[0]);
    }

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no display: run through tests/with-desktop.sh\n");
        return 2;
    }
    // Installed before any property is read, since client windows can vanish between calls.
    XSetErrorHandler(IgnoreXError);

    const TempDir tmp;
    const fs::path root = tmp.Path();
    const fs::path dataHome = root / "data";
    const fs::path runtimeDir = root / "run";
    fs::create_directories(runtimeDir);
    // The runtime directory is kept owner-only, as the XDG base directory rules require of
    // XDG_RUNTIME_DIR.
    fs::permissions(runtimeDir, fs::perms::owner_all);
    if (!PrepareNotes(dataHome, options)) {
        std::fprintf(stderr, "cannot write the notes under %s\n", dataHome.c_str());
        return 1;
    }

    const pid_t pid = Spawn(options.vellumo, dataHome, runtimeDir, root / "vellumo.log");
    if (pid < 0) {
        std::fprintf(stderr, "cannot start %s\n", options.vellumo.c_str());
        return 1;
    }
    // Polls every 200 ms for up to two minutes. waitpid returning non-zero means the child exited
    // or cannot be waited for, either of which ends the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (CountBenchWindows(display) < options.notes) {
        if (waitpid(pid, nullptr, WNOHANG) != 0 || std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "the notes did not appear (log: %s, kept with VELLUMO_KEEP_TMP=1)\n",
                         (root / "vellumo.log").c_str());
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // Let start-up work (layout, idle handlers, the first saves) die down.
    std::this_thread::sleep_for(std::chrono::seconds(5));

    std::printf("%d notes, %d with pending alarms (the first an hour ahead)\n", options.notes, options.alarms);
    // Three quiet windows in turn: as started, after a click gives a note's text the focus, and
    // after the driver's own window takes it. Each later one depends on the input sent before it.
    Measure("Focus where the window manager left it", display, pid, options.seconds);
    ClickIntoNote(display);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Measure("Clicked into a note's text", display, pid, options.seconds);
    const Window focus = TakeFocus(display);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Measure("Focus in another program's window", display, pid, options.seconds);

    // Asks for a normal exit, polling every 100 ms, and kills the program only if it is still
    // running after 10 s.
    kill(pid, SIGTERM);
    for (int waited = 0; waitpid(pid, nullptr, WNOHANG) == 0; waited += 100) {
        if (waited >= 10000) {
            std::fprintf(stderr, "the note program ignored SIGTERM for 10 s; killed\n");
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The focus window lasts until the program has ended, so the last measurement ran with the
    // focus away from the notes.
    XDestroyWindow(display, focus);
    XCloseDisplay(display);
    return 0;
}
