// Start-up benchmark: time until N notes are on screen, and resident memory then, for the note program and the floor program;
// under a window manager also xpad's pads, the window manager's and X server's CPU time, and Show All after Hide All.
//   startup_bench [--runs R] [--sizes 10,100,300] [--xpad-sizes 100] [--show-all-sizes N,...]
//                 [--settle-ms MS] [--timeout-ms MS] [--vellumo PATH] [--floor PATH] [--xpad PATH]
//                 [--show-all PATH]
//   startup_bench --prepare DATA_HOME N    (only writes the notes, e.g. for a profiler run)
// Needs a display: run it through tests/with-desktop.sh (WITH_DESKTOP_NO_WM=1 for a bare X server).
// xpad (Debian's package) is the yardstick of a plain GTK note program; it is
// skipped when not installed. Show All runs at --show-all-sizes (none unless given),
// for the note program and for the floor's windows.
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "bench/bench_data.h"
#include "bench/process_cpu.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"


namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
    int runs = 5;
    std::vector<int> sizes{10, 100, 300};
    std::vector<int> xpadSizes{100};
    std::vector<int> showAllSizes;
    int settleMs = 1000;
    int timeoutMs = 120000;
    std::string vellumo = VELLUMO_PATH;
    std::string floor = FLOOR_PATH;
    std::string xpad = "/usr/bin/xpad";
    std::string showAll = SHOW_ALL_PATH;
};

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

/// Writes configs.dat and `count` notes into dataHome/Vellumo, as a user's data directory holds them.
bool PrepareNotes(const fs::path& dataHome, int count)
{
    return WriteBenchData(dataHome, count, [](int) { return 0; });
}

/// Writes `count` pads for xpad into configHome/xpad, titled and placed as the notes are.
bool PrepareXpadPads(const fs::path& configHome, int count)
{
    const fs::path dir = configHome / "xpad";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
        return false;
    for (int i = 0; i < count; ++i) {
        const BenchPoint pos = BenchNotePosition(i);
        const std::string id = std::to_string(i);
        std::ofstream info(dir / ("info-bench" + id));
        info << "width 200\nheight 150\nx " << pos.x << "\ny " << pos.y
             << "\nfollow_font 1\nfollow_color 1\nsticky 0\nhidden 0\ncontent content-bench" << id << "\n";
        // xpad titles a pad by its first line.
        std::ofstream content(dir / ("content-bench" + id));
        content << BenchNoteTitle(i) << "\nCall the garage about the brakes\nMilk, bread, eggs and coffee\n";
        if (!info || !content)
            return false;
    }
    return true;
}

double OwnCpuMs()
{
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    return (self.ru_utime.tv_sec + self.ru_stime.tv_sec) * 1e3 + (self.ru_utime.tv_usec + self.ru_stime.tv_usec) / 1e3;
}

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five;
    in >> one >> five;
    return one + " " + five;
}

/// VmRSS of a live process, in MiB; negative when it cannot be read.
double ResidentMb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return -1;
}

// Windows vanish between an event and our request about them; that is not an error here.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

/// Follows the top-level windows on the display through X events, so that
/// waiting for 300 windows costs a few requests per window, not a poll of the whole tree.
class WindowWatcher {
public:
    explicit WindowWatcher(Display* display)
        : m_display(display), m_root(DefaultRootWindow(display)),
          m_netWmName(XInternAtom(display, "_NET_WM_NAME", False))
    {
        XSetErrorHandler(IgnoreXError);
        XSelectInput(m_display, m_root, SubstructureNotifyMask);
        XSync(m_display, False);
    }

    bool HasWindowManager()
    {
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        const Atom check = XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", False);
        const bool found = XGetWindowProperty(m_display, m_root, check, 0, 1, False, XA_WINDOW, &type, &format,
                                              &items, &after, &data) == Success && items == 1;
        if (data)
            XFree(data);
        return found;
    }

