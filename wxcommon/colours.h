// Colours between the note file's RGB triples and wxColour.
#pragma once

#include <wx/colour.h>

#include "common/note_file.h"

/// The stored colour as an opaque wxColour.
wxColour ToWxColour(const Rgb& colour);
/// The colour's red, green and blue as stored; any alpha is dropped.
Rgb ToRgb(const wxColour& colour);
