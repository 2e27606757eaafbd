// Start of the in-process note benchmarks: notes in a temporary data home and the toolkit up.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <wx/app.h>
#include <wx/init.h>

#include "bench/bench_app.h"
#include "bench/bench_data.h"
#include "tests/support/data_home.h"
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

/// Writes `notes` notes into home, a private home the caller keeps until the
/// toolkit is cleaned up, points the programs' delivered files at the build
/// tree and starts the toolkit. False when any step fails (said on stderr).
inline bool StartWithNotes(const UserDataHome& home, int notes, char** argv)
{
    setenv("WX_VELLUMO_DATA_DIR", VELLUMO_BINARY_DIR "/share/Vellumo", 1);
    if (!WriteBenchData(home.DataHome(), notes, [](int) { return 0; }))
        return false;
    int wxArgc = 1;
    wxApp::SetInstance(new NoteBenchApp);
    if (!wxEntryStart(wxArgc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the toolkit (no display?)\n");
        return false;
    }
    return true;
}
