// Which display system the toolkit talks to.
#include "platform/display_backend.h"

#include <cstdlib>

#include <gdk/gdk.h>

void PreferX11Display()
{
    if (const char* chosen = std::getenv("GDK_BACKEND"); chosen && *chosen)
        return;
    // Any other backend still serves where there is no X server at all.
    gdk_set_allowed_backends("x11,*");
}