    /// Handles events until `count` benchmark windows are viewable. Fails when
    /// the process ends first or the deadline passes.
    bool WaitUntilShown(int count, pid_t pid, Clock::time_point deadline)
    {
        while (true) {
            Pump(5);
            if (ReadyCount() >= count && AllReadyViewable())
                return true;
            if (waitpid(pid, nullptr, WNOHANG) != 0 || Clock::now() > deadline)
                return false;
        }
    }

    /// Handles events for a while, so they do not pile up in the server while we wait.
    void PumpFor(int ms)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < end)
            Pump(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count()));
    }

    /// After a kill: waits until the server (and window manager) dropped every benchmark window.
    bool WaitUntilGone(Clock::time_point deadline)
    {
        while (NamedCount() > 0) {
            if (Clock::now() > deadline)
                return false;
            Pump(5);
        }
        m_windows.clear();
        return true;
    }

private:
    struct Tracked {
        bool mapped = false;
        bool named = false;
        bool viewable = false;
    };

    // Waking for every event would cost the driver a few syscalls per event, and a
    // window draws dozens (property and configure changes); a short nap first lets
    // them arrive in batches, at the price of up to 2 ms of timing resolution.
    void Pump(int timeoutMs)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (XPending(m_display) == 0) {
            pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
            poll(&fd, 1, std::max(timeoutMs, 0));
        }
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            Handle(event);
        }
    }

    void Handle(const XEvent& event)
    {
        switch (event.type) {
        case CreateNotify:
            if (event.xcreatewindow.parent == m_root)
                Track(event.xcreatewindow.window);
            break;
        case MapNotify:
            if (auto it = m_windows.find(event.xmap.window); it != m_windows.end()) {
                it->second.mapped = true;
                if (!it->second.named)
                    it->second.named = HasBenchTitle(event.xmap.window);
            }
            break;
        case UnmapNotify:
            if (auto it = m_windows.find(event.xunmap.window); it != m_windows.end())
                it->second.mapped = it->second.viewable = false;
            break;
        case ReparentNotify:
            // The new parent is a window manager frame: it never carries a title, so stop asking it for one.
            if (event.xreparent.parent != m_root)
                m_windows.erase(event.xreparent.parent);
            break;
        case PropertyNotify:
            // Programs set their titles several times before mapping; MapNotify reads the final one,
            // so only a mapped window's title change needs another look.
            if (event.xproperty.atom == m_netWmName || event.xproperty.atom == XA_WM_NAME) {
                if (auto it = m_windows.find(event.xproperty.window); it != m_windows.end() && it->second.mapped)
                    it->second.named = HasBenchTitle(event.xproperty.window);
            }
            break;
        case DestroyNotify:
            m_windows.erase(event.xdestroywindow.window);
            break;
        default:
            break;
        }
    }

    // Selecting first and asking for the state second leaves no gap in which a map goes unseen.
    void Track(Window window)
    {
        XSelectInput(m_display, window, StructureNotifyMask | PropertyChangeMask);
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(m_display, window, &attributes))
            return;
        Tracked& tracked = m_windows[window];
        tracked.mapped = attributes.map_state != IsUnmapped;
        if (tracked.mapped)
            tracked.named = HasBenchTitle(window);
    }

    bool HasBenchTitle(Window window)
    {
        const std::size_t prefixLength = std::strlen(BENCH_TITLE_PREFIX);
        const long prefixWords = static_cast<long>(prefixLength + 3) / 4;
        for (Atom property : {m_netWmName, XA_WM_NAME}) {
            Atom type;
            int format;
            unsigned long items, after;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(m_display, window, property, 0, prefixWords, False, AnyPropertyType, &type,
                                   &format, &items, &after, &data) != Success || !data)
                continue;
            const bool match = format == 8 && items >= prefixLength &&
                               std::memcmp(data, BENCH_TITLE_PREFIX, prefixLength) == 0;
            XFree(data);
            if (match)
                return true;
        }
        return false;
    }

    int ReadyCount() const
    {
        return static_cast<int>(std::count_if(m_windows.begin(), m_windows.end(),
                                              [](const auto& w) { return w.second.mapped && w.second.named; }));
    }

    int NamedCount() const
    {
        return static_cast<int>(std::count_if(m_windows.begin(), m_windows.end(),
                                              [](const auto& w) { return w.second.named; }));
    }

    // A mapped client is visible only once its window manager frame is mapped too.
    bool AllReadyViewable()
    {
        for (auto& [window, tracked] : m_windows) {
            if (!tracked.mapped || !tracked.named || tracked.viewable)
                continue;
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(m_display, window, &attributes) || attributes.map_state != IsViewable)
                return false;
            tracked.viewable = true;
        }
        return true;
    }

    Display* m_display;
    Window m_root;
    Atom m_netWmName;
    std::unordered_map<Window, Tracked> m_windows;
};

