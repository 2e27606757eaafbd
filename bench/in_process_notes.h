// Start of the in-process note benchmarks: notes in a temporary data home and the toolkit up.
#pragma once

#include <cstdio>
#include <cstdlib>

#include <wx/app.h>
#include <wx/init.h>

#include "bench/bench_app.h"
#include "bench/bench_data.h"
#include "tests/support/data_home.h"

/// Writes `notes` notes into home, a private home the caller keeps until the
/// toolkit is cleaned up, points the programs' delivered files at the build
/// tree and starts the toolkit. False when any step fails (said on stderr).
inline bool StartWithNotes(const UserDataHome& home, int notes, char** argv)
{
    setenv("WX_VELLUMO_DATA_DIR", VELLUMO_BINARY_DIR "/share/Vellumo", 1);
    if (!WriteBenchData(home.DataHome(), notes, [](int) { return 0; }))
        return false;
    int wxArgc = 1;
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(wxArgc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the toolkit (no display?)\n");
        return false;
    }
    return true;
}
