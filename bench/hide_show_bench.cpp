// Memory benchmark: the heap the note program holds across Hide All / Show All cycles.
//   hide_show_bench [--notes 100] [--cycles 200]
// Loads the notes in-process, as the program does at start, warms up with a few
// cycles, then reports the heap in use (mallinfo2) and resident memory gained
// per note and cycle. Needs a desktop with a window manager: run it through
// tests/with-desktop.sh. Figures from a sanitizer build mean nothing.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>

#include "bench/in_process_notes.h"
#include "vellumo/core/note_frame.h"
#include "vellumo/note/note_widget.h"


namespace {

void Pump(int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        wxMilliSleep(2);
    }
}

long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return 0;
}

void Cycle(NoteFrame* frame, int cycles)
{
    for (int i = 0; i < cycles; ++i) {
        frame->HideAllNotes(true);
        Pump(5);
        frame->HideAllNotes(false);
        Pump(5);
    }
    Pump(50);
}

} // namespace

int main(int argc, char** argv)
{
    int notes = 100;
    int cycles = 200;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--notes"))
            notes = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--cycles"))
            cycles = std::atoi(argv[i + 1]);
    }

    const UserDataHome home;
    if (!StartWithNotes(home, notes, argv))
        return 2;
    int result = 0;
    {
        wxEventLoop loop;
        wxEventLoopActivator activate(&loop);
        auto* frame = new NoteFrame(nullptr, 10000, "Corvel Vellumo", wxPoint(0, 0), wxSize(200, 200),
                                    wxBORDER_NONE | wxFRAME_NO_TASKBAR);
        Pump(200);
        // Caches (fonts, styles, accessibility objects) fill up over the first hundred rounds.
        Cycle(frame, 100);
        malloc_trim(0);
        const size_t heapBefore = mallinfo2().uordblks;
        const long rssBefore = ResidentKb();
        Cycle(frame, cycles);
        malloc_trim(0);
        const size_t heapAfter = mallinfo2().uordblks;
        const long rssAfter = ResidentKb();
        const double perNoteCycle = (static_cast<double>(heapAfter) - static_cast<double>(heapBefore)) /
                                    (static_cast<double>(notes) * cycles);
        std::printf("notes %d, cycles %d\n", notes, cycles);
        std::printf("heap in use: %zu -> %zu bytes, %.1f bytes per note per cycle\n", heapBefore, heapAfter,
                    perNoteCycle);
        std::printf("resident: %ld -> %ld kB\n", rssBefore, rssAfter);
        for (NoteWidget* note : std::vector<NoteWidget*>(frame->m_notes))
            note->Destroy();
        frame->Destroy();
        Pump(50);
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
