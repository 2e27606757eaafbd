// The start-up floor: the least a wx program must do to show N notes (one window and one rich-text control each).
#include <cstdlib>
#include <string>

#include <wx/app.h>
#include <wx/crt.h>
#include <wx/frame.h>

#include "bench/floor_note.h"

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
    void ShowNote(int index) { MakeFloorNote(m_owner, index)->Show(); }

    wxFrame* m_owner = nullptr;
};

} // namespace

wxIMPLEMENT_APP(FloorApp);
