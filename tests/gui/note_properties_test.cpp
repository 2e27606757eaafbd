// The note properties dialog: what OK applies and Cancel does not, the colour
// swatches, the alarm controls and the date's calendar on real keys, the
// templates page, the start with the session, the info page, and a note that
// a reload removes while its dialog is open.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combo.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/html/htmlwin.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/uiaction.h>

#include "common/alarm_math.h"
#include "common/autostart_entry.h"
#include "common/note_file.h"
#include "tests/gui/dialog_expectations.h"
#include "tests/gui/gui_fixture.h"
#include "vellumo/core/note_frame.h"
#include "vellumo/note/note_widget.h"
#include "vellumo/properties/note_properties.h"
#include "wxcommon/wx_text.h"

namespace fs = std::filesystem;

namespace {

/// Works the properties dialog through `act`, then closes it with `button`
/// (wxID_OK runs the dialog's own OK handler, as a click does).
class ExpectProperties : public wxExpectModalBase<NoteProperties, ExpectProperties> {
public:
    ExpectProperties(std::function<void(NoteProperties*)> act, int button) : m_act(std::move(act)), m_button(button)
    {
    }

protected:
    int OnInvoked(NoteProperties* dlg) const override
    {
        m_act(dlg);
        if (m_button == wxID_OK)
            Click(dlg->FindWindow(wxID_OK));
        return m_button;
    }

public:
    static void Click(wxWindow* button)
    {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }

private:
    std::function<void(NoteProperties*)> m_act;
    int m_button;
};

/// A colour dialog the user cancels.
class CancelColour : public wxExpectModalBase<wxColourDialog, CancelColour> {
protected:
    int OnInvoked(wxColourDialog*) const override { return wxID_CANCEL; }
};

void Check(wxCheckBox* box, bool value)
{
    box->SetValue(value);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(value);
    box->GetEventHandler()->ProcessEvent(event);
}

void SetDate(wxDatePickerCtrl* date, const wxDateTime& value)
{
    date->SetValue(value);
    wxDateEvent event(date, value, wxEVT_DATE_CHANGED);
    date->GetEventHandler()->ProcessEvent(event);
}

/// A list box item clicked (selected) or double-clicked.
void ListEvent(wxListBox* list, wxEventType type, int index)
{
    list->SetSelection(index);
    wxCommandEvent event(type, list->GetId());
    event.SetEventObject(list);
    event.SetInt(index);
    event.SetString(list->GetString(static_cast<unsigned>(index)));
    list->GetEventHandler()->ProcessEvent(event);
}

std::vector<wxString> Items(const wxItemContainerImmutable* list)
{
    std::vector<wxString> items;
    for (unsigned i = 0; i < list->GetCount(); ++i)
        items.push_back(list->GetString(i));
    return items;
}

/// Regular files directly in dir, sorted.
std::vector<wxString> FilesIn(const wxString& dir)
{
    std::vector<wxString> names;
    for (const auto& entry : fs::directory_iterator(ToPath(dir)))
        if (entry.is_regular_file())
            names.push_back(wxString(entry.path().filename().string()));
    std::sort(names.begin(), names.end());
    return names;
}

wxColour Swatch(const wxButton* button)
{
    return button->GetBackgroundColour();
}

class NotePropertiesTest : public VellumoTest {
protected:
    void SetUp() override
    {
        VellumoTest::SetUp();
        WriteDefaultConfig();
        NoteFile file = MakeNoteFile("Hello", "twelve chars");
        file.header.paperColour = {0, 0, 255};
        file.header.textColour = {0, 0, 0};
        file.header.titleColour = {10, 20, 30};  // stored, not the mean of the two
        file.header.opacity = 1;
        WriteNote("20260101120000", file);
        m_frame = StartFrame();
        ASSERT_EQ(m_frame->m_notes.size(), 1u);
        m_note = m_frame->m_notes[0];
    }

    void OpenProperties(std::function<void(NoteProperties*)> act, int button)
    {
        wxTEST_DIALOG(Command(ID_NOTE_PROPERTIES), ExpectProperties(std::move(act), button));
    }

    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_note);
        m_note->GetEventHandler()->ProcessEvent(event);
    }

    wxString TemplatesDir() const { return m_frame->m_userTemplatesDir; }
    bool TemplateExists(const wxString& name) const
    {
        return fs::is_regular_file(ToPath(TemplatesDir() + "/" + name));
    }

    NoteFrame* m_frame = nullptr;
    NoteWidget* m_note = nullptr;
};

