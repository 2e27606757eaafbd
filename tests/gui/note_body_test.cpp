// A note's body before its editing control exists: painted text, the first click, and saves; the paint surface.
#include <algorithm>

#include <cairo.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/graphics.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/richtext/richtextxml.h>
#include <wx/uiaction.h>

#include "tests/gui/gui_fixture.h"
#include "vellumo/core/note_frame.h"
#include "vellumo/note/fixed_resolution_dc.h"
#include "vellumo/note/note_widget.h"
#include "wxcommon/wx_text.h"

namespace {

const wxString FORMATTED_BODY =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<richtext version=\"1.0.0.0\" xmlns=\"http://www.wxwidgets.org\">\n"
    "  <paragraphlayout textcolor=\"#000000\" fontpointsize=\"10\" fontfamily=\"70\" fontstyle=\"90\" "
    "fontweight=\"90\" fontunderlined=\"0\" fontface=\"Verdana\">\n"
    "    <paragraph>\n      <text fontweight=\"92\">milk</text>\n    </paragraph>\n"
    "    <paragraph>\n      <text>eggs</text>\n    </paragraph>\n"
    "  </paragraphlayout>\n</richtext>\n";

class NoteBodyTest : public VellumoTest {
protected:
    /// Two notes with the formatted body and two empty ones, side by side. The
    /// window manager focuses at most one, so one of each kind has no editor.
    void StartWithNotes()
    {
        WriteDefaultConfig();
        const char* titles[] = {"Text 1", "Text 2", "Empty 1", "Empty 2"};
        for (int i = 0; i < 4; ++i) {
            NoteFile note = MakeNoteFile(titles[i]);
            if (i < 2)
                note.body = FromWx(FORMATTED_BODY);
            note.header.x = 40 + i * 260;
            note.header.y = 100;
            WriteNote(wxString::Format("2026010112000%d", i), note);
        }
        m_frame = StartFrame();
        ASSERT_EQ(m_frame->m_notes.size(), 4u);
        // Every note on screen, and the focus the window manager gives as it maps them given.
        ASSERT_TRUE(PumpUntil([&] {
            return std::all_of(m_frame->m_notes.begin(), m_frame->m_notes.end(),
                               [](NoteWidget* note) { return ShownAt(note, note->GetPlace()); });
        }));
        ASSERT_TRUE(SettleWithWindowManager());
        for (NoteWidget* note : m_frame->m_notes) {
            if (note->HasBodyControl())
                continue;
            (note->GetTitleLabel().StartsWith("Text") ? m_text : m_empty) = note;
        }
        ASSERT_TRUE(m_text && m_empty);
    }

    /// Repaints the window and waits until it has painted.
    static bool Repainted(wxWindow* window)
    {
        bool painted = false;
        const auto onPaint = [&](wxPaintEvent& event) {
            painted = true;
            event.Skip();
        };
        window->Bind(wxEVT_PAINT, onPaint);
        window->Refresh();
        const bool done = PumpUntil([&] { return painted; });
        window->Unbind(wxEVT_PAINT, onPaint);
        return done;
    }

    /// The note's body area as it is on screen.
    static wxImage BodyShot(NoteWidget* note)
    {
        const wxRect area = note->GetBodyArea();
        wxBitmap shot(area.width, area.height);
        {
            wxMemoryDC memory(shot);
            wxClientDC client(note);
            memory.Blit(0, 0, area.width, area.height, &client, area.x, area.y);
        }
        return shot.ConvertToImage();
    }

    /// Pixels that differ between two images of the same size.
    static int CountDifferent(const wxImage& a, const wxImage& b)
    {
        int count = 0;
        for (int y = 0; y < a.GetHeight(); ++y) {
            for (int x = 0; x < a.GetWidth(); ++x) {
                if (a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                    a.GetBlue(x, y) != b.GetBlue(x, y))
                    ++count;
            }
        }
        return count;
    }

    /// Pixels of the image that are not of the given colour.
    static int CountOtherThan(const wxImage& image, const wxColour& colour)
    {
        wxImage plain(image.GetSize());
        plain.SetRGB(wxRect(image.GetSize()), colour.Red(), colour.Green(), colour.Blue());
        return CountDifferent(image, plain);
    }

    NoteFrame* m_frame = nullptr;
    NoteWidget* m_text = nullptr;   ///< a note with text and no editor
    NoteWidget* m_empty = nullptr;  ///< an empty note with no editor
};

} // namespace

TEST_F(NoteBodyTest, NoteWithoutEditorPaintsItsText)
{
    StartWithNotes();
    ASSERT_FALSE(m_text->HasBodyControl() || m_empty->HasBodyControl());
    ASSERT_TRUE(Repainted(m_text));
    ASSERT_TRUE(Repainted(m_empty));
    const wxImage painted = BodyShot(m_text);
    EXPECT_GT(CountOtherThan(painted, m_text->GetPaperColour()), 40);
    EXPECT_EQ(CountOtherThan(BodyShot(m_empty), m_empty->GetPaperColour()), 0);

    // The editor, once it exists, shows the same text at the same place, line for line.
    const wxRect area = m_text->GetBodyArea();
    wxRichTextCtrl* body = m_text->GetBody();
    EXPECT_EQ(body->GetValue(), "milk\neggs");
    EXPECT_EQ(body->GetRect(), area);
    ASSERT_TRUE(Repainted(body));
    const wxImage edited = BodyShot(m_text);
    ASSERT_EQ(edited.GetSize(), painted.GetSize());
    EXPECT_LT(CountDifferent(painted, edited), 20);
    EXPECT_FALSE(m_text->IsModified());
}

