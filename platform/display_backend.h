// Which display system the toolkit talks to.
#pragma once

/// Makes GTK open the X11 display (XWayland under a Wayland session) unless
/// the user chose a backend with GDK_BACKEND. Notes need what only X11 gives
/// an application: windows at a stored place, kept above others, and a
/// notification-area icon. To be called before the toolkit starts.
void PreferX11Display();