TEST_F(NotePropertiesTest, CancelAppliesNothingYetTheNoteIsMarkedModifiedAndReArmed)
{
    ASSERT_FALSE(m_note->IsModified());
    // An hourly alarm that fell due a day ago.
    const std::int32_t due = static_cast<std::int32_t>(wxDateTime::GetTimeNow()) / 3600 * 3600 - 24 * 3600;
    m_note->m_alarmTime = due;
    m_note->m_alarmDue = true;
    m_note->m_repeatCount = 1;
    m_note->m_repeatUnit = REPEAT_HOURS;
    OpenProperties(
        [](NoteProperties* dlg) {
            wxTEST_DIALOG(ExpectProperties::Click(dlg->m_paperButton), ExpectColour(wxColour(255, 0, 0)));
            dlg->m_transparencySlider->SetValue(4);
            SetDate(dlg->m_alarmDate, wxDateTime::Today() + wxDateSpan::Day());
            Check(dlg->m_keepTransparencyCheck, true);
            // Nothing reaches the note while the dialog is open.
            EXPECT_EQ(dlg->m_note->GetPaperColour(), wxColour(0, 0, 255));
        },
        wxID_CANCEL);
    EXPECT_EQ(m_note->GetPaperColour(), wxColour(0, 0, 255));
    EXPECT_EQ(m_note->GetTitleColour(), wxColour(10, 20, 30));
    EXPECT_EQ(m_note->GetOpacity(), 1);
    EXPECT_FALSE(m_frame->m_keepTransparency);
    EXPECT_TRUE(m_note->IsModified());
    // Moved on by whole hours to the first one after the current quarter hour.
    EXPECT_GE(m_note->m_alarmTime, NextSlotBoundary(wxDateTime::GetTimeNow(), 15 * 60) - 15 * 60);
    EXPECT_LT(m_note->m_alarmTime, static_cast<std::int32_t>(wxDateTime::GetTimeNow()) + 3600);
    EXPECT_EQ((m_note->m_alarmTime - due) % 3600, 0);
}

TEST_F(NotePropertiesTest, OkAppliesColoursOpacityAndAlarmAndTheNoteSavesThem)
{
    const wxDateTime tomorrow = wxDateTime::Today() + wxDateSpan::Day();
    OpenProperties(
        [&](NoteProperties* dlg) {
            // The stored title colour shows as stored, and the slider clamps a level below 2.
            EXPECT_EQ(Swatch(dlg->m_titleButton), wxColour(10, 20, 30));
            EXPECT_FALSE(dlg->m_titleButton->IsEnabled());
            EXPECT_EQ(dlg->m_transparencySlider->GetValue(), 2);
            wxTEST_DIALOG(ExpectProperties::Click(dlg->m_paperButton), ExpectColour(wxColour(255, 255, 128)));
            EXPECT_EQ(Swatch(dlg->m_titleButton), wxColour(127, 127, 64));
            dlg->m_transparencySlider->SetValue(7);
            SetDate(dlg->m_alarmDate, tomorrow);
            dlg->m_alarmHour->SetSelection(13);
            dlg->m_alarmMinute->SetSelection(3);
            Check(dlg->m_repeatCheck, true);
            dlg->m_repeatCountSpin->SetValue(2);
            dlg->m_repeatUnitList->SetSelection(REPEAT_WEEKS);
        },
        wxID_OK);
    EXPECT_EQ(m_note->GetPaperColour(), wxColour(255, 255, 128));
    EXPECT_EQ(m_note->GetTitleColour(), wxColour(127, 127, 64));
    EXPECT_EQ(m_note->GetOpacity(), 7);
    wxDateTime expected = tomorrow;
    expected.SetHour(13).SetMinute(45);
    EXPECT_EQ(m_note->m_alarmTime, static_cast<std::int32_t>(expected.GetTicks()));
    EXPECT_FALSE(m_note->m_alarmDue);

    // The note's own saving writes it all.
    ASSERT_TRUE(m_note->IsModified());
    ASSERT_TRUE(m_note->Save());
    NoteFile saved;
    ASSERT_TRUE(ReadNote("20260101120000", saved));
    EXPECT_EQ(saved.header.paperColour.g, 255);
    EXPECT_EQ(saved.header.paperColour.b, 128);
    EXPECT_EQ(saved.header.titleColour.b, 64);
    EXPECT_EQ(saved.header.opacity, 7);
    EXPECT_EQ(saved.header.alarmTime, static_cast<std::int32_t>(expected.GetTicks()));
    EXPECT_EQ(saved.header.repeatCount, 2);
    EXPECT_EQ(saved.header.repeatUnit, REPEAT_WEEKS);
}

