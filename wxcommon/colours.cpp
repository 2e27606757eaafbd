// Colours between the note file's RGB triples and wxColour.
#include "wxcommon/colours.h"

wxColour ToWxColour(const Rgb& colour)
{
    return wxColour(colour.r, colour.g, colour.b, wxALPHA_OPAQUE);
}

Rgb ToRgb(const wxColour& colour)
{
    return Rgb{colour.Red(), colour.Green(), colour.Blue()};
}
