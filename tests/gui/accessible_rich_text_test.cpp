// The accessible text object of a rich-text control: what a screen reader reads of it, what it hears as the text changes, and the edits it makes.
#include <algorithm>
#include <string>
#include <vector>

#include <atk/atk.h>
#include <gtk/gtk.h>
#include <wx/frame.h>
#include <wx/richtext/richtextctrl.h>

#include <gtest/gtest.h>

#include "platform/accessible_rich_text.h"
#include "tests/gui/gui_fixture.h"
#include "wxcommon/rich_text_body.h"

namespace {

/// Three paragraphs: a line break within the second (a symbol 29), a character
/// beyond the basic plane in the third.
const wxString BODY = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<richtext version=\"1.0.0.0\" xmlns=\"http://www.wxwidgets.org\"><paragraphlayout>"
                      "<paragraph><text>Milk and eggs</text></paragraph>"
                      "<paragraph><text>bread</text><symbol>29</symbol><text>butter</text></paragraph>"
                      "<paragraph><text>tea &#128512; now</text></paragraph>"
                      "</paragraphlayout></richtext>";

std::string Taken(gchar* text)
{
    std::string taken = text ? text : "";
    g_free(text);
    return taken;
}

class AccessibleRichTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "Text");
        m_control = new wxRichTextCtrl(m_frame, wxID_ANY, wxString(), wxDefaultPosition, wxSize(400, 300),
                                       wxRE_MULTILINE);
        m_frame->SetClientSize(400, 300);
        m_frame->Show();
        MakeTextAccessible(m_control, "Shopping");
        m_accessible = gtk_widget_get_accessible(m_control->m_wxwindow);
        g_signal_connect(m_accessible, "text-insert", G_CALLBACK(OnInsert), &m_heard);
        g_signal_connect(m_accessible, "text-remove", G_CALLBACK(OnRemove), &m_heard);
        g_signal_connect(m_accessible, "text-caret-moved", G_CALLBACK(OnCaret), &m_heard);
        g_signal_connect(m_accessible, "text-selection-changed", G_CALLBACK(OnSelection), &m_heard);
    }

    void TearDown() override
    {
        if (m_accessible)
            g_signal_handlers_disconnect_by_data(m_accessible, &m_heard);
        m_frame->Destroy();
        Pump();
    }

    void Load(const wxString& xml)
    {
        ASSERT_TRUE(LoadRichTextBody(m_control->GetBuffer(), xml));
        m_control->LayoutContent();
        AccessibleTextReplaced(m_control);
    }

    AtkText* Text() const { return ATK_TEXT(m_accessible); }
    std::string All() const { return Taken(atk_text_get_text(Text(), 0, -1)); }

    std::string StringAt(gint offset, AtkTextGranularity granularity) const
    {
        gint start = 0, end = 0;
        return Taken(atk_text_get_string_at_offset(Text(), offset, granularity, &start, &end));
    }

    // Screen readers still ask by boundary (AT-SPI's GetTextAtOffset and its
    // neighbours), although ATK calls that way deprecated.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    std::string TextAt(gint offset, AtkTextBoundary boundary, gint* start = nullptr) const
    {
        gint from = 0, to = 0;
        std::string text = Taken(atk_text_get_text_at_offset(Text(), offset, boundary, &from, &to));
        if (start)
            *start = from;
        return text;
    }
    std::string TextBefore(gint offset, AtkTextBoundary boundary) const
    {
        gint from = 0, to = 0;
        return Taken(atk_text_get_text_before_offset(Text(), offset, boundary, &from, &to));
    }
    std::string TextAfter(gint offset, AtkTextBoundary boundary, gint* start) const
    {
        gint to = 0;
        return Taken(atk_text_get_text_after_offset(Text(), offset, boundary, start, &to));
    }
    G_GNUC_END_IGNORE_DEPRECATIONS

    /// What was heard since the last call, once the idle time after the change has passed.
    std::vector<std::string> Heard()
    {
        Pump();
        std::vector<std::string> heard;
        heard.swap(m_heard);
        return heard;
    }

    static void OnInsert(AtkText*, gint position, gint length, gchar* text, gpointer heard)
    {
        static_cast<std::vector<std::string>*>(heard)->push_back("insert " + std::to_string(position) + " " +
                                                                 std::to_string(length) + " " + text);
    }
    static void OnRemove(AtkText*, gint position, gint length, gchar* text, gpointer heard)
    {
        static_cast<std::vector<std::string>*>(heard)->push_back("remove " + std::to_string(position) + " " +
                                                                 std::to_string(length) + " " + text);
    }
    static void OnCaret(AtkText*, gint offset, gpointer heard)
    {
        static_cast<std::vector<std::string>*>(heard)->push_back("caret " + std::to_string(offset));
    }
    static void OnSelection(AtkText*, gpointer heard)
    {
        static_cast<std::vector<std::string>*>(heard)->push_back("selection");
    }

    wxFrame* m_frame = nullptr;
    wxRichTextCtrl* m_control = nullptr;
    AtkObject* m_accessible = nullptr;
    std::vector<std::string> m_heard;
};

