// Saving everything when the session ends: termination signals and a lost display.
#include "vellumo/core/session_guard.h"

#include <csignal>
#include <unistd.h>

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
    if (!shuttingDown && g_noteFrame) {
        shuttingDown = true;
        g_noteFrame->ShutdownNow();
    }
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
