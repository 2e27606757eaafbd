// The delivered pictures, decoded once per run.
#include "wxcommon/delivered_images.h"

#include <cstring>
#include <map>

#include <wx/image.h>
#include <wx/module.h>
#include <wx/stdpaths.h>

namespace {

std::map<wxString, wxBitmap>& Cache()
{
    static std::map<wxString, wxBitmap> cache;
    return cache;
}

// Frees the cached bitmaps while the toolkit is still up, not at static destruction.
class DeliveredImagesModule : public wxModule {
public:
    bool OnInit() override { return true; }
    void OnExit() override { Cache().clear(); }

private:
    wxDECLARE_DYNAMIC_CLASS(DeliveredImagesModule);
};

wxIMPLEMENT_DYNAMIC_CLASS(DeliveredImagesModule, wxModule);

} // namespace

wxBitmap LoadSkinBitmap(const wxString& name)
{
    // Kept by path: a picture of another data directory is another picture.
    const wxString path = wxStandardPaths::Get().GetDataDir() + "/images/" + name + ".png";
    auto& cache = Cache();
    const auto found = cache.find(path);
    if (found != cache.end())
        return found->second;
    const wxBitmap bitmap(path, wxBITMAP_TYPE_PNG);
    cache.emplace(path, bitmap);
    return bitmap;
}

wxBitmap LoadSkinBitmap(const wxString& name, int blankSize)
{
    const wxBitmap bitmap = LoadSkinBitmap(name);
    if (bitmap.IsOk())
        return bitmap;
    wxImage blank(blankSize, blankSize);
    blank.InitAlpha();
    std::memset(blank.GetAlpha(), 0, static_cast<size_t>(blankSize) * blankSize);
    return wxBitmap(blank);
}