using Strings = std::vector<std::string>;

// Offsets are the control's positions: a paragraph's end and a line break are
// one "\n" each, a character beyond the basic plane is one character.
TEST_F(AccessibleRichTextTest, GivesTheTextByTheControlsPositions)
{
    EXPECT_EQ(atk_object_get_role(m_accessible), ATK_ROLE_TEXT);
    EXPECT_STREQ(atk_object_get_name(m_accessible), "Shopping");
    AtkStateSet* states = atk_object_ref_state_set(m_accessible);
    for (const AtkStateType state : {ATK_STATE_EDITABLE, ATK_STATE_MULTI_LINE, ATK_STATE_FOCUSABLE})
        EXPECT_TRUE(atk_state_set_contains_state(states, state)) << atk_state_type_get_name(state);
    g_object_unref(states);
    // Renamed with its note.
    SetAccessibleTextName(m_control, "Errands");
    EXPECT_STREQ(atk_object_get_name(m_accessible), "Errands");

    Load(BODY);
    EXPECT_EQ(All(), "Milk and eggs\nbread\nbutter\ntea \xF0\x9F\x98\x80 now");
    ASSERT_EQ(atk_text_get_character_count(Text()), m_control->GetLastPosition());
    for (long position = 0; position < m_control->GetLastPosition(); ++position) {
        const wxString atPosition = m_control->GetRange(position, position + 1);
        if (atPosition.length() == 1 && atPosition[0] != wxRichTextLineBreakChar) {
            EXPECT_EQ(atk_text_get_character_at_offset(Text(), static_cast<gint>(position)), atPosition[0].GetValue())
                << position;
        }
    }
    EXPECT_EQ(atk_text_get_character_at_offset(Text(), 31), 0x1F600u);

    const struct {
        gint offset;
        AtkTextGranularity granularity;
        const char* piece;
    } pieces[] = {
        {2, ATK_TEXT_GRANULARITY_CHAR, "l"},
        {6, ATK_TEXT_GRANULARITY_WORD, "and"},
        {4, ATK_TEXT_GRANULARITY_WORD, "Milk"},
        {6, ATK_TEXT_GRANULARITY_LINE, "Milk and eggs\n"},
        {15, ATK_TEXT_GRANULARITY_LINE, "bread\n"},
        {21, ATK_TEXT_GRANULARITY_LINE, "butter\n"},
        {28, ATK_TEXT_GRANULARITY_LINE, "tea \xF0\x9F\x98\x80 now"},
        {36, ATK_TEXT_GRANULARITY_LINE, "tea \xF0\x9F\x98\x80 now"},
        {17, ATK_TEXT_GRANULARITY_PARAGRAPH, "bread\nbutter\n"},
        {34, ATK_TEXT_GRANULARITY_WORD, "now"},
    };
    for (const auto& p : pieces)
        EXPECT_EQ(StringAt(p.offset, p.granularity), p.piece) << p.offset << " " << p.granularity;
    EXPECT_EQ(TextAt(6, ATK_TEXT_BOUNDARY_WORD_START), "and ");
    EXPECT_EQ(TextAt(15, ATK_TEXT_BOUNDARY_LINE_END), "\nbread");
    EXPECT_EQ(TextBefore(15, ATK_TEXT_BOUNDARY_LINE_START), "Milk and eggs\n");
    gint start = 0, end = 0;
    EXPECT_EQ(TextAfter(15, ATK_TEXT_BOUNDARY_LINE_START, &start), "butter\n");
    EXPECT_EQ(start, 20);

    // Where a character is on the screen, and which character is at a point.
    PumpUntil([&] { return m_control->IsShownOnScreen(); });
    m_control->LayoutContent();
    gint x = 0, y = 0, width = 0, height = 0, nextX = 0;
    atk_text_get_character_extents(Text(), 7, &nextX, &y, &width, &height, ATK_XY_SCREEN);
    atk_text_get_character_extents(Text(), 6, &x, &y, &width, &height, ATK_XY_SCREEN);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    EXPECT_EQ(nextX, x + width);
    EXPECT_EQ(atk_text_get_offset_at_point(Text(), x + width / 2, y + height / 2, ATK_XY_SCREEN), 6);
    const wxPoint window = wxGetTopLevelParent(m_control)->GetScreenPosition();
    EXPECT_EQ(atk_text_get_offset_at_point(Text(), x + width / 2 - window.x, y + height / 2 - window.y, ATK_XY_WINDOW), 6);

    // The caret and the selection are the control's.
    // Speech is cut at the ends of attribute runs: a run holds the offset it was asked for.
    AtkAttributeSet* attributes = atk_text_get_run_attributes(Text(), 6, &start, &end);
    atk_attribute_set_free(attributes);
    EXPECT_LE(start, 6);
    EXPECT_GT(end, 6);

    EXPECT_TRUE(atk_text_set_caret_offset(Text(), 16));
    EXPECT_EQ(m_control->GetInsertionPoint(), 16);
    EXPECT_EQ(atk_text_get_caret_offset(Text()), 16);
    EXPECT_EQ(atk_text_get_n_selections(Text()), 0);
    EXPECT_TRUE(atk_text_set_selection(Text(), 0, 5, 13));
    long from = 0, to = 0;
    m_control->GetSelection(&from, &to);
    EXPECT_EQ(from, 5);
    EXPECT_EQ(to, 13);
    EXPECT_EQ(atk_text_get_n_selections(Text()), 1);
    EXPECT_EQ(Taken(atk_text_get_selection(Text(), 0, &start, &end)), "and eggs");
    EXPECT_TRUE(atk_text_remove_selection(Text(), 0));
    EXPECT_FALSE(m_control->HasSelection());
}