TEST_F(NotePropertiesTest, TitleColourFollowsPaperAndTextUnlessItIsTheUsers)
{
    OpenProperties(
        [](NoteProperties* dlg) {
            // A cancelled chooser changes no swatch and generates nothing.
            wxTEST_DIALOG(ExpectProperties::Click(dlg->m_textButton), CancelColour());
            EXPECT_EQ(Swatch(dlg->m_titleButton), wxColour(10, 20, 30));
            wxTEST_DIALOG(ExpectProperties::Click(dlg->m_textButton), ExpectColour(wxColour(100, 0, 51)));
            EXPECT_EQ(Swatch(dlg->m_titleButton), wxColour(50, 0, 153));

            Check(dlg->m_customTitleCheck, true);
            EXPECT_TRUE(dlg->m_titleButton->IsEnabled());
            EXPECT_EQ(Swatch(dlg->m_titleButton), wxColour(50, 0, 153));
            wxTEST_DIALOG(ExpectProperties::Click(dlg->m_titleButton), ExpectColour(wxColour(1, 2, 3)));
            wxTEST_DIALOG(ExpectProperties::Click(dlg->m_paperButton), ExpectColour(wxColour(200, 200, 200)));
            EXPECT_EQ(Swatch(dlg->m_titleButton), wxColour(1, 2, 3));

            Check(dlg->m_customTitleCheck, false);
            EXPECT_FALSE(dlg->m_titleButton->IsEnabled());
            EXPECT_EQ(Swatch(dlg->m_titleButton), wxColour(150, 100, 125));
        },
        wxID_OK);
    EXPECT_FALSE(m_note->m_customTitle);
    EXPECT_EQ(m_note->GetTitleColour(), wxColour(150, 100, 125));
}

TEST_F(NotePropertiesTest, AlarmControlsShowTheStoredQuarterAndStoreWhatTheyShow)
{
    // Tomorrow 10:40 shows as 10 AM and 30 minutes; OK stores 10:30.
    wxDateTime stored = wxDateTime::Today() + wxDateSpan::Day();
    stored.SetHour(10).SetMinute(40);
    m_note->m_alarmTime = static_cast<std::int32_t>(stored.GetTicks());
    m_note->m_repeatCount = 3;
    m_note->m_repeatUnit = 7;  // names no span
    OpenProperties(
        [&](NoteProperties* dlg) {
            EXPECT_EQ(dlg->m_alarmHour->GetStringSelection(), "10 AM");
            EXPECT_EQ(dlg->m_alarmMinute->GetStringSelection(), "30 minutes");
            EXPECT_TRUE(dlg->m_repeatCheck->GetValue());
            EXPECT_EQ(dlg->m_repeatCountSpin->GetValue(), 3);
            EXPECT_EQ(dlg->m_repeatUnitList->GetSelection(), wxNOT_FOUND);
            EXPECT_TRUE(dlg->m_repeatUnitList->IsEnabled());

            const std::vector<wxString> hours = Items(dlg->m_alarmHour);
            ASSERT_EQ(hours.size(), 24u);
            EXPECT_EQ(hours[0], "0 AM - Midnight");
            EXPECT_EQ(hours[11], "11 AM");
            EXPECT_EQ(hours[12], "12 PM - Noon");
            EXPECT_EQ(hours[23], "11 PM");
            EXPECT_EQ(Items(dlg->m_alarmMinute),
                      (std::vector<wxString>{"00 minutes", "15 minutes", "30 minutes", "45 minutes"}));
            EXPECT_EQ(Items(dlg->m_repeatUnitList), (std::vector<wxString>{"Quarters of hour", "Hours", "Days",
                                                                          "Weeks", "Months", "Years"}));
            // Changing the date keeps the time.
            SetDate(dlg->m_alarmDate, wxDateTime::Today() + wxDateSpan::Days(2));
            EXPECT_EQ(dlg->m_alarmHour->GetSelection(), 10);
            SetDate(dlg->m_alarmDate, wxDateTime::Today() + wxDateSpan::Day());
        },
        wxID_OK);
    wxDateTime expected = stored;
    expected.SetMinute(30);
    EXPECT_EQ(m_note->m_alarmTime, static_cast<std::int32_t>(expected.GetTicks()));
    EXPECT_EQ(m_note->m_repeatCount, 3);
    EXPECT_EQ(m_note->m_repeatUnit, REPEAT_DAYS);

    // Clearing the date removes the alarm; the repeat controls go grey and keep their values.
    OpenProperties(
        [](NoteProperties* dlg) {
            SetDate(dlg->m_alarmDate, wxInvalidDateTime);
            EXPECT_FALSE(dlg->m_alarmHour->IsEnabled());
            EXPECT_FALSE(dlg->m_repeatCheck->IsEnabled());
            EXPECT_FALSE(dlg->m_repeatUnitList->IsEnabled());
        },
        wxID_OK);
    EXPECT_EQ(m_note->m_alarmTime, 0);
    EXPECT_FALSE(m_note->m_alarmDue);
}

