// Start of the in-process note benchmarks: notes in a temporary data home and the toolkit up.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <wx/app.h>
#include <wx/init.h>

#include "bench/bench_app.h"
#include "bench/bench_data.h"
#include "vellumo/note/note_shared_parts.h"

/// The benchmarks' wxApp with what the note program's app holds for every
/// note window: the shared note menu and paragraph styles.
class NoteBenchApp : public BenchApp {
public:
    bool OnInit() override
    {
        m_noteParts = std::make_unique<NoteSharedParts>();
        SetNoteSharedParts(m_noteParts.get());
        return BenchApp::OnInit();
    }
    int OnExit() override
    {
        SetNoteSharedParts(nullptr);
        m_noteParts.reset();
        return BenchApp::OnExit();
    }

private:
    std::unique_ptr<NoteSharedParts> m_noteParts;
};

/// Writes `notes` notes into a new temporary data home made from `pattern`
/// (a mkdtemp pattern), points the programs at it and starts the toolkit.
/// Returns the home, or nullptr when any step fails (said on stderr).
inline const char* StartWithNotes(char* pattern, int notes, char** argv)
{
    const char* home = mkdtemp(pattern);
    if (!home)
        return nullptr;
    setenv("XDG_DATA_HOME", home, 1);
    setenv("WX_VELLUMO_DATA_DIR", VELLUMO_BINARY_DIR "/share/Vellumo", 1);
    if (!WriteBenchData(home, notes, [](int) { return 0; }))
        return nullptr;
    int wxArgc = 1;
    wxApp::SetInstance(new NoteBenchApp);
    if (!wxEntryStart(wxArgc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the toolkit (no display?)\n");
        return nullptr;
    }
    return home;
}
