// The floor's note: the least a wx program needs for one note (a window and a rich-text control).
#pragma once

#include <string>

#include <wx/frame.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/richtext/richtextxml.h>

#include "bench/startup_notes.h"

/// One floor note, owned by `owner` like the note program's notes, with the
/// benchmark's body parsed as each note parses its own; not shown yet.
inline wxFrame* MakeFloorNote(wxWindow* owner, int index)
{
    const BenchPoint pos = BenchNotePosition(index);
    auto* frame = new wxFrame(owner, wxID_ANY, wxString::FromUTF8(BenchNoteTitle(index)), wxPoint(pos.x, pos.y),
                              wxSize(200, 150), wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxFRAME_FLOAT_ON_PARENT);
    auto* body = new wxRichTextCtrl(frame, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                    wxRE_MULTILINE | wxNO_BORDER);
    const std::string& xml = BenchNoteBodyXml();
    wxMemoryInputStream in(xml.data(), xml.size());
    wxRichTextXMLHandler handler;
    handler.LoadFile(&body->GetBuffer(), in);
    body->LayoutContent();
    return frame;
}
