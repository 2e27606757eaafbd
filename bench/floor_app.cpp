// The start-up floor: the least a wx program must do to show N notes (one window and one rich-text control each).
#include <cstdlib>
#include <string>

#include <wx/app.h>
#include <wx/crt.h>
#include <wx/frame.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/richtext/richtextxml.h>

#include "bench/startup_notes.h"

namespace {

class FloorApp : public wxApp {
public:
    bool OnInit() override
    {
        if (argc != 2) {
            wxPrintf("usage: %s NOTE_COUNT\n", argv[0]);
            return false;
        }
        const long count = std::strtol(argv[1].utf8_str(), nullptr, 10);
        // Like the note program: one hidden frame owns every note window.
        m_owner = new wxFrame(nullptr, wxID_ANY, "Floor owner", wxPoint(0, 0), wxSize(200, 200),
                              wxBORDER_NONE | wxFRAME_NO_TASKBAR);
        for (int i = 0; i < count; ++i)
            ShowNote(i);
        return true;
    }

private:
    void ShowNote(int index)
    {
        const BenchPoint pos = BenchNotePosition(index);
        auto* frame = new wxFrame(m_owner, wxID_ANY, wxString::FromUTF8(BenchNoteTitle(index)),
                                  wxPoint(pos.x, pos.y), wxSize(200, 150),
                                  wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxFRAME_FLOAT_ON_PARENT);
        auto* body = new wxRichTextCtrl(frame, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                        wxRE_MULTILINE | wxNO_BORDER);
        // Parsed per window, as each note parses its own body.
        const std::string& xml = BenchNoteBodyXml();
        wxMemoryInputStream in(xml.data(), xml.size());
        wxRichTextXMLHandler handler;
        handler.LoadFile(&body->GetBuffer(), in);
        body->LayoutContent();
        frame->Show();
    }

    wxFrame* m_owner = nullptr;
};

} // namespace

wxIMPLEMENT_APP(FloorApp);
