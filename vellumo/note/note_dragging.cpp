// NoteWidget dragging: moving a note by its title row or edges, a click on the painted text, and the size grips.
#include <wx/window.h>

#include "platform/window_raise.h"
#include "vellumo/note/note_widget.h"

void NoteWidget::OnLeftDown(wxMouseEvent& event)
{
    auto* source = wxDynamicCast(event.GetEventObject(), wxWindow);
    if (!source)
        source = this;
    if (source == this && !m_minimized && GetBodyArea().Contains(event.GetPosition())) {
        // A click on the painted text is a click in the body: the control
        // takes over, with the caret where the click was. (The activation
        // that came with the click may have created the control already.)
        // The click is handed to the control as its own, once this press has
        // been handled, so that the caret lands as any click in it would put it.
        const wxPoint inBody = event.GetPosition() - GetBodyArea().GetPosition();
        const long time = event.GetTimestamp();
        GetBody();
        CallAfter([this, inBody, time] {
            m_body->LayoutContent();
            // On a busy desktop the click may be handled only after the user
            // went on (a click on the tray icon made a new note): handed to
            // the control, it would make this note the active one again.
            if (!IsInputStillCurrent(this, time))
                return;
            for (const wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
                wxMouseEvent click(type);
                click.SetPosition(inBody);
                click.SetLeftDown(type == wxEVT_LEFT_DOWN);
                click.SetEventObject(m_body);
                click.SetId(m_body->GetId());
                m_body->GetEventHandler()->ProcessEvent(click);
            }
        });
        return;
    }
    if (!HasCapture())
        CaptureMouse();
    const wxPoint screen = source->ClientToScreen(event.GetPosition());
    m_dragOffset = screen - m_place;
}

void NoteWidget::OnMotion(wxMouseEvent& event)
{
    if (!HasCapture() || !event.LeftIsDown() || !event.Dragging())
        return;
    const wxPoint screen = ClientToScreen(event.GetPosition());
    MoveTo(screen - m_dragOffset);
    MarkShownModified();
}

void NoteWidget::OnLeftUp(wxMouseEvent&)
{
    if (HasCapture())
        ReleaseMouse();
}

void NoteWidget::OnGripEnd(wxNotifyEvent&)
{
    const wxSize size = GetSize();
    m_expandedWidth = size.x;
    if (!m_minimized)
        m_expandedHeight = size.y;
    MarkShownModified();
}
