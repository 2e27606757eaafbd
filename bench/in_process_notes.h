// Start of the in-process note benchmarks: notes in a temporary data home and the toolkit up.
#pragma once

#include <cstdio>
#include <cstdlib>

#include <wx/app.h>
#include <wx/init.h>

#include "bench/bench_app.h"
#include "bench/bench_data.h"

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
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(wxArgc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the toolkit (no display?)\n");
        return nullptr;
    }
    return home;
}