// "Set alarm" is the alarm's visible on and off: off takes the date away and
// greys out the time and repeat controls, on gives back the date the box showed.
TEST_F(NotePropertiesTest, SetAlarmCheckTurnsTheAlarmOnAndOff)
{
    const auto alarmControls = [](NoteProperties* dlg) {
        return std::vector<wxWindow*>{dlg->m_alarmHour, dlg->m_alarmMinute, dlg->m_repeatCheck};
    };
    const auto expectEnabled = [&](NoteProperties* dlg, bool enabled) {
        for (wxWindow* control : alarmControls(dlg))
            EXPECT_EQ(control->IsEnabled(), enabled) << control->GetId();
        // A date typed in turns the alarm on: the date control is always there for it.
        EXPECT_TRUE(dlg->m_alarmDate->IsEnabled());
    };
    const wxDateTime tomorrow = wxDateTime::Today() + wxDateSpan::Day();
    OpenProperties(
        [&](NoteProperties* dlg) {
            auto* set = wxDynamicCast(dlg->FindWindow(ID_PROPS_ALARM_SET), wxCheckBox);
            ASSERT_EQ(set, dlg->m_alarmSetCheck);
            EXPECT_EQ(set->GetLabel(), "Set alarm");
            EXPECT_FALSE(set->GetValue());
            expectEnabled(dlg, false);
            Check(set, true);
            EXPECT_EQ(dlg->m_alarmDate->GetValue(), wxDateTime::Today());
            expectEnabled(dlg, true);
            SetDate(dlg->m_alarmDate, tomorrow);
            dlg->m_alarmHour->SetSelection(9);
            dlg->m_alarmMinute->SetSelection(1);
            // Off and on again brings back the date chosen.
            Check(set, false);
            EXPECT_FALSE(dlg->m_alarmDate->GetValue().IsValid());
            Check(set, true);
            EXPECT_EQ(dlg->m_alarmDate->GetValue(), tomorrow);
        },
        wxID_OK);
    wxDateTime expected = tomorrow;
    expected.SetHour(9).SetMinute(15);
    EXPECT_EQ(m_note->m_alarmTime, static_cast<std::int32_t>(expected.GetTicks()));
    EXPECT_FALSE(m_note->m_alarmDue);

    OpenProperties(
        [&](NoteProperties* dlg) {
            EXPECT_TRUE(dlg->m_alarmSetCheck->GetValue());
            expectEnabled(dlg, true);
            Check(dlg->m_alarmSetCheck, false);
            expectEnabled(dlg, false);
            EXPECT_FALSE(dlg->m_repeatUnitList->IsEnabled());
        },
        wxID_OK);
    EXPECT_EQ(m_note->m_alarmTime, 0);
    EXPECT_FALSE(m_note->m_alarmDue);

    // A date cleared in the date control itself turns the check off too.
    m_note->m_alarmTime = static_cast<std::int32_t>(expected.GetTicks());
    OpenProperties(
        [&](NoteProperties* dlg) {
            SetDate(dlg->m_alarmDate, wxInvalidDateTime);
            EXPECT_FALSE(dlg->m_alarmSetCheck->GetValue());
            expectEnabled(dlg, false);
        },
        wxID_CANCEL);
}

