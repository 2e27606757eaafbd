// Memory benchmark: the heap the note program holds across Hide All / Show All
// cycles and across properties dialogs opened and cancelled.
//   hide_show_bench [--notes 20] [--cycles 300] [--dialogs 200]
// Loads the notes in-process, as the program does at start, warms up with a few
// cycles, then reports the heap in use (mallinfo2) and resident memory gained
// per note and cycle, and per dialog. Both should stay flat. Needs a desktop
// with a window manager: run it through tests/with-desktop.sh. Figures from a
// sanitizer build mean nothing.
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
#include <wx/timer.h>

#include "bench/in_process_notes.h"
#include "vellumo/core/note_frame.h"
#include "vellumo/note/note_widget.h"
#include "vellumo/properties/note_properties.h"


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

/// Opens the note's properties dialog as the program does, lets it lay out
/// and paint, and cancels it.
void DialogCycle(NoteWidget& note, int dialogs)
{
    for (int i = 0; i < dialogs; ++i) {
        NoteProperties dialog(&note);
        wxTimer cancel;
        cancel.Bind(wxEVT_TIMER, [&dialog](wxTimerEvent&) { dialog.EndModal(wxID_CANCEL); });
        cancel.StartOnce(30);
        dialog.ShowModal();
        // The program's loop runs between two dialogs; the windows of the
        // last one are gone from the X server before the next one opens.
        Pump(5);
    }
    Pump(50);
}

struct Memory {
    size_t heap;
    long resident;
};

Memory Measure()
{
    malloc_trim(0);
    return {mallinfo2().uordblks, ResidentKb()};
}

void Report(const char* what, const Memory& before, const Memory& after, double units)
{
    std::printf("%s: heap in use %zu -> %zu bytes, %.1f bytes each; resident %ld -> %ld kB\n", what,
                before.heap, after.heap,
                (static_cast<double>(after.heap) - static_cast<double>(before.heap)) / units, before.resident,
                after.resident);
}

} // namespace

int main(int argc, char** argv)
{
    int notes = 20;
    int cycles = 300;
    int dialogs = 200;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--notes"))
            notes = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--cycles"))
            cycles = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--dialogs"))
            dialogs = std::atoi(argv[i + 1]);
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
        const Memory beforeCycles = Measure();
        Cycle(frame, cycles);
        const Memory afterCycles = Measure();
        std::printf("notes %d, cycles %d, dialogs %d\n", notes, cycles, dialogs);
        Report("Hide All / Show All, per note and cycle", beforeCycles, afterCycles,
               static_cast<double>(notes) * cycles);
        if (dialogs > 0 && !frame->m_notes.empty()) {
            NoteWidget& note = *frame->m_notes.front();
            DialogCycle(note, 20);
            const Memory beforeDialogs = Measure();
            DialogCycle(note, dialogs);
            Report("properties dialog, per dialog", beforeDialogs, Measure(), dialogs);
        }
        for (NoteWidget* note : std::vector<NoteWidget*>(frame->m_notes))
            note->Destroy();
        frame->Destroy();
        Pump(50);
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
