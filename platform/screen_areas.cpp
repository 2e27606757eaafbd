// The connected displays, as GDK reports them, kept until they change.
#include "platform/screen_areas.h"

#include <optional>

#include <gdk/gdk.h>

namespace {

// Empty until ConnectedDisplays() first asks GDK; reset at each change so the next call reads the
// monitors anew.
std::optional<std::vector<DisplayArea>> s_displays;
std::function<void()> s_changed;
// Set once the signals are connected, so later calls to WhenDisplaysChange only replace the stored
// callback.
bool s_connected = false;

ScreenRect ToScreenRect(const GdkRectangle& r)
{
    return ScreenRect{r.x, r.y, r.width, r.height};
}

void OnMonitorsChanged(GdkScreen*, gpointer)
{
    // Reset before the callback runs, so a callback that calls ConnectedDisplays() gets the new
    // list.
    s_displays.reset();
    if (s_changed)
        s_changed();
}

} // namespace

const std::vector<DisplayArea>& ConnectedDisplays()
{
    if (!s_displays) {
        // Filled before the display check: without a default display an empty list is kept until a
        // change.
        s_displays.emplace();
        if (GdkDisplay* display = gdk_display_get_default()) {
            for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
                GdkMonitor* monitor = gdk_display_get_monitor(display, i);
                GdkRectangle bounds, work;
                gdk_monitor_get_geometry(monitor, &bounds);
                gdk_monitor_get_workarea(monitor, &work);
                s_displays->push_back(DisplayArea{ToScreenRect(bounds), ToScreenRect(work)});
            }
        }
    }
    return *s_displays;
}

void WhenDisplaysChange(std::function<void()> changed)
{
    s_changed = std::move(changed);
    GdkScreen* screen = gdk_screen_get_default();
    // Without a screen the callback is stored but not connected; a later call tries again.
    if (!screen || s_connected)
        return;
    s_connected = true;
    g_signal_connect(screen, "monitors-changed", G_CALLBACK(OnMonitorsChanged), nullptr);
    g_signal_connect(screen, "size-changed", G_CALLBACK(OnMonitorsChanged), nullptr);
}