// Typing, deleting, undoing, replacing the whole text and moving the caret are
// each heard, as soon as the control is idle again.
TEST_F(AccessibleRichTextTest, TellsEachChangeAndCaretMove)
{
    Load(BODY);
    All();
    Heard();

    m_control->SetInsertionPoint(5);
    m_control->WriteText("fresh ");
    EXPECT_EQ(Heard(), (Strings{"insert 5 6 fresh ", "caret 11"}));
    m_control->Remove(0, 5);
    EXPECT_EQ(Heard(), (Strings{"remove 0 5 Milk ", "caret 0"}));
    m_control->Undo();
    EXPECT_EQ(Heard().front(), "insert 0 5 Milk ");
    EXPECT_EQ(All(), "Milk fresh and eggs\nbread\nbutter\ntea \xF0\x9F\x98\x80 now");
    // A paragraph ended after another's end: heard after the run of line ends.
    m_control->SetInsertionPoint(19);
    m_control->Newline();
    EXPECT_EQ(Heard(), (Strings{"insert 20 1 \n", "caret 20"}));

    // A document loaded over the text: what changed, removed and inserted.
    Load("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<richtext version=\"1.0.0.0\" xmlns=\"http://www.wxwidgets.org\">"
         "<paragraphlayout><paragraph><text>Milk only</text></paragraph></paragraphlayout></richtext>");
    const Strings loaded = Heard();
    ASSERT_GE(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].substr(0, 9), "remove 5 ");
    EXPECT_EQ(loaded[1], "insert 5 4 only");
    EXPECT_EQ(All(), "Milk only");

    m_control->SetSelection(0, 4);
    const Strings selected = Heard();
    EXPECT_NE(std::find(selected.begin(), selected.end(), "selection"), selected.end());
    m_control->SelectNone();
    m_control->SetInsertionPoint(9);
    EXPECT_EQ(Heard(), (Strings{"caret 9", "selection"}));
    // Nothing new, nothing heard.
    EXPECT_EQ(Heard(), Strings{});
}

