// Show All benchmark: time from Show All after Hide All until every note is on screen again, in-process.
//   show_all_bench --notes N [--cycles C] [--floor] [--perf-control CTL_FIFO,ACK_FIFO]
// Loads the notes as the note program does at start, waits until they are all
// shown, then runs one warm-up and C timed Hide All / Show All cycles. Prints
// one line per timed cycle on stderr and the medians on stdout:
//   show-all N WALL_MS CPU_MS WM_CPU_MS X_CPU_MS
// The clock runs while the program's own event loop runs, as in the program,
// and stops at the last note's map notification.
// --floor: the same cycles with the floor program's windows (bench/floor_note.h),
// hidden and shown in one loop each; the medians line starts "floor-show-all".
// Needs a desktop: run it through tests/with-desktop.sh (startup_bench runs it).
// With --perf-control, a `perf record -D -1 --control fifo:CTL_FIFO,ACK_FIFO`
// started around it records only the timed Show All cycles.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/utils.h>

#include "bench/floor_note.h"
#include "bench/in_process_notes.h"
#include "bench/process_cpu.h"
#include "vellumo/core/note_frame.h"
#include "vellumo/note/note_widget.h"

using Clock = std::chrono::steady_clock;

namespace {

int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

void PumpOnce()
{
    wxTheApp->Yield(true);
    wxTheApp->ProcessIdle();
    wxMilliSleep(1);
}

/// Runs the program's event handling until every note window is in the wanted
/// map state, as another client of the X server sees it; false after the deadline.
bool PumpUntil(Display* display, const std::vector<Window>& windows, bool viewable, Clock::time_point deadline)
{
    std::size_t done = 0;  // the windows before this one have been seen in the wanted state
    while (true) {
        PumpOnce();
        for (; done < windows.size(); ++done) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display, windows[done], &attributes))
                break;
            if (attributes.map_state != (viewable ? IsViewable : IsUnmapped))
                break;
        }
        if (done == windows.size())
            return true;
        if (Clock::now() > deadline)
            return false;
    }
}

/// The note windows' map state as another client of the X server sees it,
/// kept from the map and unmap notifications the benchmark's own connection
/// receives: no request per window while the clock runs.
class MapWatch {
public:
    MapWatch(Display* display, const std::vector<Window>& windows) : m_display(display)
    {
        for (const Window window : windows)
            XSelectInput(display, window, StructureNotifyMask);
        // News older than the states read below would only mislead.
        XSync(display, True);
        for (const Window window : windows) {
            XWindowAttributes attributes;
            const bool mapped = XGetWindowAttributes(display, window, &attributes) && attributes.map_state != IsUnmapped;
            m_mapped[window] = mapped;
            m_mappedCount += mapped;
        }
    }

    /// Runs the program's event loop, as the program runs it, until every
    /// window is mapped (or unmapped); false after the deadline.
    bool RunUntil(bool mapped, Clock::time_point deadline)
    {
        m_wanted = mapped ? m_mapped.size() : 0;
        if (Drain())
            return true;
        wxGUIEventLoop loop;
        m_loop = &loop;
        GIOChannel* channel = g_io_channel_unix_new(ConnectionNumber(m_display));
        const guint watch = g_io_add_watch(channel, G_IO_IN, OnReadable, this);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const guint timeout = g_timeout_add(static_cast<guint>(std::max<long long>(left, 1)), OnDeadline, this);
        loop.Run();
        g_source_remove(watch);
        g_source_remove(timeout);
        g_io_channel_unref(channel);
        m_loop = nullptr;
        return m_mappedCount == m_wanted;
    }

private:
    /// Takes in the notifications that have arrived; true once the wanted state is reached.
    bool Drain()
    {
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type != MapNotify && event.type != UnmapNotify)
                continue;
            const auto it = m_mapped.find(event.xany.window);
            if (it == m_mapped.end() || it->second == (event.type == MapNotify))
                continue;
            it->second = !it->second;
            m_mappedCount += it->second ? 1 : -1;
        }
        return m_mappedCount == m_wanted;
    }

    static gboolean OnReadable(GIOChannel*, GIOCondition, gpointer data)
    {
        auto* self = static_cast<MapWatch*>(data);
        if (self->Drain() && self->m_loop)
            self->m_loop->Exit();
        return G_SOURCE_CONTINUE;
    }

    static gboolean OnDeadline(gpointer data)
    {
        auto* self = static_cast<MapWatch*>(data);
        if (self->m_loop)
            self->m_loop->Exit();
        return G_SOURCE_CONTINUE;
    }

    Display* m_display;
    std::unordered_map<Window, bool> m_mapped;
    std::size_t m_mappedCount = 0;
    std::size_t m_wanted = 0;
    wxGUIEventLoop* m_loop = nullptr;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

