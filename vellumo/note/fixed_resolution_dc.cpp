// A drawing context on a window's paint surface whose resolution is given up front, on cairo.
#include "vellumo/note/fixed_resolution_dc.h"

#include <cairo.h>
#include <wx/dcclient.h>
#include <wx/dcgraph.h>
#include <wx/graphics.h>

namespace {

/// A graphics context on the paint DC's cairo context. Made without the
/// window, it never asks the window for its resolution either (fonts on GTK
/// do not depend on it).
wxGraphicsContext* ContextOn(wxPaintDC& paint)
{
    wxGraphicsContext* own = paint.GetGraphicsContext();
    auto* cr = own ? static_cast<cairo_t*>(own->GetNativeContext()) : nullptr;
    if (!cr)
        return wxGraphicsContext::Create(paint);
    // The new context takes a reference of its own and releases it when it is
    // deleted; one more here would keep every painted surface alive.
    return wxGraphicsContext::CreateFromNative(cr);
}

class FixedResolutionDCImpl : public wxGCDCImpl {
public:
    FixedResolutionDCImpl(wxDC* owner, wxPaintDC& paint, const wxSize& ppi)
        : wxGCDCImpl(owner, ContextOn(paint)), m_ppi(ppi)
    {
    }

    wxSize GetPPI() const override { return m_ppi; }

private:
    wxSize m_ppi;
};

} // namespace

FixedResolutionDC::FixedResolutionDC(wxPaintDC& paint, const wxSize& ppi)
    : wxDC(new FixedResolutionDCImpl(this, paint, ppi))
{
}
