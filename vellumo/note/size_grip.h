// wxSizeGrip: a small control that resizes its parent window while dragged.
#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>

/// Sent (as a wxNotifyEvent) when the user releases the grip.
extern const wxEventType wxEVT_SIZEGRIP_END;
/// Event-table entry for wxEVT_SIZEGRIP_END from the grip with this id.
#define EVT_SIZEGRIP_END(id, func) wx__DECLARE_EVT1(wxEVT_SIZEGRIP_END, id, wxNotifyEventHandler(func))

class wxSizeGrip : public wxControl {
public:
    wxSizeGrip();
    wxSizeGrip(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = 0,
               const wxValidator& validator = wxDefaultValidator,
               const wxString& name = "sizeGrip");

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0,
                const wxValidator& validator = wxDefaultValidator,
                const wxString& name = "sizeGrip");

    // Set directly by the owner after creation.
    wxBitmap m_bitmap;
    bool m_resizeVertical;
    bool m_resizeHorizontal;
    int m_minWidth;
    int m_minHeight;
    int m_widthOffset;
    int m_heightOffset;

    /// Redraw after the owner changed m_bitmap.
    virtual void UpdateBitmap();
    virtual void OnPaint(wxPaintEvent& event);
    virtual void OnLeftDown(wxMouseEvent& event);
    virtual void OnLeftUp(wxMouseEvent& event);
    virtual void OnMotion(wxMouseEvent& event);

    /// The parent's attributes: the grip draws only a bitmap, and GTK's own
    /// answer costs a CSS lookup on every paint.
    wxVisualAttributes GetDefaultAttributes() const override;
    /// A grip is worked with the mouse only; a click on it leaves the keyboard
    /// focus where the user is typing.
    bool AcceptsFocus() const override { return false; }

protected:
    wxSize DoGetBestSize() const override;

private:
    void Init();
    // The table entries forward to the virtual handlers so that a derived class can replace them.
    void CallPaint(wxPaintEvent& e) { OnPaint(e); }
    void CallLeftDown(wxMouseEvent& e) { OnLeftDown(e); }
    void CallLeftUp(wxMouseEvent& e) { OnLeftUp(e); }
    void CallMotion(wxMouseEvent& e) { OnMotion(e); }

    wxDECLARE_DYNAMIC_CLASS(wxSizeGrip);
    wxDECLARE_EVENT_TABLE();
};
