// Stacking order and hints of top-level windows as the window manager sees them (kept apart: X11's macros clash with GoogleTest).
#include "tests/gui/window_stacking.h"

#include <algorithm>
#include <vector>

#include <X11/Xatom.h>
#include <gdk/gdkx.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <wx/window.h>

namespace {

/// The window manager's client windows, from a list on the root window
/// (_NET_CLIENT_LIST_STACKING: bottom to top).
std::vector<Window> ClientList(const char* name)
{
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    const Atom property = XInternAtom(display, name, False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<Window> windows;
    if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 4096, False, XA_WINDOW, &type,
                           &format, &count, &after, &data) == Success && data) {
        const auto* ids = reinterpret_cast<const Window*>(data);
        windows.assign(ids, ids + count);
    }
    if (data)
        XFree(data);
    return windows;
}

/// The first 32-bit item of a window property, or -1 when there is none.
long FirstItem(Display* display, Window window, const char* name, Atom wantedType)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long item = -1;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1, False, wantedType, &type,
                           &format, &count, &after, &data) == Success && data && format == 32 && count == 1)
        item = *reinterpret_cast<const long*>(data);
    if (data)
        XFree(data);
    return item;
}

Window Xid(wxWindow* window)
{
    GdkWindow* gdk = gtk_widget_get_window(window->GetHandle());
    return gdk ? GDK_WINDOW_XID(gdk) : 0;
}

} // namespace

bool StackedAbove(wxWindow* upper, wxWindow* lower)
{
    const std::vector<Window> order = ClientList("_NET_CLIENT_LIST_STACKING");
    const auto up = std::find(order.begin(), order.end(), Xid(upper));
    const auto low = std::find(order.begin(), order.end(), Xid(lower));
    return up != order.end() && low != order.end() && up > low;
}

bool ManagedByWindowManager(wxWindow* window)
{
    const std::vector<Window> clients = ClientList("_NET_CLIENT_LIST");
    const Window xid = Xid(window);
    return xid && std::find(clients.begin(), clients.end(), xid) != clients.end();
}

bool HasWindowState(wxWindow* window, const char* state)
{
    const Window xid = Xid(window);
    if (!xid)
        return false;
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    const Atom property = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom wanted = XInternAtom(display, state, False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, xid, property, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success && data) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        found = std::find(atoms, atoms + count, wanted) != atoms + count;
    }
    if (data)
        XFree(data);
    return found;
}

bool WindowManagerCaughtUp(int timeoutMs)
{
    // The request for a window's frame extents changes nothing: the window
    // manager answers it with a property on a window of ours that it does not
    // even manage. The request and the answer's read go on the program's own
    // connection, behind everything the program sent before; reading the
    // answer also takes in every event that came before it.
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    const Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = probe;
    request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &request);
    bool answered = false;
    for (int waited = 0; waited <= timeoutMs; waited += 5) {
        answered = FirstItem(display, probe, "_NET_FRAME_EXTENTS", XA_CARDINAL) >= 0;
        if (answered)
            break;
        g_usleep(5000);
    }
    XDestroyWindow(display, probe);
    XFlush(display);
    return answered;
}

bool ShownOnCurrentWorkspace(wxWindow* window)
{
    const Window xid = Xid(window);
    XWindowAttributes attributes{};
    return xid && XGetWindowAttributes(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()), xid, &attributes) &&
           attributes.map_state == IsViewable;
}

long UserTime(wxWindow* window, UserTimeOn where)
{
    const Window xid = Xid(window);
    if (!xid)
        return -1;
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    const long timeWindow =
        where == UserTimeOn::TimeWindow ? FirstItem(display, xid, "_NET_WM_USER_TIME_WINDOW", XA_WINDOW) : -1;
    return FirstItem(display, timeWindow > 0 ? static_cast<Window>(timeWindow) : xid, "_NET_WM_USER_TIME",
                     XA_CARDINAL);
}