TEST_F(NoteBodyTest, FirstClickInTheTextPutsTheCaretThere)
{
    StartWithNotes();
    // A click on the second painted line, just after its second letter.
    const wxRect area = m_text->GetBodyArea();
    wxClientDC dc(m_text);
    dc.SetFont(wxFont(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Verdana"));
    const int lineHeight = dc.GetCharHeight();
    const wxPoint target(area.x + 4 + dc.GetTextExtent("eg").x, area.y + 4 + lineHeight + lineHeight / 2);
    wxUIActionSimulator sim;
    sim.MouseMove(m_text->ClientToScreen(target));
    Pump(80);
    sim.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return m_text->HasBodyControl(); }));
    wxRichTextCtrl* body = m_text->GetBody();
    EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == body; }));
    const long caret = body->GetInsertionPoint();
    EXPECT_GE(caret, 6);
    EXPECT_LE(caret, 8);
    EXPECT_FALSE(m_text->IsModified());
}

TEST_F(NoteBodyTest, SaveWithoutEditorKeepsBodyAndCarriesChangesOver)
{
    StartWithNotes();
    // A window of its own, never shown, so nothing creates its editor behind the test's back.
    auto* note = new NoteWidget(m_frame, 10001, "Note", wxDefaultPosition, wxSize(200, 150),
                                wxNO_BORDER | wxFRAME_FLOAT_ON_PARENT | wxFRAME_NO_TASKBAR);
    ASSERT_EQ(note->LoadFromFile(NotesDir(), "20260101120000", false), LoadResult::Ok);
    ASSERT_FALSE(note->HasBodyControl());
    note->SetForegroundColour(wxColour(0, 0, 200));
    note->MarkModified();
    ASSERT_TRUE(note->SaveCopyAs(NotesDir(), "saved copy"));
    EXPECT_FALSE(note->HasBodyControl());

    NoteFile saved;
    ASSERT_TRUE(ReadNote("saved copy", saved));
    EXPECT_EQ(saved.header.textColour.b, 200);
    wxRichTextBuffer reread;
    const wxString savedXml = ToWx(saved.body);
    const wxScopedCharBuffer utf8 = savedXml.ToUTF8();
    wxMemoryInputStream in(utf8.data(), utf8.length());
    wxRichTextXMLHandler handler;
    ASSERT_TRUE(handler.LoadFile(&reread, in));
    EXPECT_EQ(reread.GetText(), "milk\neggs");
    wxRichTextBuffer original;
    const wxScopedCharBuffer originalUtf8 = FORMATTED_BODY.ToUTF8();
    wxMemoryInputStream originalIn(originalUtf8.data(), originalUtf8.length());
    ASSERT_TRUE(handler.LoadFile(&original, originalIn));
    wxRichTextAttr bold, expectedBold;
    ASSERT_TRUE(reread.GetStyle(1, bold));
    ASSERT_TRUE(original.GetStyle(1, expectedBold));
    EXPECT_EQ(bold.GetFontWeight(), expectedBold.GetFontWeight());
    EXPECT_NE(bold.GetFontWeight(), wxFONTWEIGHT_NORMAL);
    EXPECT_EQ(reread.GetBasicStyle().GetTextColour(), wxColour(0, 0, 200));

    // A change made before the editor exists (a drag moves and marks the note) is still a change once it does.
    note->MoveTo(note->GetPlace() + wxPoint(5, 5));
    note->MarkModified();
    ASSERT_TRUE(note->IsModified());
    wxRichTextCtrl* body = note->GetBody();
    EXPECT_TRUE(note->IsModified());
    EXPECT_EQ(body->GetValue(), "milk\neggs");
    EXPECT_EQ(body->GetForegroundColour(), wxColour(0, 0, 200));
    EXPECT_EQ(body->GetBasicStyle().GetTextColour(), wxColour(0, 0, 200));
    note->DiscardEdits();
    note->Destroy();
}

namespace {

/// A window that paints through a FixedResolutionDC, as a note does, and
/// records the paint surface's reference count before and after.
class CountingWindow : public wxWindow {
public:
    explicit CountingWindow(wxWindow* parent) : wxWindow(parent, wxID_ANY)
    {
        Bind(wxEVT_PAINT, &CountingWindow::OnPaint, this);
    }

    int paints = 0;
    unsigned before = 0;
    unsigned after = 0;

private:
    void OnPaint(wxPaintEvent&)
    {
        wxPaintDC paint(this);
        auto* cr = static_cast<cairo_t*>(paint.GetGraphicsContext()->GetNativeContext());
        before = cairo_get_reference_count(cr);
        {
            FixedResolutionDC dc(paint, wxSize(96, 96));
            dc.SetClippingRegion(wxRect(0, 0, 20, 20));
            dc.DrawRectangle(0, 0, 10, 10);
        }
        after = cairo_get_reference_count(cr);
        ++paints;
    }
};

} // namespace

// Each paint surface holds the whole window's drawing state; one reference
// kept past the paint keeps it, and the program grew with every repaint.
TEST_F(VellumoTest, APaintThroughTheFixedResolutionDCReleasesItsSurface)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Paint", wxPoint(50, 50), wxSize(120, 120));
    auto* window = new CountingWindow(frame);
    frame->Show();
    ASSERT_TRUE(PumpUntil([&] { return window->paints > 0; }));
    EXPECT_EQ(window->after, window->before);
    frame->Destroy();
    Pump();
}
