// Raising, activating, showing without the focus, keeping above others and on every workspace: top-level windows through GDK.
#include "platform/window_raise.h"

#include <X11/Xatom.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/window.h>

namespace {

/// The time of the user's request, kept for a window activated once mapped.
constexpr const char* ACTIVATION_TIME_KEY = "vellumo-activation-time";

gboolean OnMappedActivate(GtkWidget* widget, GdkEvent*, gpointer)
{
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(OnMappedActivate), nullptr);
    const auto time = static_cast<guint32>(GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(widget), ACTIVATION_TIME_KEY)));
    gtk_window_present_with_time(GTK_WINDOW(widget), time);
    return FALSE;
}

/// Asks the window manager itself to keep a mapped window above others,
/// whatever GDK's idea of the window's state is.
void SendKeepAbove(GtkWidget* widget)
{
    GdkWindow* gdkWindow = gtk_widget_get_window(widget);
    if (!gdkWindow || !GDK_IS_X11_WINDOW(gdkWindow))
        return;
    GdkDisplay* display = gdk_window_get_display(gdkWindow);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = GDK_WINDOW_XID(gdkWindow);
    // GDK keeps the atoms: no round trip to the X server per window shown.
    event.xclient.message_type = gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_STATE");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // add
    event.xclient.data.l[1] = static_cast<long>(gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_STATE_ABOVE"));
    event.xclient.data.l[3] = 1;  // from an application
    Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
    XSendEvent(xdisplay, DefaultRootWindow(xdisplay), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

/// The time of the user's last input the window manager reads a window's
/// focus claims from lives on this window; GDK puts it on a window of its own.
constexpr const char* USER_TIME_WINDOW_KEY = "vellumo-user-time-window";

/// The window holding the top-level window's user time (_NET_WM_USER_TIME_WINDOW
/// or the window itself), asked of the X server once per window.
Window UserTimeWindow(GdkWindow* gdkWindow)
{
    if (gpointer known = g_object_get_data(G_OBJECT(gdkWindow), USER_TIME_WINDOW_KEY))
        return static_cast<Window>(GPOINTER_TO_SIZE(known));
    Display* xdisplay = GDK_WINDOW_XDISPLAY(gdkWindow);
    const Window xid = GDK_WINDOW_XID(gdkWindow);
    Window timeWindow = xid;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom property =
        gdk_x11_get_xatom_by_name_for_display(gdk_window_get_display(gdkWindow), "_NET_WM_USER_TIME_WINDOW");
    if (XGetWindowProperty(xdisplay, xid, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success && data && format == 32 && count == 1)
        timeWindow = *reinterpret_cast<const Window*>(data);
    if (data)
        XFree(data);
    g_object_set_data(G_OBJECT(gdkWindow), USER_TIME_WINDOW_KEY, GSIZE_TO_POINTER(timeWindow));
    return timeWindow;
}

gboolean OnMappedStick(GtkWidget* widget, GdkEvent*, gpointer)
{
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(OnMappedStick), nullptr);
    // The window manager erases a hidden window's workspace when it lets go of
    // it. Done after the window was shown again (Hide All, then Show All, on a
    // busy desktop), that erases the state given for the new mapping too, and
    // the window is taken on for the current workspace only. By the time the
    // window is mapped GDK has read what the window manager made of it; only
    // then is the window manager asked itself.
    GdkWindow* gdkWindow = gtk_widget_get_window(widget);
    if (gdkWindow && !(gdk_window_get_state(gdkWindow) & GDK_WINDOW_STATE_STICKY))
        gdk_window_stick(gdkWindow);
    return FALSE;
}

gboolean OnMappedKeepAbove(GtkWidget* widget, GdkEvent*, gpointer)
{
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(OnMappedKeepAbove), nullptr);
    SendKeepAbove(widget);
    return FALSE;
}

} // namespace

void RaiseWithoutActivating(wxWindow* window)
{
    GtkWidget* widget = window->GetHandle();
    GdkWindow* gdkWindow = widget ? gtk_widget_get_window(widget) : nullptr;
    if (gdkWindow && gtk_widget_get_visible(widget))
        gdk_window_raise(gdkWindow);
}

void ActivateWhenMapped(wxWindow* window)
{
    GtkWidget* widget = window->GetHandle();
    if (!widget || !GTK_IS_WINDOW(widget))
        return;
    // The time of the event that asked for the window (a click, a key, a
    // menu item); the window manager lets that request take the focus.
    const guint32 time = gtk_get_current_event_time();
    gtk_window_present_with_time(GTK_WINDOW(widget), time);
    // A window just shown may not be the window manager's yet, and then the
    // request above is lost: it is said again once the window is mapped.
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(OnMappedActivate), nullptr);
    g_object_set_data(G_OBJECT(widget), ACTIVATION_TIME_KEY, GUINT_TO_POINTER(time));
    g_signal_connect(widget, "map-event", G_CALLBACK(OnMappedActivate), nullptr);
}