struct Sample {
    double ms = 0;           ///< from the spawn until every window is viewable
    double cpuMs = 0;        ///< the program's CPU time over the same span
    double rssMb = 0;        ///< resident memory after the settle time
    double wmCpuMs = 0;      ///< the window manager's CPU time over the same span
    double xCpuMs = 0;       ///< the X server's CPU time over the same span
    double driverCpuMs = 0;  ///< our own CPU time while waiting for the windows
};

enum class Kind {
    Vellumo,  ///< reads its notes from the data directory
    Floor,    ///< gets N on its command line
    Xpad,     ///< reads its pads from the configuration directory
};

struct Program {
    const char* label;
    std::string path;
    Kind kind;
};

/// One start: spawn, wait for the windows, settle, read the memory, kill.
std::optional<Sample> RunOnce(WindowWatcher& watcher, const Program& program, int count, const fs::path& dataHome,
                              const fs::path& scratch, const Options& options)
{
    // A fresh runtime directory per start, as after a new login: a killed
    // program leaves its single-instance lock and sockets behind there.
    const fs::path runtimeDir = scratch / "run";
    const fs::path logPath = scratch / "program.log";
    std::error_code ec;
    fs::remove_all(runtimeDir, ec);
    fs::create_directories(runtimeDir, ec);
    fs::permissions(runtimeDir, fs::perms::owner_all, ec);

    process::ChildEnvironment env;
    env.Set("XDG_DATA_HOME", dataHome.string()).Set("XDG_RUNTIME_DIR", runtimeDir.string());
    if (program.kind == Kind::Xpad)
        env.Set("XDG_CONFIG_HOME", (dataHome / "config").string());

    std::vector<std::string> argv{program.path};
    if (program.kind == Kind::Floor)
        argv.push_back(std::to_string(count));

    const pid_t wm = DesktopPid("WITH_DESKTOP_WM_PID");
    const pid_t server = DesktopPid("WITH_DESKTOP_XVFB_PID");
    const double wmStart = wm ? ProcessCpuMs(wm) : 0;
    const double serverStart = server ? ProcessCpuMs(server) : 0;
    const Clock::time_point start = Clock::now();
    const pid_t pid = process::SpawnLogged(argv, env, logPath.string());
    if (pid < 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", argv[0].c_str(), std::strerror(errno));
        return std::nullopt;
    }

    const double driverStart = OwnCpuMs();
    const bool shown = watcher.WaitUntilShown(count, pid, start + std::chrono::milliseconds(options.timeoutMs));
    Sample sample;
    sample.ms = MsSince(start);
    sample.cpuMs = ProcessCpuMs(pid);
    sample.wmCpuMs = wm ? ProcessCpuMs(wm) - wmStart : 0;
    sample.xCpuMs = server ? ProcessCpuMs(server) - serverStart : 0;
    sample.driverCpuMs = OwnCpuMs() - driverStart;
    if (shown) {
        watcher.PumpFor(options.settleMs);
        sample.rssMb = ResidentMb(pid);
    }
    // SIGKILL, not SIGTERM: the note program saves every note on SIGTERM, which is no part of start-up.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    if (!watcher.WaitUntilGone(Clock::now() + std::chrono::seconds(30)))
        std::fprintf(stderr, "warning: windows of %s did not go away\n", program.label);
    // Let the window manager finish unmanaging before the next start.
    watcher.PumpFor(200);

    if (!shown) {
        std::fprintf(stderr, "%s with %d notes: not all windows shown after %.0f ms; its output:\n", program.label,
                     count, sample.ms);
        std::ifstream log(logPath);
        std::fprintf(stderr, "%s\n", std::string(std::istreambuf_iterator<char>(log), {}).c_str());
        return std::nullopt;
    }
    return sample;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<int> ParseSizes(const std::string& text)
{
    std::vector<int> sizes;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        sizes.push_back(std::atoi(item.c_str()));
    return sizes;
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return false;
        const char* value = argv[++i];
        if (arg == "--runs")
            options.runs = std::atoi(value);
        else if (arg == "--sizes")
            options.sizes = ParseSizes(value);
        else if (arg == "--xpad-sizes")
            options.xpadSizes = ParseSizes(value);
        else if (arg == "--show-all-sizes")
            options.showAllSizes = ParseSizes(value);
        else if (arg == "--settle-ms")
            options.settleMs = std::atoi(value);
        else if (arg == "--timeout-ms")
            options.timeoutMs = std::atoi(value);
        else if (arg == "--vellumo")
            options.vellumo = value;
        else if (arg == "--floor")
            options.floor = value;
        else if (arg == "--xpad")
            options.xpad = value;
        else if (arg == "--show-all")
            options.showAll = value;
        else
            return false;
    }
    const auto positive = [](const std::vector<int>& sizes) {
        return std::all_of(sizes.begin(), sizes.end(), [](int n) { return n > 0; });
    };
    return options.runs > 0 && !options.sizes.empty() && positive(options.sizes) && positive(options.xpadSizes) &&
           positive(options.showAllSizes);
}