TEST_F(NotePropertiesTest, APastRepeatingAlarmMovesOnToItsFirstLaterQuarter)
{
    int hour = -1, quarter = -1;
    OpenProperties(
        [&](NoteProperties* dlg) {
            // No alarm: no date, and the grey lists propose the current hour and quarter.
            EXPECT_FALSE(dlg->m_alarmDate->GetValue().IsValid());
            EXPECT_FALSE(dlg->m_alarmHour->IsEnabled());
            hour = dlg->m_alarmHour->GetSelection();
            quarter = dlg->m_alarmMinute->GetSelection();
            const wxDateTime now = wxDateTime::Now();
            EXPECT_EQ(hour * 4 + quarter, now.GetHour() * 4 + now.GetMinute() / 15) << "or the quarter just ended";
            SetDate(dlg->m_alarmDate, wxDateTime::Today() - wxDateSpan::Days(3));
            EXPECT_TRUE(dlg->m_alarmHour->IsEnabled());
            Check(dlg->m_repeatCheck, true);
            dlg->m_repeatCountSpin->SetValue(2);
            dlg->m_repeatUnitList->SetSelection(REPEAT_HOURS);
        },
        wxID_OK);
    // Three days back at the current quarter, moved on in steps of two hours
    // to the first one after the current quarter hour.
    wxDateTime start = wxDateTime::Today() - wxDateSpan::Days(3);
    start.SetHour(static_cast<wxDateTime::wxDateTime_t>(hour)).SetMinute(static_cast<wxDateTime::wxDateTime_t>(quarter * 15));
    const std::int64_t from = start.GetTicks();
    const std::int64_t boundary = NextSlotBoundary(wxDateTime::GetTimeNow(), 15 * 60);
    EXPECT_GE(m_note->m_alarmTime, boundary - 15 * 60);
    EXPECT_LT(m_note->m_alarmTime, boundary + 2 * 3600);
    EXPECT_EQ((m_note->m_alarmTime - from) % (2 * 3600), 0);
    EXPECT_EQ(m_note->m_repeatCount, 2);
}

// The date's calendar from the keyboard, on a dialog shown for real: the
// arrows and Page Up/Down move the day, Return keeps it, Escape closes the
// calendar alone and puts back the date it opened with. The field shows the
// whole date, year in full.
TEST_F(NotePropertiesTest, DateCalendarWorksFromTheKeyboardAndTheFieldShowsTheWholeDate)
{
    // Opened from the active note, as the user opens it.
    m_note->Raise();
    ASSERT_TRUE(PumpUntil([&] { return m_note->IsActive(); }));
    auto* dlg = new NoteProperties(m_note);
    dlg->Show();
    wxComboCtrl* combo = nullptr;
    for (wxWindow* child : dlg->m_alarmDate->GetChildren())
        if (auto* found = wxDynamicCast(child, wxComboCtrl))
            combo = found;
    ASSERT_NE(combo, nullptr);
    wxTextCtrl* text = combo->GetTextCtrl();
    SetDate(dlg->m_alarmDate, wxDateTime(28, wxDateTime::Dec, 2026));
    ASSERT_TRUE(PumpUntil([&] { return dlg->IsActive(); }));
    text->SetFocus();
    ASSERT_TRUE(PumpUntil([&] {
        wxWindow* focus = wxWindow::FindFocus();
        return focus && (focus == dlg->m_alarmDate || dlg->m_alarmDate->IsDescendant(focus));
    })) << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetClassInfo()->GetClassName() : L"nothing");

    ASSERT_TRUE(FrameDrawn(dlg));
    EXPECT_TRUE(text->GetValue().Contains("2026")) << text->GetValue();
    GdkRectangle area{};
    gtk_entry_get_text_area(GTK_ENTRY(text->GetHandle()), &area);
    int shownWidth = 0;
    pango_layout_get_pixel_size(gtk_entry_get_layout(GTK_ENTRY(text->GetHandle())), &shownWidth, nullptr);
    EXPECT_LE(shownWidth, area.width) << "the field cuts \"" << text->GetValue() << "\"";

    wxUIActionSimulator sim;
    const auto dropDown = [&] {
        sim.Char(WXK_DOWN, wxMOD_ALT);
        return PumpUntil([&] { return combo->IsPopupShown(); });
    };
    ASSERT_TRUE(dropDown());
    const struct {
        const char* name;
        int key;
        wxDateTime date;
        bool open;
    } keys[] = {
        {"Right", WXK_RIGHT, wxDateTime(29, wxDateTime::Dec, 2026), true},
        {"Down", WXK_DOWN, wxDateTime(5, wxDateTime::Jan, 2027), true},
        {"Left", WXK_LEFT, wxDateTime(4, wxDateTime::Jan, 2027), true},
        {"Up", WXK_UP, wxDateTime(28, wxDateTime::Dec, 2026), true},
        {"Page Down", WXK_PAGEDOWN, wxDateTime(28, wxDateTime::Jan, 2027), true},
        {"Page Up", WXK_PAGEUP, wxDateTime(28, wxDateTime::Dec, 2026), true},
        {"Right again", WXK_RIGHT, wxDateTime(29, wxDateTime::Dec, 2026), true},
        {"Return", WXK_RETURN, wxDateTime(29, wxDateTime::Dec, 2026), false},
    };
    for (const auto& key : keys) {
        SCOPED_TRACE(key.name);
        sim.Char(key.key);
        EXPECT_TRUE(PumpUntil([&] {
            const wxDateTime shown = dlg->m_alarmDate->GetValue();
            return shown.IsValid() && shown.IsSameDate(key.date) && combo->IsPopupShown() == key.open;
        })) << dlg->m_alarmDate->GetValue().FormatISODate();
    }
    EXPECT_TRUE(dlg->IsShown());

    ASSERT_TRUE(dropDown());
    sim.Char(WXK_RIGHT);
    ASSERT_TRUE(PumpUntil(
        [&] { return dlg->m_alarmDate->GetValue().IsSameDate(wxDateTime(30, wxDateTime::Dec, 2026)); }));
    sim.Char(WXK_ESCAPE);
    EXPECT_TRUE(PumpUntil([&] { return !combo->IsPopupShown(); }));
    EXPECT_TRUE(dlg->m_alarmDate->GetValue().IsSameDate(wxDateTime(29, wxDateTime::Dec, 2026)));
    // Escape went to the calendar: the dialog stays, with the keys in its date field.
    EXPECT_TRUE(dlg->IsShown());
    dlg->Destroy();
}