void SetUrgencyHint(wxWindow* window, bool urgent)
{
    if (GtkWidget* widget = window->GetHandle(); widget && GTK_IS_WINDOW(widget))
        gtk_window_set_urgency_hint(GTK_WINDOW(widget), urgent);
}

bool IsInputStillCurrent(wxWindow* window, long time)
{
    GtkWidget* widget = window->GetHandle();
    GtkWidget* top = widget ? gtk_widget_get_toplevel(widget) : nullptr;
    // A time of 0 is no time: an event made by the program, not by the user.
    if (time == 0 || !top || !GTK_IS_WINDOW(top) || gtk_window_is_active(GTK_WINDOW(top)))
        return true;
    GdkDisplay* display = gtk_widget_get_display(top);
    if (!GDK_IS_X11_DISPLAY(display))
        return true;
    // X times wrap around (every 49 days): the later of two is the one a
    // positive 32-bit difference away.
    const guint32 last = gdk_x11_display_get_user_time(display);
    return static_cast<gint32>(last - static_cast<guint32>(time)) <= 0;
}

void ActivateAfterDialog(wxWindow* window)
{
    GtkWidget* widget = window->GetHandle();
    GdkWindow* gdkWindow = widget && GTK_IS_WINDOW(widget) ? gtk_widget_get_window(widget) : nullptr;
    if (!gdkWindow || !gtk_widget_get_visible(widget) || !GDK_IS_X11_WINDOW(gdkWindow))
        return;
    // The key or click that closed the dialog: the window manager's focus
    // stealing prevention lets a request of that time through.
    const guint32 time = gdk_x11_display_get_user_time(gdk_window_get_display(gdkWindow));
    gtk_window_present_with_time(GTK_WINDOW(widget), time);
}

void ShowOnAllWorkspaces(wxWindow* window)
{
    GtkWidget* widget = window->GetHandle();
    // Before mapping GDK writes the state into the window's initial
    // _NET_WM_STATE: no message to the window manager per note, unless the
    // window manager took the window on without it (OnMappedStick).
    if (!widget || !GTK_IS_WINDOW(widget))
        return;
    gtk_window_stick(GTK_WINDOW(widget));
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(OnMappedStick), nullptr);
    g_signal_connect(widget, "map-event", G_CALLBACK(OnMappedStick), nullptr);
}

void SetKeepAbove(wxWindow* window, bool above)
{
    GtkWidget* widget = window->GetHandle();
    if (!widget || !GTK_IS_WINDOW(widget))
        return;
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(OnMappedKeepAbove), nullptr);
    gtk_window_set_keep_above(GTK_WINDOW(widget), above);
    // GDK hands the state over as it maps the window, but its idea of the
    // state can be out of date after the window manager withdrew the window;
    // once the window is mapped the window manager is asked itself.
    if (above)
        g_signal_connect(widget, "map-event", G_CALLBACK(OnMappedKeepAbove), nullptr);
}

void ShowWithoutFocus(wxWindow* window)
{
    GtkWidget* widget = window->GetHandle();
    GdkWindow* gdkWindow = widget ? gtk_widget_get_window(widget) : nullptr;
    if (!gdkWindow || !GDK_IS_X11_WINDOW(gdkWindow) || !GTK_IS_WINDOW(widget)) {
        window->Show(true);
        return;
    }
    // A user time of 0 asks the window manager not to focus the window as it
    // maps it. It goes on the window GDK keeps the user time on, where the
    // standard says to look, and on the window itself, where some window
    // managers (openbox) read it when they take the window on: without it
    // there they focus a window mapped while nothing has the focus, and then
    // let every next window of the program take the focus from the one before.
    const long never = 0;
    Display* xdisplay = GDK_WINDOW_XDISPLAY(gdkWindow);
    const Atom property = gdk_x11_get_xatom_by_name_for_display(gdk_window_get_display(gdkWindow), "_NET_WM_USER_TIME");
    for (const Window target : {UserTimeWindow(gdkWindow), GDK_WINDOW_XID(gdkWindow)})
        XChangeProperty(xdisplay, target, property, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&never), 1);
    // Without focus-on-map GDK leaves the user time as it is while it maps the
    // window; with it, GDK would put the time of the user's last input back.
    GtkWindow* gtkWindow = GTK_WINDOW(widget);
    const gboolean focusOnMap = gtk_window_get_focus_on_map(gtkWindow);
    gtk_window_set_focus_on_map(gtkWindow, FALSE);
    window->Show(true);
    gtk_window_set_focus_on_map(gtkWindow, focusOnMap);
}
