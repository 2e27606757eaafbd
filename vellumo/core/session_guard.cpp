// Saving everything when the session ends: termination signals and a lost display.
#include "vellumo/core/session_guard.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

// wx first: the X11 headers define macros (None, Status) that clash with it.
#include <wx/app.h>
#include <wx/evtloop.h>

#include <glib-unix.h>
#include <gdk/gdkx.h>
#include <X11/Xlib.h>

#include "vellumo/core/note_frame.h"

namespace {

// GLib runs this from the main loop (also inside a modal dialog's nested loop),
// never from the signal handler itself, so the whole toolkit is usable here.
gboolean OnTerminationSignal(gpointer)
{
    static bool shuttingDown = false;
    if (shuttingDown || !g_noteFrame)
        return G_SOURCE_CONTINUE;
    shuttingDown = true;
    wxEventLoopBase* active = wxEventLoopBase::GetActive();
    if (active && active != wxTheApp->GetMainLoop()) {
        // A dialog or menu runs its own loop with our handlers below it on the
        // stack; tearing windows down under them is not safe. Save and leave.
        g_noteFrame->SaveAllQuietly();
        fflush(nullptr);
        _exit(0);
    }
    g_noteFrame->ShutdownNow();
    // The windows go at the next idle time; nothing else may wake the loop.
    wxWakeUpIdle();
    return G_SOURCE_CONTINUE;
}

// Xlib calls this when the display connection is gone (the X session ended).
// It must not return and must not talk to the display; the notes' state is
// all in memory, so they can still be written.
int OnDisplayLost(Display*)
{
    if (g_noteFrame)
        g_noteFrame->SaveAllQuietly();
    _exit(0);
}

} // namespace

void InstallSessionGuard()
{
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        g_unix_signal_add(sig, OnTerminationSignal, nullptr);
    if (GDK_IS_X11_DISPLAY(gdk_display_get_default()))
        XSetIOErrorHandler(OnDisplayLost);
}