TEST_F(NotePropertiesTest, TemplatesAreAddedRenamedAndDeletedAtOnceWhateverClosesTheDialog)
{
    OpenProperties(
        [&](NoteProperties* dlg) {
            EXPECT_TRUE(Items(dlg->m_templateList).empty());
            wxTEST_DIALOG(ExpectProperties::Click(dlg->FindWindow(ID_PROPS_ADD_TEMPLATE)),
                          ExpectText(" my/tmpl? "));
            EXPECT_EQ(Items(dlg->m_templateList), std::vector<wxString>{"mytmpl"});
            EXPECT_TRUE(TemplateExists("mytmpl"));

            // Names in use (any case) and names that are no file of the directory change nothing.
            wxTEST_DIALOG(ExpectProperties::Click(dlg->FindWindow(ID_PROPS_ADD_TEMPLATE)), ExpectText("MYTMPL"));
            EXPECT_EQ(m_log->errors, std::vector<wxString>{"Given name is has already been used"});
            for (const char* refused : {"..", " / ", "."})
                wxTEST_DIALOG(ExpectProperties::Click(dlg->FindWindow(ID_PROPS_ADD_TEMPLATE)), ExpectText(refused));
            EXPECT_EQ(Items(dlg->m_templateList), std::vector<wxString>{"mytmpl"});
            EXPECT_EQ(FilesIn(TemplatesDir()), std::vector<wxString>{"mytmpl"});
            EXPECT_EQ(FilesIn(UserDir()), std::vector<wxString>{"configs.dat"});

            // Its own name, in any case, is in use.
            wxTEST_DIALOG(ListEvent(dlg->m_templateList, wxEVT_LISTBOX_DCLICK, 0), ExpectText("mytmpl"));
            wxTEST_DIALOG(ListEvent(dlg->m_templateList, wxEVT_LISTBOX_DCLICK, 0), ExpectText("MyTmpl"));
            EXPECT_EQ(m_log->errors.size(), 3u);
            wxTEST_DIALOG(ListEvent(dlg->m_templateList, wxEVT_LISTBOX_DCLICK, 0), ExpectText("Shopping"));
            EXPECT_EQ(Items(dlg->m_templateList), std::vector<wxString>{"Shopping"});
            EXPECT_TRUE(TemplateExists("Shopping"));
            EXPECT_FALSE(TemplateExists("mytmpl"));

            wxTEST_DIALOG(ExpectProperties::Click(dlg->FindWindow(ID_PROPS_ADD_TEMPLATE)), ExpectText("Other"));
            ListEvent(dlg->m_templateList, wxEVT_LISTBOX, 1);
            EXPECT_TRUE(dlg->m_deleteTemplateButton->IsEnabled());
            wxTEST_DIALOG(ExpectProperties::Click(dlg->m_deleteTemplateButton),
                          wxExpectModal<wxMessageDialog>(wxNO).Describe("delete question"));
            EXPECT_TRUE(TemplateExists("Other"));
            wxTEST_DIALOG(ExpectProperties::Click(dlg->m_deleteTemplateButton),
                          wxExpectModal<wxMessageDialog>(wxYES).Describe("delete question"));
            EXPECT_FALSE(TemplateExists("Other"));
            EXPECT_EQ(Items(dlg->m_templateList), std::vector<wxString>{"Shopping"});
            // No selection now: pressing it again does nothing and asks nothing.
            ExpectProperties::Click(dlg->m_deleteTemplateButton);
        },
        wxID_CANCEL);
    EXPECT_TRUE(TemplateExists("Shopping"));

    // The dialog lists what the directory holds the next time.
    OpenProperties([](NoteProperties* dlg) { EXPECT_EQ(Items(dlg->m_templateList), std::vector<wxString>{"Shopping"}); },
                   wxID_CANCEL);
}

