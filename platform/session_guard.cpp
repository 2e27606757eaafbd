// Saving everything when the session ends: termination signals and a lost display.
#include "platform/session_guard.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>
#include <utility>

// wx first: the X11 headers define macros (None, Status) that clash with it.
#include <wx/app.h>
#include <wx/evtloop.h>

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <gdk/gdkx.h>
#include <X11/Xlib.h>

namespace {

SessionEndActions g_actions;

/// How long pending input may take at a termination signal before the notes are saved.
constexpr gint64 PENDING_INPUT_LIMIT_US = 500 * 1000;

// Keys the user typed just before the signal may still wait at the X server or
// in the toolkit's queue: they are part of the note, so they are handled first
// (within a bound, should input keep pouring in).
void HandlePendingInput()
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return;
    if (GDK_IS_X11_DISPLAY(display))
        XSync(GDK_DISPLAY_XDISPLAY(display), False);
    const gint64 end = g_get_monotonic_time() + PENDING_INPUT_LIMIT_US;
    while (g_get_monotonic_time() < end) {
        GdkEvent* event = gdk_display_get_event(display);
        if (!event)
            break;
        // Only keys: the program ends next, and a click could open a menu
        // whose loop would hold it up.
        if (event->type == GDK_KEY_PRESS || event->type == GDK_KEY_RELEASE)
            gtk_main_do_event(event);
        gdk_event_free(event);
    }
}

// GLib runs this from the main loop (also inside a modal dialog's nested loop),
// never from the signal handler itself, so the whole toolkit is usable here.
gboolean OnTerminationSignal(gpointer)
{
    static bool shuttingDown = false;
    if (shuttingDown)
        return G_SOURCE_CONTINUE;
    if (!g_actions.begin || !g_actions.begin())
        _exit(0);  // no notes yet, or all of them written and gone
    shuttingDown = true;
    HandlePendingInput();
    // A dialog, message box or menu runs a loop of its own (a wx one, or a
    // plain GTK one for native message boxes) with our handlers below it on
    // the stack: tearing windows down under it is not safe, and the program
    // would stay until the box is answered. Save and leave.
    if (g_main_depth() > 1) {
        if (g_actions.saveQuietly)
            g_actions.saveQuietly();
        fflush(nullptr);
        _exit(0);
    }
    if (g_actions.shutDown)
        g_actions.shutDown();
    // The windows go at the next idle time; nothing else may wake the loop.
    wxWakeUpIdle();
    return G_SOURCE_CONTINUE;
}

// Xlib calls this when the display connection is gone (the X session ended).
// It must not return and must not talk to the display; the notes' state is
// all in memory, so they can still be written.
int OnDisplayLost(Display*)
{
    if (g_actions.saveQuietly)
        g_actions.saveQuietly();
    _exit(0);
}

} // namespace

void InstallSessionGuard(SessionEndActions actions)
{
    g_actions = std::move(actions);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        g_unix_signal_add(sig, OnTerminationSignal, nullptr);
    if (GDK_IS_X11_DISPLAY(gdk_display_get_default()))
        XSetIOErrorHandler(OnDisplayLost);
}