bool Contains(const std::vector<int>& sizes, int n)
{
    return std::find(sizes.begin(), sizes.end(), n) != sizes.end();
}

/// Medians of the timed samples, field by field.
Sample MedianSample(const std::vector<Sample>& samples)
{
    std::vector<double> ms, cpu, rss, wm, x;
    for (const Sample& s : samples) {
        ms.push_back(s.ms);
        cpu.push_back(s.cpuMs);
        rss.push_back(s.rssMb);
        wm.push_back(s.wmCpuMs);
        x.push_back(s.xCpuMs);
    }
    return {Median(ms), Median(cpu), Median(rss), Median(wm), Median(x), 0};
}

/// Runs the Show All benchmark for `count` notes, of the note program or of
/// the floor's windows; its medians, or nothing when it fails.
std::optional<Sample> RunShowAll(const Options& options, int count, bool floor)
{
    const std::string command = options.showAll + " --notes " + std::to_string(count) + " --cycles " +
                                std::to_string(options.runs) + (floor ? " --floor" : "");
    FILE* out = popen(command.c_str(), "r");
    if (!out)
        return std::nullopt;
    const std::string format = std::string(floor ? "floor-show-all" : "show-all") + " %d %lf %lf %lf %lf";
    char line[256];
    std::optional<Sample> result;
    while (std::fgets(line, sizeof line, out)) {
        int n = 0;
        Sample s;
        if (std::sscanf(line, format.c_str(), &n, &s.ms, &s.cpuMs, &s.wmCpuMs, &s.xCpuMs) == 5 && n == count)
            result = s;
    }
    if (pclose(out) != 0)
        return std::nullopt;
    return result;
}

/// How far a time per note is from the base row's, 1.00 being linear.
double LinearRatio(double ms, int count, double baseMs, int baseCount)
{
    return (ms / count) / (baseMs / baseCount);
}