TEST_F(NotePropertiesTest, DefaultTemplateAndGlobalFlagsTakeEffectOnOkOnly)
{
    NoteFile plan = MakeNoteFile("Plan");
    ASSERT_EQ(WriteNoteFile(ToPath(TemplatesDir() + "/Plan"), plan), WriteResult::Ok);
    auto chooseDefault = [](NoteProperties* dlg) {
        ListEvent(dlg->m_templateList, wxEVT_LISTBOX, 0);
        EXPECT_FALSE(dlg->m_defaultTemplateCheck->GetValue());
        wxTEST_DIALOG(Check(dlg->m_defaultTemplateCheck, true),
                      wxExpectModal<wxMessageDialog>(wxYES).Describe("set default question"));
        EXPECT_TRUE(dlg->m_defaultTemplateCheck->GetValue());
        EXPECT_EQ(dlg->m_pendingDefaultTemplate, "Plan");
        Check(dlg->m_buttonsVisibleCheck, true);
    };
    OpenProperties(chooseDefault, wxID_CANCEL);
    EXPECT_EQ(m_frame->m_defaultTemplate, "");
    EXPECT_FALSE(m_frame->m_buttonsVisible);

    OpenProperties(chooseDefault, wxID_OK);
    EXPECT_EQ(m_frame->m_defaultTemplate, "Plan");
    EXPECT_TRUE(m_frame->m_buttonsVisible);

    // Selecting the default shows it ticked; No to the revert question keeps it.
    OpenProperties(
        [](NoteProperties* dlg) {
            ListEvent(dlg->m_templateList, wxEVT_LISTBOX, 0);
            EXPECT_TRUE(dlg->m_defaultTemplateCheck->GetValue());
            wxTEST_DIALOG(Check(dlg->m_defaultTemplateCheck, false),
                          wxExpectModal<wxMessageDialog>(wxNO).Describe("cancel default question"));
            EXPECT_TRUE(dlg->m_defaultTemplateCheck->GetValue());
            wxTEST_DIALOG(Check(dlg->m_defaultTemplateCheck, false),
                          wxExpectModal<wxMessageDialog>(wxYES).Describe("cancel default question"));
            EXPECT_FALSE(dlg->m_defaultTemplateCheck->GetValue());
        },
        wxID_OK);
    EXPECT_EQ(m_frame->m_defaultTemplate, "");
}

// The box shows whether the autostart entry is there; OK writes or removes
// the file, Cancel leaves it, and a file removed meanwhile shows unticked.
TEST_F(NotePropertiesTest, StartWithSessionWritesOrRemovesTheAutostartEntryOnOk)
{
    const std::string entry = std::string(std::getenv("XDG_CONFIG_HOME")) + "/autostart/vellumo.desktop";
    auto tick = [](bool value) {
        return [value](NoteProperties* dlg) {
            EXPECT_NE(dlg->m_startWithSessionCheck->GetValue(), value);
            Check(dlg->m_startWithSessionCheck, value);
        };
    };
    OpenProperties(tick(true), wxID_CANCEL);
    EXPECT_FALSE(fs::exists(entry));

    OpenProperties(tick(true), wxID_OK);
    ASSERT_TRUE(fs::is_regular_file(entry));
    EXPECT_EQ(std::system(("desktop-file-validate '" + entry + "'").c_str()), 0);
    // It starts this very program, by its full path.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::ifstream in(entry);
    std::string exec;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Exec=", 0) == 0)
            exec = line.substr(5);
    EXPECT_EQ(exec, DesktopExecArgument(self));
    EXPECT_EQ(exec.front(), '/');

    OpenProperties(tick(false), wxID_CANCEL);
    EXPECT_TRUE(fs::exists(entry));
    OpenProperties(tick(false), wxID_OK);
    EXPECT_FALSE(fs::exists(entry));

    // Removed by the desktop's settings: unticked the next time, and OK leaves it so.
    OpenProperties(tick(true), wxID_OK);
    ASSERT_TRUE(fs::remove(entry));
    OpenProperties([](NoteProperties* dlg) { EXPECT_FALSE(dlg->m_startWithSessionCheck->GetValue()); }, wxID_OK);
    EXPECT_FALSE(fs::exists(entry));
}

