// The pictures delivered with the programs: PNG files under the program data directory's "images".
#pragma once

#include <wx/bitmap.h>
#include <wx/string.h>

/// The delivered picture name: the program data directory + "/images/" + name
/// + ".png". Each file is decoded once per run and shared (wxBitmap is
/// reference counted); one that cannot be loaded is not ok.
wxBitmap LoadSkinBitmap(const wxString& name);

/// As above, but a picture that cannot be loaded becomes a transparent square
/// of blankSize pixels, so a toolbar or a picture list still takes it.
wxBitmap LoadSkinBitmap(const wxString& name, int blankSize);
