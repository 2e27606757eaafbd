// wxSizeGrip: a small control that resizes its parent window while dragged.
#include "vellumo/note/size_grip.h"

#include <wx/dcclient.h>

const wxEventType wxEVT_SIZEGRIP_END = wxNewEventType();

wxIMPLEMENT_DYNAMIC_CLASS(wxSizeGrip, wxControl);

wxBEGIN_EVENT_TABLE(wxSizeGrip, wxControl)
    EVT_PAINT(wxSizeGrip::CallPaint)
    EVT_LEFT_DOWN(wxSizeGrip::CallLeftDown)
    EVT_LEFT_UP(wxSizeGrip::CallLeftUp)
    EVT_MOTION(wxSizeGrip::CallMotion)
wxEND_EVENT_TABLE()

wxSizeGrip::wxSizeGrip()
{
    Init();
}

wxSizeGrip::wxSizeGrip(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                       long style, const wxValidator& validator, const wxString& name)
{
    Init();
    Create(parent, id, pos, size, style, validator, name);
}

void wxSizeGrip::Init()
{
    m_resizeVertical = true;
    m_resizeHorizontal = true;
    m_minWidth = 0;
    m_minHeight = 0;
    m_widthOffset = 0;
    m_heightOffset = 0;
}

bool wxSizeGrip::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                        long style, const wxValidator& validator, const wxString& name)
{
    // Created at the default size and sized after: wxWidgets looks for a
    // window created with a size among all top-level windows of the program
    // first, a walk per grip that grows with the number of notes.
    if (!wxControl::Create(parent, id, pos, wxDefaultSize, style | wxNO_BORDER, validator, name))
        return false;
    if (size == wxDefaultSize) {
        SetSize(DoGetBestSize());
    } else {
        SetMinSize(size);
        SetSize(size);
    }
    // The grip draws only its bitmap: the background is all it takes from the
    // parent (each colour or font set on a GTK widget costs a style recalculation).
    SetBackgroundColour(parent->GetBackgroundColour());
    return true;
}

wxVisualAttributes wxSizeGrip::GetDefaultAttributes() const
{
    return GetParent() ? GetParent()->GetDefaultAttributes() : wxControl::GetDefaultAttributes();
}

wxSize wxSizeGrip::DoGetBestSize() const
{
    return m_bitmap.IsOk() ? m_bitmap.GetSize() : wxSize(0, 0);
}

void wxSizeGrip::UpdateBitmap()
{
    Refresh();
}

void wxSizeGrip::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (IsEnabled() && m_bitmap.IsOk())
        dc.DrawBitmap(m_bitmap, 0, 0, true);
}

void wxSizeGrip::OnLeftDown(wxMouseEvent& event)
{
    CaptureMouse();
    const wxPoint p = ClientToScreen(event.GetPosition());
    const wxSize size = GetParent()->GetSize();
    m_widthOffset = m_resizeHorizontal ? size.x - p.x : size.x;
    m_heightOffset = m_resizeVertical ? size.y - p.y : size.y;
}

void wxSizeGrip::OnMotion(wxMouseEvent& event)
{
    // GTK delivers drags only to the window that took the press, but a capture
    // check keeps a stray motion from resizing with stale offsets.
    if (!event.LeftIsDown() || !event.Dragging() || !HasCapture())
        return;
    const wxPoint p = ClientToScreen(event.GetPosition());
    int width = m_widthOffset;
    if (m_resizeHorizontal) {
        width = m_widthOffset + p.x;
        if (width < m_minWidth)
            width = m_minWidth;
    }
    int height = m_heightOffset;
    if (m_resizeVertical) {
        height = m_heightOffset + p.y;
        if (height < m_minHeight)
            height = m_minHeight;
    }
    wxWindow* parent = GetParent();
    parent->SetSize(wxDefaultCoord, wxDefaultCoord, width, height, wxSIZE_USE_EXISTING);
    parent->Refresh();
}

void wxSizeGrip::OnLeftUp(wxMouseEvent&)
{
    if (!HasCapture())
        return;
    ReleaseMouse();
    wxNotifyEvent end(wxEVT_SIZEGRIP_END, GetId());
    end.SetEventObject(this);
    end.Allow();
    GetEventHandler()->ProcessEvent(end);
}