// The template file takes its new name at once, whatever closes the dialog;
// the default that named it follows, so new notes still start from it.
TEST_F(NotePropertiesTest, RenamingTheDefaultTemplateRenamesTheDefault)
{
    NoteFile plan = MakeNoteFile("Plan");
    ASSERT_EQ(WriteNoteFile(ToPath(TemplatesDir() + "/Plan"), plan), WriteResult::Ok);
    m_frame->m_defaultTemplate = "Plan";
    const auto rename = [](const char* name) {
        return [name](NoteProperties* dlg) {
            wxTEST_DIALOG(ListEvent(dlg->m_templateList, wxEVT_LISTBOX_DCLICK, 0), ExpectText(name));
            EXPECT_EQ(dlg->m_pendingDefaultTemplate, name);
            ListEvent(dlg->m_templateList, wxEVT_LISTBOX, 0);
            EXPECT_TRUE(dlg->m_defaultTemplateCheck->GetValue());
        };
    };
    OpenProperties(rename("Daily"), wxID_CANCEL);
    EXPECT_EQ(m_frame->m_defaultTemplate, "Daily");
    OpenProperties(rename("Weekly"), wxID_OK);
    EXPECT_EQ(m_frame->m_defaultTemplate, "Weekly");
    NoteWidget* note = m_frame->CreateDefaultNote();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->GetTitleLabel(), "Plan");
    EXPECT_TRUE(m_log->errors.empty());
}

TEST_F(NotePropertiesTest, InfoPageShowsTheDatesAndTheCharacterCount)
{
    OpenProperties(
        [](NoteProperties* dlg) {
            const wxString text = dlg->m_infoView->ToText();
            EXPECT_NE(text.Find(FormatNoteTime(1700000000)), wxNOT_FOUND) << text;
            EXPECT_NE(text.Find(FormatNoteTime(1700000100)), wxNOT_FOUND) << text;
            // "Hello" and "twelve chars".
            EXPECT_NE(text.Find("Total 17 characters"), wxNOT_FOUND) << text;
        },
        wxID_CANCEL);
}

// The dialog really shown: sized to its content, swatches drawn in their
// colours, and a reload that removes the note meanwhile closes it cleanly.
TEST_F(NotePropertiesTest, ANoteRemovedByAReloadWhileItsDialogIsOpenGoesWithoutAWrite)
{
    NoteProperties* shown = nullptr;
    wxSize size, fitted;
    wxColour swatchPixel;
    m_note->CallAfter([&] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dlg = dynamic_cast<NoteProperties*>(window))
                shown = dlg;
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return shown->IsShownOnScreen(); }));
        size = shown->GetClientSize();
        fitted = shown->GetSizer()->GetMinSize();
        wxImage swatch = shown->m_paperButton->GetBitmap().ConvertToImage();
        swatchPixel = wxColour(swatch.GetRed(swatch.GetWidth() / 2, swatch.GetHeight() / 2),
                               swatch.GetGreen(swatch.GetWidth() / 2, swatch.GetHeight() / 2),
                               swatch.GetBlue(swatch.GetWidth() / 2, swatch.GetHeight() / 2));
        // The Manager deletes the note and asks for a reload.
        fs::remove(NotePath("20260101120000"));
        m_frame->ReloadFromDisk();
    });
    Command(ID_NOTE_PROPERTIES);
    EXPECT_EQ(size, fitted);
    EXPECT_EQ(swatchPixel, wxColour(0, 0, 255));
    EXPECT_TRUE(m_frame->m_notes.empty());
    Pump(100);
    EXPECT_TRUE(NoteFileNames().empty());
    EXPECT_TRUE(m_log->errors.empty());
}

} // namespace