int RunBenchmark(const Options& options)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display; run this through tests/with-desktop.sh\n");
        return 1;
    }
    WindowWatcher watcher(display);
    const TempDir scratchDir;
    const fs::path scratch = scratchDir.Path();

    enum { VELLUMO, FLOOR, XPAD, PROGRAMS };
    const Program programs[PROGRAMS] = {{"vellumo", options.vellumo, Kind::Vellumo},
                                        {"floor", options.floor, Kind::Floor},
                                        {"xpad", options.xpad, Kind::Xpad}};
    const bool haveXpad = access(options.xpad.c_str(), X_OK) == 0;
    const bool haveWm = watcher.HasWindowManager();
    std::printf("window manager: %s; median of %d runs after one warm-up start each; settle %d ms; load average %s\n",
                haveWm ? "yes" : "no", options.runs, options.settleMs, LoadAverage().c_str());
    if (!haveXpad && !options.xpadSizes.empty())
        std::printf("xpad not found at %s: its column is skipped (apt-get install xpad)\n", options.xpad.c_str());
    std::fflush(stdout);

    struct Row {
        int count;
        Sample median[PROGRAMS];
        bool ran[PROGRAMS];
    };
    std::vector<Row> rows;
    double waitedMs = 0, driverMs = 0;
    for (int count : options.sizes) {
        const fs::path dataHome = scratch / ("data-" + std::to_string(count));
        const bool withXpad = haveXpad && Contains(options.xpadSizes, count);
        if (!PrepareNotes(dataHome, count) || (withXpad && !PrepareXpadPads(dataHome / "config", count))) {
            std::fprintf(stderr, "cannot write the notes under %s\n", dataHome.c_str());
            return 1;
        }
        Row row{count, {}, {true, true, withXpad}};
        std::vector<Sample> samples[PROGRAMS];
        // Alternating the programs spreads any drift of the machine over all of them.
        for (int run = 0; run <= options.runs; ++run) {
            for (int p = 0; p < PROGRAMS; ++p) {
                if (!row.ran[p])
                    continue;
                const std::optional<Sample> sample =
                    RunOnce(watcher, programs[p], count, dataHome, scratch, options);
                if (!sample)
                    return 1;
                std::fprintf(stderr, "%-7s N=%-4d %-7s %8.1f ms %8.1f CPU ms %7.1f MB %8.1f WM CPU ms %8.1f X CPU ms\n",
                             programs[p].label, count, run == 0 ? "warm-up" : ("run " + std::to_string(run)).c_str(),
                             sample->ms, sample->cpuMs, sample->rssMb, sample->wmCpuMs, sample->xCpuMs);
                waitedMs += sample->ms;
                driverMs += sample->driverCpuMs;
                if (run > 0)
                    samples[p].push_back(*sample);
            }
        }
        for (int p = 0; p < PROGRAMS; ++p) {
            if (row.ran[p])
                row.median[p] = MedianSample(samples[p]);
        }
        rows.push_back(row);
    }

    struct ShowAllRow {
        int count;
        Sample vellumo, floor;
    };
    std::vector<ShowAllRow> showAll;
    for (int count : options.showAllSizes) {
        // The floor's windows, hidden and shown in one loop each, show what
        // the window manager and the X server make of that many windows.
        const std::optional<Sample> sample = RunShowAll(options, count, false);
        const std::optional<Sample> floorSample = RunShowAll(options, count, true);
        if (!sample || !floorSample) {
            std::fprintf(stderr, "Show All with %d notes failed\n", count);
            return 1;
        }
        showAll.push_back({count, *sample, *floorSample});
    }

    const Row& base = rows.front();
    std::printf("\n%5s | %-26s | %-26s | %-17s | %s\n", "", "until all shown, ms", "program CPU until shown, ms",
                "resident MB", ("MB per note beyond N=" + std::to_string(base.count)).c_str());
    std::printf("%5s | %8s %8s %8s | %8s %8s %8s | %8s %8s | %8s %8s\n", "N", "vellumo", "floor", "ratio", "vellumo",
                "floor", "ratio", "vellumo", "floor", "vellumo", "floor");
    for (const Row& row : rows) {
        const Sample& v = row.median[VELLUMO];
        const Sample& f = row.median[FLOOR];
        std::printf("%5d | %8.0f %8.0f %8.2f | %8.0f %8.0f %8.2f | %8.1f %8.1f |", row.count, v.ms, f.ms, v.ms / f.ms,
                    v.cpuMs, f.cpuMs, v.cpuMs / f.cpuMs, v.rssMb, f.rssMb);
        if (row.count > base.count) {
            const double extra = row.count - base.count;
            std::printf(" %8.3f %8.3f\n", (v.rssMb - base.median[VELLUMO].rssMb) / extra,
                        (f.rssMb - base.median[FLOOR].rssMb) / extra);
        } else {
            std::printf(" %8s %8s\n", "-", "-");
        }
    }

    // Growth is judged per note against the 100-note row when there is one.
    const auto linearBase = std::find_if(rows.begin(), rows.end(), [](const Row& r) { return r.count == 100; });
    const Row& lin = linearBase != rows.end() ? *linearBase : base;
    std::printf("\nvellumo against linear growth from N=%d, the window manager's and X server's CPU, and xpad\n",
                lin.count);
    std::printf("%5s | %8s %8s | %8s %8s | %8s %8s %8s | %8s %8s\n", "N", "ms", "x linear", "WM CPU", "X CPU", "xpad ms",
                "vel/xpad", "xpad CPU", "xpad WM", "xpad X");
    for (const Row& row : rows) {
        const Sample& v = row.median[VELLUMO];
        std::printf("%5d | %8.0f %8.2f | %8.0f %8.0f |", row.count, v.ms,
                    LinearRatio(v.ms, row.count, lin.median[VELLUMO].ms, lin.count), v.wmCpuMs, v.xCpuMs);
        if (row.ran[XPAD]) {
            const Sample& x = row.median[XPAD];
            std::printf(" %8.0f %8.2f %8.0f | %8.0f %8.0f\n", x.ms, v.ms / x.ms, x.cpuMs, x.wmCpuMs, x.xCpuMs);
        } else {
            std::printf(" %8s %8s %8s | %8s %8s\n", "-", "-", "-", "-", "-");
        }
    }

    if (!showAll.empty()) {
        const auto showBase = std::find_if(showAll.begin(), showAll.end(), [](const auto& r) { return r.count == 100; });
        const ShowAllRow& sb = showBase != showAll.end() ? *showBase : showAll.front();
        std::printf("\nShow All after Hide All, in-process, against linear growth from N=%d, and the floor's windows\n",
                    sb.count);
        std::printf("%5s | %8s %8s | %8s %8s %8s | %8s %8s %8s | %8s %8s %8s\n", "N", "ms", "x linear", "CPU", "WM CPU",
                    "X CPU", "floor ms", "x linear", "vel/floor", "floor CPU", "floor WM", "floor X");
        for (const ShowAllRow& r : showAll) {
            const Sample& v = r.vellumo;
            const Sample& f = r.floor;
            std::printf("%5d | %8.0f %8.2f | %8.0f %8.0f %8.0f | %8.0f %8.2f %8.2f | %8.0f %8.0f %8.0f\n", r.count, v.ms,
                        LinearRatio(v.ms, r.count, sb.vellumo.ms, sb.count), v.cpuMs, v.wmCpuMs, v.xCpuMs, f.ms,
                        LinearRatio(f.ms, r.count, sb.floor.ms, sb.count), v.ms / f.ms, f.cpuMs, f.wmCpuMs, f.xCpuMs);
        }
    }
    // The driver shares the machine with what it measures; its own cost should stay small.
    std::printf("driver CPU while waiting for windows: %.1f%% of the waited time; load average now %s\n",
                100 * driverMs / waitedMs, LoadAverage().c_str());
    XCloseDisplay(display);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--prepare") == 0) {
        const int count = std::atoi(argv[3]);
        return count >= 0 && PrepareNotes(argv[2], count) ? 0 : 1;
    }
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [--runs R] [--sizes N,N,...] [--xpad-sizes N,...] [--show-all-sizes N,...]\n"
                     "          [--settle-ms MS] [--timeout-ms MS] [--vellumo PATH] [--floor PATH]\n"
                     "          [--xpad PATH] [--show-all PATH]\n"
                     "       %s --prepare DATA_HOME N\n",
                     argv[0], argv[0]);
        return 2;
    }
    return RunBenchmark(options);
}