/// This thread's CPU time in microseconds, finer than the process's clock ticks.
double ThreadCpuUs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

struct Cycle {
    double wallMs, cpuMs, wmCpuMs, xCpuMs;
};

/// Switches a perf recording on and off through its control FIFOs; does nothing without them.
class PerfControl {
public:
    explicit PerfControl(const std::string& fifos)
    {
        const std::size_t comma = fifos.find(',');
        if (comma == std::string::npos)
            return;
        m_ctl = open(fifos.substr(0, comma).c_str(), O_WRONLY);
        m_ack = open(fifos.substr(comma + 1).c_str(), O_RDONLY);
    }
    ~PerfControl()
    {
        for (int fd : {m_ctl, m_ack})
            if (fd >= 0)
                close(fd);
    }
    void Enable() { Send("enable\n"); }
    void Disable() { Send("disable\n"); }

private:
    // perf answers each command on the acknowledgement FIFO once it is carried out.
    void Send(const char* command)
    {
        if (m_ctl < 0 || m_ack < 0)
            return;
        if (write(m_ctl, command, std::strlen(command)) < 0)
            return;
        char ack[8];
        (void)!read(m_ack, ack, sizeof ack);
    }

    int m_ctl = -1;
    int m_ack = -1;
};

} // namespace

int main(int argc, char** argv)
{
    int notes = 0;
    int cycles = 3;
    std::string perfFifos;
    bool floor = false;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--floor"))
            floor = true;
        else if (hasValue && !std::strcmp(argv[i], "--notes"))
            notes = std::atoi(argv[++i]);
        else if (hasValue && !std::strcmp(argv[i], "--cycles"))
            cycles = std::atoi(argv[++i]);
        else if (hasValue && !std::strcmp(argv[i], "--perf-control"))
            perfFifos = argv[++i];
    }
    if (notes <= 0 || cycles <= 0) {
        std::fprintf(stderr, "usage: %s --notes N [--cycles C] [--floor] [--perf-control CTL_FIFO,ACK_FIFO]\n",
                     argv[0]);
        return 2;
    }

    const UserDataHome home;
    Display* display = StartWithNotes(home, notes, argv) ? XOpenDisplay(nullptr) : nullptr;
    if (!display)
        return 2;
    XSetErrorHandler(IgnoreXError);
    const pid_t wm = DesktopPid("WITH_DESKTOP_WM_PID");
    const pid_t server = DesktopPid("WITH_DESKTOP_XVFB_PID");
    int result = 0;
    PerfControl perf(perfFifos);
    {
        wxEventLoop loop;
        wxEventLoopActivator activate(&loop);
        NoteFrame* frame = nullptr;
        wxFrame* floorOwner = nullptr;
        std::vector<wxWindow*> tops;
        const auto limit = std::chrono::seconds(120);
        if (floor) {
            // Like the note program: one hidden frame owns every note window.
            floorOwner = new wxFrame(nullptr, wxID_ANY, "Floor owner", wxPoint(0, 0), wxSize(200, 200),
                                     wxBORDER_NONE | wxFRAME_NO_TASKBAR);
            for (int i = 0; i < notes; ++i) {
                tops.push_back(MakeFloorNote(floorOwner, i));
                tops.back()->Show();
            }
        } else {
            frame = new NoteFrame(nullptr, 10000, "Corvel Vellumo", wxPoint(0, 0), wxSize(200, 200),
                                  wxBORDER_NONE | wxFRAME_NO_TASKBAR);
            tops.assign(frame->m_notes.begin(), frame->m_notes.end());
        }
        const auto showAll = [&](bool show) {
            if (frame) {
                frame->HideAllNotes(!show);
            } else {
                for (wxWindow* top : tops)
                    top->Show(show);
            }
        };
        // The windows exist once the notes are realized, which showing does from the loop.
        const auto realized = [&] {
            return std::all_of(tops.begin(), tops.end(),
                               [](wxWindow* top) { return gtk_widget_get_window(top->GetHandle()) != nullptr; });
        };
        for (const auto deadline = Clock::now() + limit; !realized() && Clock::now() < deadline;)
            PumpOnce();
        std::vector<Window> windows;
        for (wxWindow* top : tops) {
            if (GdkWindow* window = gtk_widget_get_window(top->GetHandle()))
                windows.push_back(GDK_WINDOW_XID(window));
        }
        std::vector<Cycle> timed;
        if (static_cast<int>(windows.size()) != notes || !PumpUntil(display, windows, true, Clock::now() + limit)) {
            std::fprintf(stderr, "show_all_bench: only %zu of %d notes came up\n", windows.size(), notes);
            result = 1;
        }
        for (int cycle = 0; result == 0 && cycle <= cycles; ++cycle) {
            showAll(false);
            if (!PumpUntil(display, windows, false, Clock::now() + limit)) {
                std::fprintf(stderr, "show_all_bench: Hide All left notes on screen\n");
                result = 1;
                break;
            }
            // Let the window manager finish unmanaging before the clock starts.
            for (const auto settle = Clock::now() + std::chrono::milliseconds(300); Clock::now() < settle;)
                PumpOnce();

            const double cpu0 = ProcessCpuMs(getpid());
            const double wm0 = wm ? ProcessCpuMs(wm) : 0;
            const double x0 = server ? ProcessCpuMs(server) : 0;
            if (cycle > 0)
                perf.Enable();
            MapWatch watch(display, windows);
            const Clock::time_point start = Clock::now();
            showAll(true);
            bool shown = watch.RunUntil(true, start + limit);
            if (cycle > 0)
                perf.Disable();
            const Cycle sample{std::chrono::duration<double, std::milli>(Clock::now() - start).count(),
                               ProcessCpuMs(getpid()) - cpu0, wm ? ProcessCpuMs(wm) - wm0 : 0,
                               server ? ProcessCpuMs(server) - x0 : 0};
            // Mapped is not yet on screen: the window manager maps its frame
            // around each window next; checked with the clock stopped.
            shown = shown && PumpUntil(display, windows, true, Clock::now() + limit);
            if (!shown) {
                std::fprintf(stderr, "show_all_bench: Show All left notes hidden after %.0f ms\n", sample.wallMs);
                result = 1;
                break;
            }
            // A note builds its editor when it is first activated: a cycle in
            // which the window manager handed the focus from note to note shows
            // here as a jump.
            const long editors =
                !frame ? 0 : std::count_if(frame->m_notes.begin(), frame->m_notes.end(),
                                           [](const NoteWidget* note) { return note->HasBodyControl(); });
            std::fprintf(stderr,
                         "show-all N=%-4d %-7s %8.1f ms %8.1f CPU ms %8.1f WM CPU ms %8.1f X CPU ms %5ld editors\n",
                         notes, cycle == 0 ? "warm-up" : ("cycle " + std::to_string(cycle)).c_str(), sample.wallMs,
                         sample.cpuMs, sample.wmCpuMs, sample.xCpuMs, static_cast<long>(editors));
            if (cycle > 0)
                timed.push_back(sample);
        }
        if (result == 0) {
            std::vector<double> wall, cpu, wmCpu, xCpu;
            for (const Cycle& c : timed) {
                wall.push_back(c.wallMs);
                cpu.push_back(c.cpuMs);
                wmCpu.push_back(c.wmCpuMs);
                xCpu.push_back(c.xCpuMs);
            }
            std::printf("%s %d %.1f %.1f %.1f %.1f\n", floor ? "floor-show-all" : "show-all", notes, Median(wall), Median(cpu), Median(wmCpu),
                        Median(xCpu));
            // The program runs an idle pass after each burst of events, many
            // while notes come on screen; its cost per pass, with every note
            // shown, is what each one adds. CPU time, so the machine's load
            // hardly shows.
            constexpr int PASSES = 1000;
            const double idle0 = ThreadCpuUs();
            for (int i = 0; i < PASSES; ++i)
                wxTheApp->ProcessIdle();
            std::fprintf(stderr, "show-all N=%-4d idle pass %8.1f us CPU\n", notes, (ThreadCpuUs() - idle0) / PASSES);
        }
        if (frame) {
            for (NoteWidget* note : std::vector<NoteWidget*>(frame->m_notes)) {
                note->DiscardEdits();
                note->Destroy();
            }
            frame->Destroy();
        } else {
            floorOwner->Destroy();
        }
        for (int i = 0; i < 20; ++i)
            PumpOnce();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    XCloseDisplay(display);
    return result;
}