// Until assistive technology asks for the text, a change costs no text: no
// text is built and nothing is told of it; the text read after has it.
TEST_F(AccessibleRichTextTest, BuildsNoTextUntilAsked)
{
    Load(BODY);
    m_control->SetInsertionPoint(0);
    m_control->WriteText("Fresh ");
    const Strings heard = Heard();
    EXPECT_EQ(std::count_if(heard.begin(), heard.end(), [](const std::string& e) { return e.rfind("insert", 0) == 0; }),
              0);
    EXPECT_EQ(All().substr(0, 10), "Fresh Milk");
}

// Edits from assistive technology go through the control's commands: they can
// be undone, and the text counts as changed (the note is saved).
TEST_F(AccessibleRichTextTest, EditsAsTheUserWould)
{
    Load(BODY);
    m_control->DiscardEdits();
    gint position = 4;
    atk_editable_text_insert_text(ATK_EDITABLE_TEXT(m_accessible), " fresh", -1, &position);
    EXPECT_EQ(position, 10);
    EXPECT_EQ(m_control->GetRange(0, 19), "Milk fresh and eggs");
    EXPECT_TRUE(m_control->IsModified());
    atk_editable_text_delete_text(ATK_EDITABLE_TEXT(m_accessible), 0, 5);
    EXPECT_EQ(m_control->GetRange(0, 14), "fresh and eggs");
    m_control->Undo();
    EXPECT_EQ(m_control->GetRange(0, 19), "Milk fresh and eggs");
    atk_editable_text_set_text_contents(ATK_EDITABLE_TEXT(m_accessible), "all new");
    EXPECT_EQ(m_control->GetValue(), "all new");
    EXPECT_EQ(All(), "all new");

    // A read-only text refuses every edit.
    m_control->SetEditable(false);
    m_control->DiscardEdits();
    position = 0;
    atk_editable_text_insert_text(ATK_EDITABLE_TEXT(m_accessible), "x", -1, &position);
    atk_editable_text_delete_text(ATK_EDITABLE_TEXT(m_accessible), 0, 3);
    atk_editable_text_set_text_contents(ATK_EDITABLE_TEXT(m_accessible), "other");
    EXPECT_EQ(m_control->GetValue(), "all new");
    EXPECT_FALSE(m_control->IsModified());
    AtkStateSet* states = atk_object_ref_state_set(m_accessible);
    EXPECT_FALSE(atk_state_set_contains_state(states, ATK_STATE_EDITABLE));
    EXPECT_TRUE(atk_state_set_contains_state(states, ATK_STATE_READ_ONLY));
    g_object_unref(states);
}

// The object outlives its control when assistive technology holds it: it then
// answers as an empty text and takes no edits.
TEST_F(AccessibleRichTextTest, OutlivesItsControlHarmlessly)
{
    Load(BODY);
    AtkObject* held = m_accessible;
    g_object_ref(held);
    g_signal_handlers_disconnect_by_data(held, &m_heard);
    m_accessible = nullptr;
    m_control->Destroy();
    Pump();
    gint position = 0;
    atk_editable_text_insert_text(ATK_EDITABLE_TEXT(held), "x", -1, &position);
    EXPECT_EQ(Taken(atk_text_get_text(ATK_TEXT(held), 0, -1)), "");
    EXPECT_EQ(atk_text_get_character_count(ATK_TEXT(held)), 0);
    AtkStateSet* states = atk_object_ref_state_set(held);
    EXPECT_TRUE(atk_state_set_contains_state(states, ATK_STATE_DEFUNCT));
    g_object_unref(states);
    g_object_unref(held);
}

} // namespace
