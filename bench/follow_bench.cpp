// Following the notes folder, timed in-process: an outside rename to its note on screen, and a burst against a start.
//   follow_bench [--renames R] [--burst N]
// Writes as a sync engine does (a hidden temporary with an old modification
// time, renamed into the notes folder) while the note program's own event loop
// runs, and stops the clock once the note windows are mapped. Prints on stdout:
//   rename-to-shown R MEDIAN_MS MAX_MS
//   burst N WALL_MS PASSES
//   start N WALL_MS
// Needs a desktop: tests/with-desktop.sh build/bench/follow_bench
#include <fcntl.h>
#include <sys/stat.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/utils.h>

#include "bench/in_process_notes.h"
#include "vellumo/core/note_frame.h"
#include "vellumo/note/note_widget.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

/// Runs the program's event handling until done() holds; false after two minutes.
bool PumpUntil(const std::function<bool()>& done)
{
    const auto deadline = Clock::now() + std::chrono::minutes(2);
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        wxMilliSleep(1);
    }
    return true;
}

bool AllMapped(const NoteFrame& frame, std::size_t count)
{
    if (frame.m_notes.size() != count)
        return false;
    return std::all_of(frame.m_notes.begin(), frame.m_notes.end(),
                       [](NoteWidget* note) { return gtk_widget_get_mapped(note->GetHandle()); });
}

/// Writes note i as a hidden temporary in dir, with a modification time from another computer.
std::string WriteTemporary(const std::string& dir, int i)
{
    const std::string path = dir + "/.syncthing.note" + std::to_string(i) + ".tmp";
    NoteBuilder(FromAscii(BenchNoteTitle(i)))
        .At(BenchNotePosition(i).x, BenchNotePosition(i).y)
        .Times(1600000000, 1600000000)
        .Body(FromAscii(BenchNoteBodyXml()))
        .WriteTo(path);
    const timespec times[2] = {{1600000000, 0}, {1600000000, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
    return path;
}

std::string NoteName(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "2025010100%04d", i);
    return name;
}

NoteFrame* StartFrame()
{
    return new NoteFrame(nullptr, 10000, "Corvel Vellumo", wxPoint(0, 0), wxSize(200, 200),
                         wxBORDER_NONE | wxFRAME_NO_TASKBAR);
}

void DiscardFrame(NoteFrame* frame)
{
    const std::vector<NoteWidget*> notes = frame->m_notes;
    for (NoteWidget* note : notes)
        note->Destroy();
    frame->Destroy();
    PumpUntil([] { return g_noteFrame == nullptr; });
}

} // namespace

int main(int argc, char** argv)
{
    int renames = 20;
    int burst = 500;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--renames"))
            renames = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--burst"))
            burst = std::atoi(argv[++i]);
    }
    if (renames <= 0 || burst <= 0) {
        std::fprintf(stderr, "usage: %s [--renames R] [--burst N]\n", argv[0]);
        return 2;
    }

    const UserDataHome home;
    if (!StartWithNotes(home, 0, argv))
        return 2;
    const std::string notes = home.NotesDir();
    const std::string staging = home.File("staging");
    fs::create_directories(staging);
    int result = 0;
    {
        wxEventLoop loop;
        wxEventLoopActivator activate(&loop);

        // One note at a time: the delay from the rename to the note on screen.
        NoteFrame* frame = StartFrame();
        std::vector<double> delays;
        for (int i = 0; i < renames && result == 0; ++i) {
            const std::string temporary = WriteTemporary(notes, i);
            const auto start = Clock::now();
            fs::rename(temporary, notes + "/" + NoteName(i));
            if (!PumpUntil([&] { return AllMapped(*frame, static_cast<std::size_t>(i + 1)); }))
                result = 1;
            delays.push_back(MsSince(start));
        }
        std::sort(delays.begin(), delays.end());
        if (result == 0)
            std::printf("rename-to-shown %d %.1f %.1f\n", renames, delays[delays.size() / 2], delays.back());
        DiscardFrame(frame);
        fs::remove_all(notes);
        fs::create_directories(notes);

        // A burst: every file written aside first, then renamed in at once.
        frame = StartFrame();
        PumpUntil([&] { return AllMapped(*frame, 0); });
        std::vector<std::string> temporaries;
        for (int i = 0; i < burst; ++i)
            temporaries.push_back(WriteTemporary(staging, i));
        const unsigned long passes = frame->m_followPasses;
        auto start = Clock::now();
        for (int i = 0; i < burst; ++i)
            fs::rename(temporaries[static_cast<std::size_t>(i)], notes + "/" + NoteName(i));
        if (!PumpUntil([&] { return AllMapped(*frame, static_cast<std::size_t>(burst)); }))
            result = 1;
        std::printf("burst %d %.1f %lu\n", burst, MsSince(start), frame->m_followPasses - passes);
        DiscardFrame(frame);

        // The same notes at start-up.
        start = Clock::now();
        frame = StartFrame();
        if (!PumpUntil([&] { return AllMapped(*frame, static_cast<std::size_t>(burst)); }))
            result = 1;
        std::printf("start %d %.1f\n", burst, MsSince(start));
        DiscardFrame(frame);
    }
    wxEntryCleanup();
    return result;
}
