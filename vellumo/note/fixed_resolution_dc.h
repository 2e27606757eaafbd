// A drawing context on a window's paint surface whose resolution is given up front.
#pragma once

#include <wx/dc.h>

class wxPaintDC;

/// Draws on the surface of a window being painted as the window's paint DC
/// does, but answers the resolution it was given. Rich-text layout asks a DC
/// for its resolution dozens of times per paragraph, and a window's own DC
/// asks the X server each time which monitor the window is on (two round
/// trips per question).
class FixedResolutionDC : public wxDC {
public:
    FixedResolutionDC(wxPaintDC& paint, const wxSize& ppi);
};
