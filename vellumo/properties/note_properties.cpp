// NoteProperties: the note properties dialog, its control tree, loading and applying.
#include "vellumo/properties/note_properties.h"

#include <algorithm>
#include <utility>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/combo.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/dcmemory.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/html/htmlwin.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/textdlg.h>

#include "common/alarm_math.h"
#include "common/autostart_entry.h"
#include "common/note_file.h"
#include "common/template_names.h"
#include "platform/accessible_text.h"
#include "vellumo/core/note_frame.h"
#include "vellumo/note/note_widget.h"
#include "wxcommon/user_paths.h"
#include "wxcommon/wx_text.h"

namespace {

// Number of entries in the repeat unit list: FillLists appends labels for units 0 to 5, so a list
// index equals the stored unit, and LoadFromNote and ApplyToNote treat any m_repeatUnit of this
// value or more as naming no span.
constexpr int REPEAT_UNIT_COUNT = 6;
/// Stored when OK is pressed on a note whose repeat unit names no span.
constexpr std::uint8_t FALLBACK_REPEAT_UNIT = REPEAT_DAYS;

/// A swatch of the colour with a thin frame, drawn on a colour button: GTK
/// buttons paint their theme's background, not the window's colour.
wxBitmap SwatchBitmap(const wxColour& colour, const wxSize& size)
{
    // The pen draws the one-pixel frame and the brush fills the inside with the colour, so only
    // the outer edge is not the chosen colour.
    wxBitmap bitmap(size);
    wxMemoryDC dc(bitmap);
    dc.SetPen(wxPen(wxColour(64, 64, 64)));
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(wxPoint(0, 0), size);
    // The bitmap is deselected before it is returned, because wxWidgets cannot use a bitmap
    // elsewhere while a memory DC still holds it.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// The length is passed along with the data, so the conversion covers exactly the string's bytes,
// embedded zero bytes included.
wxString Utf8(const std::string& text)
{
    return wxString::FromUTF8(text.data(), text.size());
}

} // namespace

// Lets wxWidgets create the dialog from its class information through the default constructor,
// which is followed by Create.
wxIMPLEMENT_DYNAMIC_CLASS(NoteProperties, wxDialog);

// Every handler is reached by the id of its control. The char hook sees each key before the
// focused control does, which OnCharHook relies on while the date's calendar is open.
wxBEGIN_EVENT_TABLE(NoteProperties, wxDialog)
    EVT_BUTTON(ID_PROPS_PAPER_COLOUR, NoteProperties::OnPaperColour)
    EVT_BUTTON(ID_PROPS_TEXT_COLOUR, NoteProperties::OnTextColour)
    EVT_BUTTON(ID_PROPS_TITLE_COLOUR, NoteProperties::OnTitleColour)
    EVT_CHECKBOX(ID_PROPS_CUSTOM_TITLE, NoteProperties::OnCustomTitle)
    EVT_CHECKBOX(ID_PROPS_ALARM_SET, NoteProperties::OnAlarmSet)
    EVT_DATE_CHANGED(ID_PROPS_ALARM_DATE, NoteProperties::OnAlarmDateChanged)
    EVT_CHECKBOX(ID_PROPS_REPEAT, NoteProperties::OnRepeatCheck)
    EVT_LISTBOX(ID_PROPS_TEMPLATES, NoteProperties::OnTemplateSelected)
    EVT_LISTBOX_DCLICK(ID_PROPS_TEMPLATES, NoteProperties::OnTemplateRename)
    EVT_BUTTON(ID_PROPS_ADD_TEMPLATE, NoteProperties::OnAddTemplate)
    EVT_BUTTON(ID_PROPS_DELETE_TEMPLATE, NoteProperties::OnDeleteTemplate)
    EVT_CHECKBOX(ID_PROPS_DEFAULT_TEMPLATE, NoteProperties::OnDefaultTemplate)
    EVT_BUTTON(wxID_OK, NoteProperties::OnOk)
    EVT_CHAR_HOOK(NoteProperties::OnCharHook)
wxEND_EVENT_TABLE()

NoteProperties::NoteProperties()
{
    // Two-step creation: only the pointers are cleared here, and Create and LoadFromNote must
    // follow before the dialog is shown.
    Init();
}

NoteProperties::NoteProperties(NoteWidget* note, wxWindowID id, const wxString& caption, const wxPoint& pos,
                               const wxSize& size, long style)
{
    // Init runs first so that every control pointer is null until CreateControls sets it.
    Init();
    Create(note, id, caption, pos, size, style);
    // Loading comes after Create because it writes into the controls that Create builds. The note
    // is also the dialog's parent window.
    LoadFromNote(note);
}

// Clears every control pointer and the note pointer, so a dialog that has not been created holds
// no stale addresses.
void NoteProperties::Init()
{
    m_paperButton = nullptr;
    m_textButton = nullptr;
    m_customTitleCheck = nullptr;
    m_titleButton = nullptr;
    m_transparencySlider = nullptr;
    m_alarmSetCheck = nullptr;
    m_alarmDate = nullptr;
    m_alarmHour = nullptr;
    m_alarmMinute = nullptr;
    m_repeatCheck = nullptr;
    m_repeatCountSpin = nullptr;
    m_repeatUnitList = nullptr;
    m_infoView = nullptr;
    m_templateList = nullptr;
    m_deleteTemplateButton = nullptr;
    m_defaultTemplateCheck = nullptr;
    m_buttonsVisibleCheck = nullptr;
    m_keepTransparencyCheck = nullptr;
    m_startWithSessionCheck = nullptr;
    m_note = nullptr;
}

bool NoteProperties::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                            const wxSize& size, long style)
{
    // The controls' command events stay in the dialog instead of reaching the note.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, "dialog"))
        return false;
    // The lists are filled before the widths are set below, because a combo box's best width
    // follows its longest item.
    CreateControls();
    FillLists();
    // The given widths suit short texts in a small font; GTK's controls need
    // room for their frames, arrows and buttons, so none is narrower than its content.
    const std::pair<wxWindow*, int> widths[] = {{m_alarmDate, 100}, {m_alarmHour, 100}, {m_alarmMinute, 75},
                                                {m_repeatCountSpin, 50}, {m_repeatUnitList, 106}};
    // Each control drops its cached best size so it is measured again with its items in place. Its
    // minimum width is then the larger of the two values: a given 100 against a measured 130 gives
    // 130.
    for (const auto& [control, width] : widths) {
        control->InvalidateBestSize();
        control->SetMinSize(wxSize(std::max(width, control->GetBestSize().x), -1));
    }
    // Applied after the loop so it can only widen the date control; DateFieldWidth returns 0 when
    // it cannot measure, and that leaves the width as it is.
    m_alarmDate->SetMinSize(wxSize(std::max(m_alarmDate->GetMinSize().x, DateFieldWidth()), -1));
    // Fits the dialog to its sizer's minimum and also makes that size its smallest allowed size.
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

// Builds the three notebook pages ("Note", "Info", "Global Settings") and the OK and Cancel row.
// The controls that other methods read are kept in members, and several of them start disabled
// until LoadFromNote or a selection enables them.
void NoteProperties::CreateControls()
{
    const int cv = wxALIGN_CENTER_VERTICAL;
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* notebook = new wxNotebook(this, ID_PROPS_NOTEBOOK, wxDefaultPosition, wxDefaultSize, wxNB_TOP);
    top->Add(notebook, 0, wxEXPAND | wxALL, 5);

    // "Note": colours, transparency, alarm.
    auto* notePage = new wxPanel(notebook, ID_PROPS_NOTE_PAGE, wxDefaultPosition, wxDefaultSize,
                                 wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    notePage->SetSizer(columns);
    auto* left = new wxBoxSizer(wxVERTICAL);
    auto* right = new wxBoxSizer(wxVERTICAL);
    columns->Add(left, 0, wxALL, 0);
    columns->Add(right, 0, wxALL, 0);

    // Controls are created as children of the static box, not of the page, so they sit inside the
    // box's frame.
    auto* colours = new wxStaticBoxSizer(NewGroupBox(notePage, _("Colors")), wxHORIZONTAL);
    left->Add(colours, 0, wxEXPAND | wxALL, 5);
    wxWindow* colourBox = colours->GetStaticBox();
    // Room for the label together with the 28 by 14 swatch that SetSwatch places above it.
    const wxSize swatchButton(48, 48);
    m_paperButton = new wxButton(colourBox, ID_PROPS_PAPER_COLOUR, _("&Note"), wxDefaultPosition, swatchButton);
    m_paperButton->SetToolTip(_("Change colour of note paper"));
    colours->Add(m_paperButton, 0, cv | wxALL, 1);
    m_textButton = new wxButton(colourBox, ID_PROPS_TEXT_COLOUR, _("&Text"), wxDefaultPosition, swatchButton);
    m_textButton->SetToolTip(_("Change colour of note message"));
    colours->Add(m_textButton, 0, cv | wxALL, 1);
    // A stretching spacer with proportion 5 pushes the custom title check and the title button to
    // the right of the box.
    colours->Add(5, 5, 5, cv | wxALL, 5);
    m_customTitleCheck = new wxCheckBox(colourBox, ID_PROPS_CUSTOM_TITLE, wxString());
    m_customTitleCheck->SetValue(false);
    m_customTitleCheck->SetToolTip(_("Use custom title color rather than generated one"));
    // A box without a text of its own: a screen reader says what it is for.
    SetAccessibleName(m_customTitleCheck, _("Custom title color"));
    colours->Add(m_customTitleCheck, 0, wxALL, 5);
    m_titleButton = new wxButton(colourBox, ID_PROPS_TITLE_COLOUR, _("&Title"), wxDefaultPosition, swatchButton);
    m_titleButton->SetToolTip(_("Change colour of note title text"));
    colours->Add(m_titleButton, 0, cv | wxALL, 1);

    auto* transparency = new wxStaticBoxSizer(NewGroupBox(notePage, _("Transparency")), wxHORIZONTAL);
    left->Add(transparency, 0, wxEXPAND | wxALL, 5);
    wxWindow* transparencyBox = transparency->GetStaticBox();
    transparency->Add(new wxStaticText(transparencyBox, wxID_STATIC, _("0%")), 0, cv | wxALL, 1);
    // Starts at 9 in the range 2 to 10. With wxSL_INVERSE the maximum sits at the left end, under
    // the 0% label, and 2 sits under 80%. Each step is therefore ten percent, and 9 is one step
    // from opaque. LoadFromNote and ApplyToNote move the value to and from the note unchanged.
    m_transparencySlider = new wxSlider(transparencyBox, ID_PROPS_TRANSPARENCY, 9, 2, 10, wxDefaultPosition,
                                        wxDefaultSize, wxSL_HORIZONTAL | wxSL_AUTOTICKS | wxSL_INVERSE);
    transparency->Add(m_transparencySlider, 5, cv | wxALL, 1);
    transparency->Add(new wxStaticText(transparencyBox, wxID_STATIC, _("80%")), 0, cv | wxALL, 1);

    auto* alarm = new wxStaticBoxSizer(NewGroupBox(notePage, _("Set Alarm")), wxHORIZONTAL);
    right->Add(alarm, 0, wxEXPAND | wxALL, 5);
    wxWindow* alarmBox = alarm->GetStaticBox();
    auto* alarmColumn = new wxBoxSizer(wxVERTICAL);
    alarm->Add(alarmColumn, 5, cv | wxALL, 0);
    // GTK's date control has no "no date" box of its own: this check is the
    // alarm's visible on and off.
    m_alarmSetCheck = new wxCheckBox(alarmBox, ID_PROPS_ALARM_SET, _("Set alarm"));
    m_alarmSetCheck->SetValue(false);
    m_alarmSetCheck->SetToolTip(_("Ring an alarm at the date and time below"));
    alarmColumn->Add(m_alarmSetCheck, 0, wxALL, 5);
    // Two columns with no gaps, filled row by row: date label and date, time label and time,
    // spacer and repeat check, spacer and repeat row.
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    alarmColumn->Add(grid, 0, wxALL, 0);
    grid->Add(new wxStaticText(alarmBox, wxID_STATIC, _("Date:")), 0, cv | wxALL, 5);
    // wxDP_ALLOWNONE lets the value be wxInvalidDateTime. That invalid date is how the whole
    // dialog represents "no alarm": UpdateAlarmControls reads it, and GetAlarmTime turns it into
    // 0.
    m_alarmDate = new wxDatePickerCtrl(alarmBox, ID_PROPS_ALARM_DATE, wxDefaultDateTime, wxDefaultPosition,
                                       wxSize(100, -1), wxDP_DROPDOWN | wxDP_ALLOWNONE | wxDP_SHOWCENTURY);
    grid->Add(m_alarmDate, 0, cv | wxALL, 1);
    // The date's text field is read as what it holds.
    if (wxComboCtrl* combo = DateCombo(); combo && combo->GetTextCtrl())
        SetAccessibleName(combo->GetTextCtrl(), _("Date"));
    // Records the date from before the calendar opens, so that Escape in OnCharHook can restore
    // it. Skip lets the combo still open its popup.
    if (wxComboCtrl* combo = DateCombo())
        combo->Bind(wxEVT_COMBOBOX_DROPDOWN, [this](wxCommandEvent& event) {
            m_dateBeforeCalendar = m_alarmDate->GetValue();
            event.Skip();
        });
    grid->Add(new wxStaticText(alarmBox, wxID_STATIC, _("Time:")), 0, cv | wxALL, 5);
    auto* time = new wxBoxSizer(wxHORIZONTAL);
    grid->Add(time, 0, wxALIGN_CENTER | wxALL, 0);
    // Read-only, so the selection index is always the stored value: hour 0 to 23 here and quarter
    // 0 to 3 for the minutes. Both stay disabled until a date is set.
    m_alarmHour = new wxComboBox(alarmBox, ID_PROPS_ALARM_HOUR, wxString(), wxDefaultPosition, wxSize(100, -1),
                                 0, nullptr, wxCB_READONLY);
    m_alarmHour->Enable(false);
    time->Add(m_alarmHour, 0, cv | wxALL, 1);
    m_alarmMinute = new wxComboBox(alarmBox, ID_PROPS_ALARM_MINUTE, wxString(), wxDefaultPosition,
                                   wxSize(75, -1), 0, nullptr, wxCB_READONLY);
    m_alarmMinute->Enable(false);
    time->Add(m_alarmMinute, 0, cv | wxALL, 1);
    grid->Add(5, 5, 0, wxALIGN_CENTER | wxALL, 5);
    m_repeatCheck = new wxCheckBox(alarmBox, ID_PROPS_REPEAT, _("Repeats this alarm every:"));
    m_repeatCheck->SetValue(false);
    grid->Add(m_repeatCheck, 0, cv | wxALL, 5);
    grid->Add(5, 5, 0, wxALIGN_CENTER | wxALL, 5);
    auto* repeat = new wxBoxSizer(wxHORIZONTAL);
    grid->Add(repeat, 0, cv | wxALL, 0);
    repeat->Add(9, 5, 0, cv | wxALL, 5);
    // Counts from 1 to 99, which fits the byte that ApplyToNote stores.
    m_repeatCountSpin = new wxSpinCtrl(alarmBox, ID_PROPS_REPEAT_COUNT, "1", wxDefaultPosition, wxDefaultSize,
                                       wxSP_ARROW_KEYS, 1, 99, 1);
    repeat->Add(m_repeatCountSpin, 0, cv | wxALL, 1);
    m_repeatUnitList = new wxComboBox(alarmBox, ID_PROPS_REPEAT_UNIT, wxString(), wxDefaultPosition,
                                      wxSize(106, -1), 0, nullptr, wxCB_READONLY);
    repeat->Add(m_repeatUnitList, 0, cv | wxALL, 1);
    notebook->AddPage(notePage, _("Note"));

    // "Info": read-only facts.
    m_infoView = new wxHtmlWindow(notebook, ID_PROPS_INFO, wxDefaultPosition, wxSize(200, 150),
                                  wxHW_SCROLLBAR_AUTO | wxHW_NO_SELECTION | wxNO_BORDER | wxVSCROLL);
    notebook->AddPage(m_infoView, _("Info"));

    // "Global Settings": templates, the two display flags and the start with the session.
    auto* settingsPage = new wxPanel(notebook, ID_PROPS_SETTINGS_PAGE, wxDefaultPosition, wxDefaultSize,
                                     wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* settings = new wxBoxSizer(wxHORIZONTAL);
    settingsPage->SetSizer(settings);
    auto* templates = new wxStaticBoxSizer(NewGroupBox(settingsPage, _("User's Note Templates")), wxVERTICAL);
    settings->Add(templates, 4, wxEXPAND | wxALL, 5);
    wxWindow* templatesBox = templates->GetStaticBox();
    // Lists the file names found in the user's templates directory; rename, delete and default all
    // act on the selected entry.
    m_templateList = new wxListBox(templatesBox, ID_PROPS_TEMPLATES, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                   wxLB_SINGLE | wxLB_NEEDED_SB);
    m_templateList->SetToolTip(_("Custom note templates list\nDouble-click to rename"));
    templates->Add(m_templateList, 5, wxEXPAND | wxALL, 1);
    auto* templateButtons = new wxBoxSizer(wxHORIZONTAL);
    templates->Add(templateButtons, 0, wxEXPAND | wxALL, 0);
    auto* add = new wxButton(templatesBox, ID_PROPS_ADD_TEMPLATE, _("&Add"));
    add->SetToolTip(_("Add this note to template"));
    templateButtons->Add(add, 0, cv | wxALL, 1);
    m_deleteTemplateButton = new wxButton(templatesBox, ID_PROPS_DELETE_TEMPLATE, _("&Delete"));
    m_deleteTemplateButton->SetToolTip(_("Delete selected template"));
    m_deleteTemplateButton->Enable(false);
    templateButtons->Add(m_deleteTemplateButton, 0, cv | wxALL, 1);
    m_defaultTemplateCheck = new wxCheckBox(templatesBox, ID_PROPS_DEFAULT_TEMPLATE, _("Default Note's template"));
    m_defaultTemplateCheck->SetValue(false);
    m_defaultTemplateCheck->Enable(false);
    templates->Add(m_defaultTemplateCheck, 0, wxEXPAND | wxALL, 2);
    auto* flags = new wxBoxSizer(wxVERTICAL);
    settings->Add(flags, 5, wxALL, 5);
    m_buttonsVisibleCheck = new wxCheckBox(settingsPage, ID_PROPS_BUTTONS_VISIBLE,
                                           _("Buttons visible when note is not focused"));
    m_buttonsVisibleCheck->SetValue(false);
    flags->Add(m_buttonsVisibleCheck, 0, wxEXPAND | wxALL, 5);
    m_keepTransparencyCheck = new wxCheckBox(settingsPage, ID_PROPS_KEEP_TRANSPARENCY,
                                             _("Keep transparency on focus"));
    m_keepTransparencyCheck->SetValue(false);
    flags->Add(m_keepTransparencyCheck, 0, wxEXPAND | wxALL, 5);
    m_startWithSessionCheck = new wxCheckBox(settingsPage, ID_PROPS_START_WITH_SESSION,
                                             _("Start Vellumo when I log in"));
    flags->Add(m_startWithSessionCheck, 0, wxEXPAND | wxALL, 5);
    notebook->AddPage(settingsPage, _("Global Settings"));

    // OK goes to OnOk through the event table, which applies the settings before closing. Cancel
    // keeps the dialog's default handling, which closes without applying anything.
    auto* buttons = new wxStdDialogButtonSizer;
    auto* ok = new wxButton(this, wxID_OK, _("&OK"));
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->Realize();
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
}

void NoteProperties::FillLists()
{
    // A missing directory leaves the list empty without a message.
    if (g_noteFrame)
        m_templateList->Append(ListNoteFiles(g_noteFrame->m_userTemplatesDir));

    // The index of each hour item equals the 24-hour hour: index 0 is midnight, 12 is noon, and
    // index 15 reads "3 PM".
    m_alarmHour->Append("0 AM - Midnight");
    for (int hour = 1; hour < 12; ++hour)
        m_alarmHour->Append(wxString::Format("%d AM", hour));
    m_alarmHour->Append("12 PM - Noon");
    for (int hour = 13; hour < 24; ++hour)
        m_alarmHour->Append(wxString::Format("%d PM", hour - 12));
    // Items "00 minutes" to "45 minutes", whose index is the quarter passed to AlarmTimeOf.
    for (int quarter = 0; quarter < 4; ++quarter)
        m_alarmMinute->Append(wxString::Format("%02d minutes", quarter * 15));
    // The label at index i describes unit i, so a selection stores directly as m_repeatUnit.
    for (int unit = 0; unit < REPEAT_UNIT_COUNT; ++unit)
        m_repeatUnitList->Append(RepeatUnitLabel(unit));
}

// Copies the note into the controls, then the global settings from the frame and the autostart
// file. UpdateAlarmControls runs only once every alarm value is in place, so the enabled states
// match them.
void NoteProperties::LoadFromNote(NoteWidget* note)
{
    m_note = note;
    m_customTitleCheck->SetValue(note->m_customTitle);
    // The title button can be changed only while a custom title colour is chosen; otherwise
    // UpdateGeneratedTitleColour sets its colour.
    m_titleButton->Enable(note->m_customTitle);
    SetSwatch(m_paperButton, note->GetPaperColour());
    SetSwatch(m_textButton, note->GetTextColour());
    SetSwatch(m_titleButton, note->GetTitleColour());
    m_transparencySlider->SetValue(note->m_opacity);
    // A note not yet edited has no body control to take the font from; it keeps its own.
    m_savedFont = note->HasBodyControl() ? note->GetBody()->GetFont() : wxNullFont;

    // Without an alarm, the controls are filled from the current time so that the hour and quarter
    // show now. The date is cleared below.
    if (note->m_alarmTime != 0) {
        SetAlarmControls(note->m_alarmTime);
        m_repeatCheck->SetValue(note->m_repeatCount > 0);
    } else {
        SetAlarmControls(static_cast<std::int64_t>(wxDateTime::GetTimeNow()));
    }
    // The date shown before any clearing: for a note with no alarm this is today, which OnAlarmSet
    // puts back when the box is checked.
    m_offeredAlarmDate = m_alarmDate->GetValue();
    if (note->m_alarmTime == 0)
        m_alarmDate->SetValue(wxInvalidDateTime);
    m_repeatCountSpin->SetValue(note->m_repeatCount);
    // A unit outside the list leaves the combo with no selection, and ApplyToNote then stores the
    // fallback unit.
    m_repeatUnitList->SetSelection(note->m_repeatUnit < REPEAT_UNIT_COUNT ? note->m_repeatUnit : wxNOT_FOUND);
    UpdateAlarmControls();

    FillInfoPage();

    // With no frame these checks stay unchecked as CreateControls left them, and the pending
    // default is not loaded.
    if (g_noteFrame) {
        m_pendingDefaultTemplate = g_noteFrame->m_defaultTemplate;
        m_buttonsVisibleCheck->SetValue(g_noteFrame->m_buttonsVisible);
        m_keepTransparencyCheck->SetValue(g_noteFrame->m_keepTransparency);
    }
    // The file itself, not a setting: the desktop's session settings may have removed it.
    m_startWithSessionCheck->SetValue(StartsWithSession(AutostartEntryPath()));
}

// Writes every control back to the note and the frame. The colour buttons serve as the store for
// the chosen colours: SetSwatch keeps each one in its button's background.
void NoteProperties::ApplyToNote(NoteWidget* note)
{
    note->m_customTitle = m_customTitleCheck->GetValue();
    note->SetBackgroundColour(m_paperButton->GetBackgroundColour());
    note->SetForegroundColour(m_textButton->GetBackgroundColour());
    note->SetTitleColour(m_titleButton->GetBackgroundColour());
    note->SetOpacity(m_transparencySlider->GetValue(), true);
    if (m_savedFont.IsOk() && note->HasBodyControl())
        note->GetBody()->SetFont(m_savedFont);

    // 0 when no date is set. m_alarmDue becomes true when there is no frame or when the frame's
    // SetAlarm returns false.
    note->m_alarmTime = GetAlarmTime();
    note->m_alarmDue = !(g_noteFrame && g_noteFrame->SetAlarm(note, note->m_alarmTime));
    // The spin's range of 1 to 99 keeps the cast in range; no selected unit stores the fallback.
    if (m_repeatCheck->GetValue()) {
        note->m_repeatCount = static_cast<std::uint8_t>(m_repeatCountSpin->GetValue());
        const int unit = m_repeatUnitList->GetSelection();
        note->m_repeatUnit = unit == wxNOT_FOUND ? FALLBACK_REPEAT_UNIT : static_cast<std::uint8_t>(unit);
    } else {
        // Switching the repeat off clears only the count; the unit keeps its last value and is
        // checked below.
        note->m_repeatCount = 0;
    }
    // Only units that name a span are stored: a re-armed alarm knows no other.
    if (note->m_repeatUnit >= REPEAT_UNIT_COUNT)
        note->m_repeatUnit = FALLBACK_REPEAT_UNIT;

    // The pending default template reaches the frame only here, so Cancel discards a choice made
    // in the dialog.
    if (g_noteFrame) {
        g_noteFrame->m_defaultTemplate = m_pendingDefaultTemplate;
        g_noteFrame->m_buttonsVisible = m_buttonsVisibleCheck->GetValue();
        g_noteFrame->m_keepTransparency = m_keepTransparencyCheck->GetValue();
    }
    // Runs on every OK, even if the box is unchanged, so a missing autostart file is written again
    // when the box is checked.
    ApplyStartWithSession();
}

// Reports a failure of SetStartWithSession with one of three messages, chosen by whether the path
// is empty and whether the entry was to be written or removed.
void NoteProperties::ApplyStartWithSession()
{
    const bool start = m_startWithSessionCheck->GetValue();
    const std::string path = AutostartEntryPath();
    const std::string program = ToPath(wxStandardPaths::Get().GetExecutablePath());
    if (SetStartWithSession(path, start, program))
        return;
    if (path.empty())
        wxLogError(_("Your configuration folder is unknown (HOME is not set), so the start with the session "
                     "cannot be changed."));
    else if (start)
        wxLogError(_("%s cannot be written, so Vellumo will not start when you log in."), PathToWx(path));
    else
        wxLogError(_("%s cannot be removed, so Vellumo will still start when you log in."), PathToWx(path));
}

// m_note can outlive its note while the dialog is open; the pointer is used only while the frame
// still lists it.
bool NoteProperties::NoteIsAlive() const
{
    return m_note && g_noteFrame && g_noteFrame->IsRegistered(m_note);
}

void NoteProperties::OnOk(wxCommandEvent&)
{
    // A note that is gone is not written to; the dialog closes in either case.
    if (NoteIsAlive())
        ApplyToNote(m_note);
    Close();
}

// ---- colours and transparency ----

void NoteProperties::SetSwatch(wxButton* button, const wxColour& colour)
{
    // The background colour is the value that ApplyToNote and UpdateGeneratedTitleColour read
    // back.
    button->SetBackgroundColour(colour);
    // Themes that paint the colour behind the label need the label readable on it.
    const int luma = (299 * colour.Red() + 587 * colour.Green() + 114 * colour.Blue()) / 1000;
    button->SetForegroundColour(luma < 128 ? *wxWHITE : *wxBLACK);
    // FromDIP scales the 28 by 14 swatch for the screen's DPI, and wxTOP places it above the
    // label.
    button->SetBitmap(SwatchBitmap(colour, FromDIP(wxSize(28, 14))), wxTOP);
}

// Returns false and leaves the button as it was when the picker is cancelled, because the picker
// then returns an invalid colour.
bool NoteProperties::ChooseColour(wxButton* button, const wxString& caption)
{
    const wxColour colour = wxGetColourFromUser(this, button->GetBackgroundColour(), caption);
    if (!colour.IsOk())
        return false;
    SetSwatch(button, colour);
    return true;
}

void NoteProperties::OnPaperColour(wxCommandEvent&)
{
    // A new paper or text colour also changes the generated title colour; a custom one stays
    // untouched.
    if (ChooseColour(m_paperButton, _("Note Color")))
        UpdateGeneratedTitleColour();
}

void NoteProperties::OnTextColour(wxCommandEvent&)
{
    if (ChooseColour(m_textButton, _("Text Color")))
        UpdateGeneratedTitleColour();
}

void NoteProperties::OnTitleColour(wxCommandEvent&)
{
    // The title colour is chosen directly, so nothing is regenerated.
    ChooseColour(m_titleButton, _("Title Color"));
}

// Unchecking the box makes the title button follow the paper and text colours again straight away;
// checking it keeps the current colour as a starting point.
void NoteProperties::OnCustomTitle(wxCommandEvent&)
{
    m_titleButton->Enable(m_customTitleCheck->GetValue());
    UpdateGeneratedTitleColour();
}

// Does nothing while a custom title colour is chosen. Otherwise each channel is the average of the
// paper and text colours: paper (255,255,160) with text (0,0,0) gives (127,127,80).
void NoteProperties::UpdateGeneratedTitleColour()
{
    if (m_customTitleCheck->GetValue())
        return;
    const wxColour p = m_paperButton->GetBackgroundColour();
    const wxColour t = m_textButton->GetBackgroundColour();
    SetSwatch(m_titleButton, wxColour((p.Red() + t.Red()) / 2, (p.Green() + t.Green()) / 2,
                                      (p.Blue() + t.Blue()) / 2));
}

// ---- alarm ----

void NoteProperties::SetAlarmControls(std::int64_t seconds)
{
    // The month from ToLocalQuarter is 1-based and wx months are 0-based, hence the minus 1. The
    // hour and quarter go straight in as list indices.
    const LocalQuarter when = ToLocalQuarter(seconds);
    m_alarmDate->SetValue(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(when.day),
                                     static_cast<wxDateTime::Month>(when.month - 1), when.year));
    m_alarmHour->SetSelection(when.hour);
    m_alarmMinute->SetSelection(when.quarter);
}

// The reverse of SetAlarmControls. No date gives 0, the value ApplyToNote stores for no alarm.
// std::max turns a missing selection (wxNOT_FOUND, -1) into hour 0 or quarter 0.
std::int32_t NoteProperties::GetAlarmTime() const
{
    const wxDateTime date = m_alarmDate->GetValue();
    if (!date.IsValid())
        return 0;
    LocalQuarter when;
    when.year = date.GetYear();
    when.month = static_cast<int>(date.GetMonth()) + 1;
    when.day = date.GetDay();
    when.hour = std::max(0, m_alarmHour->GetSelection());
    when.quarter = std::max(0, m_alarmMinute->GetSelection());
    return AlarmTimeOf(when);
}

// The date is the single source of truth: the check box only mirrors it, and the time and repeat
// controls are enabled only while a date is set. The count and unit additionally need the repeat
// box checked.
void NoteProperties::UpdateAlarmControls()
{
    const bool hasDate = m_alarmDate->GetValue().IsValid();
    // The date control stays enabled: a date typed into it turns the alarm on.
    m_alarmSetCheck->SetValue(hasDate);
    m_alarmHour->Enable(hasDate);
    m_alarmMinute->Enable(hasDate);
    m_repeatCheck->Enable(hasDate);
    const bool repeats = hasDate && m_repeatCheck->GetValue();
    m_repeatCountSpin->Enable(repeats);
    m_repeatUnitList->Enable(repeats);
}

// Checking shows the remembered date, or today when none is kept. Unchecking saves the shown date
// in m_offeredAlarmDate and clears the field, so turning the box off and on again brings back the
// same date.
void NoteProperties::OnAlarmSet(wxCommandEvent&)
{
    const wxDateTime shown = m_alarmDate->GetValue();
    if (m_alarmSetCheck->GetValue()) {
        if (!shown.IsValid())
            m_alarmDate->SetValue(m_offeredAlarmDate.IsValid() ? m_offeredAlarmDate : wxDateTime::Today());
    } else {
        if (shown.IsValid())
            m_offeredAlarmDate = shown;
        m_alarmDate->SetValue(wxInvalidDateTime);
    }
    UpdateAlarmControls();
}

void NoteProperties::OnAlarmDateChanged(wxDateEvent&)
{
    UpdateAlarmControls();
}

// Returns the first child of the date control that is a wxComboCtrl, or null when it has none;
// every caller then skips its extra handling.
wxComboCtrl* NoteProperties::DateCombo() const
{
    for (wxWindow* child : m_alarmDate->GetChildren())
        if (auto* combo = wxDynamicCast(child, wxComboCtrl))
            return combo;
    return nullptr;
}

int NoteProperties::DateFieldWidth() const
{
    wxComboCtrl* combo = DateCombo();
    wxTextCtrl* text = combo ? combo->GetTextCtrl() : nullptr;
    if (!text)
        return 0;
    // The widest a date gets in the field's format, with the frame and the
    // drop-down button around it: the date control measures only the date
    // it shows, and the frame of its text field not at all.
    const wxDateTime shown = m_alarmDate->GetValue();
    // Briefly shows a fixed date with a two-digit day and month, measures its text in the field's
    // own format, then puts the shown date back.
    m_alarmDate->SetValue(wxDateTime(28, wxDateTime::Dec, 2088));
    const int textWidth = text->GetTextExtent(text->GetValue()).x;
    m_alarmDate->SetValue(shown);
    // The text width converted to a field width, plus the drop-down button and a border on each
    // side.
    return text->GetSizeFromTextSize(textWidth).x + combo->GetButtonSize().x + 2 * combo->GetWindowBorderSize().x;
}

void NoteProperties::OnCharHook(wxKeyEvent& event)
{
    // The date's calendar, dropped down, gets no keys of its own: they go to
    // the dialog, whose Escape would cancel it all. While it is open they
    // move the day, Return takes it and Escape closes the calendar alone,
    // putting back the date it opened with.
    wxComboCtrl* combo = DateCombo();
    // Modified keys, and any key while the calendar is closed, keep their usual handling.
    if (!combo || !combo->IsPopupShown() || event.HasAnyModifiers()) {
        event.Skip();
        return;
    }
    // With no date set, the calendar keys move from today.
    wxDateTime date = m_alarmDate->GetValue();
    if (!date.IsValid())
        date = wxDateTime::Today();
    switch (event.GetKeyCode()) {
    case WXK_LEFT: date -= wxDateSpan::Day(); break;
    case WXK_RIGHT: date += wxDateSpan::Day(); break;
    case WXK_UP: date -= wxDateSpan::Week(); break;
    case WXK_DOWN: date += wxDateSpan::Week(); break;
    case WXK_PAGEUP: date -= wxDateSpan::Month(); break;
    case WXK_PAGEDOWN: date += wxDateSpan::Month(); break;
    case WXK_RETURN:
    // Return closes the calendar and keeps the date the keys moved to, which is already in the
    // field.
    case WXK_NUMPAD_ENTER: combo->Dismiss(); return;
    case WXK_ESCAPE:
        combo->Dismiss();
        // Escape closes only the calendar and brings back the date recorded when it opened; the
        // dialog stays open.
        SetAlarmDate(m_dateBeforeCalendar);
        return;
    // Any other key goes on to its usual target.
    default: event.Skip(); return;
    }
    SetAlarmDate(date);
}

// Skips the update when nothing would change: both dates invalid, or both valid on the same day.
// Only a real change is written to the field and the alarm controls are refreshed.
void NoteProperties::SetAlarmDate(const wxDateTime& date)
{
    const wxDateTime shown = m_alarmDate->GetValue();
    if (date.IsValid() == shown.IsValid() && (!date.IsValid() || date.IsSameDate(shown)))
        return;
    m_alarmDate->SetValue(date);
    UpdateAlarmControls();
}

void NoteProperties::OnRepeatCheck(wxCommandEvent&)
{
    UpdateAlarmControls();
}

// ---- info ----

void NoteProperties::FillInfoPage()
{
    // Counts the title and body lengths in wxString characters and casts the sum to int for the %d
    // in the page.
    const long total = static_cast<long>(m_note->GetTitleLabel().length() + m_note->GetBodyText().length());
    m_infoView->SetPage(wxString::Format(
        _("<html><body>            <b>Created:</b><br>            %s<br>            <b>Last Modified:</b><br>"
          "            %s<p>            <b>Statistics:</b><br>            Total %d characters            "
          "</body></html>"),
        FormatNoteTime(m_note->m_created), FormatNoteTime(m_note->m_modified), static_cast<int>(total)));
    // The page paints its text: a screen reader landing on it is given the text.
    wxString text = m_infoView->ToText();
    // Trims both ends so that the described text has no blank margin taken from the page layout.
    DescribeFocusTarget(m_infoView, _("Info"), text.Trim().Trim(false));
}

// ---- templates and global settings ----

wxString NoteProperties::TemplatePath(const wxString& name) const
{
    // Requires g_noteFrame; every caller checks it first.
    return wxFileName(g_noteFrame->m_userTemplatesDir, name).GetFullPath();
}

// Returns an empty string when the prompt is cancelled or the cleaned name is unusable, and every
// caller treats empty as "do nothing".
wxString NoteProperties::AskTemplateName(const wxString& message, const wxString& caption, const wxString& value)
{
    const wxString typed = wxGetTextFromUser(message, caption, value, this, wxDefaultCoord, wxDefaultCoord, true);
    // The name names a file in the templates directory: one that cleans to
    // nothing, "." or ".." is refused like an empty answer.
    const std::string cleaned = CleanTemplateName(std::string(typed.utf8_str()));
    return IsUsableTemplateName(cleaned) ? Utf8(cleaned) : wxString();
}

// The comparison ignores case, so "Work" is refused when "work" is listed.
bool NoteProperties::IsTemplateNameListed(const wxString& name) const
{
    for (unsigned i = 0; i < m_templateList->GetCount(); ++i)
        if (m_templateList->GetString(i).IsSameAs(name, false))
            return true;
    return false;
}

// An empty string means no entry is selected: the delete button and the default check are then
// disabled. The check shows whether the selected name is the pending default.
void NoteProperties::OnTemplateSelected(wxCommandEvent& event)
{
    const wxString name = event.GetString();
    const bool selected = !name.empty();
    m_deleteTemplateButton->Enable(selected);
    m_defaultTemplateCheck->Enable(selected);
    m_defaultTemplateCheck->SetValue(selected && name == m_pendingDefaultTemplate);
}

// Renames the template file first. The list and the default names change only after the rename
// succeeds, and a failed rename leaves everything as it was.
void NoteProperties::OnTemplateRename(wxCommandEvent& event)
{
    const wxString old = event.GetString();
    const int index = event.GetSelection();
    if (old.empty() || !g_noteFrame)
        return;
    const wxString name = AskTemplateName(_("Enter new name for this template:"), _("Rename Template"), old);
    if (name.empty())
        return;
    if (IsTemplateNameListed(name)) {
        wxLogError("Given name is has already been used");
        return;
    }
    // The last argument allows overwriting, but a name already in the list has been refused above.
    if (!wxRenameFile(TemplatePath(old), TemplatePath(name), true))
        return;
    if (index != wxNOT_FOUND)
        m_templateList->SetString(static_cast<unsigned>(index), name);
    // The file has its new name whatever closes the dialog, so the default
    // that names it follows at once, in the settings as in the dialog.
    if (m_pendingDefaultTemplate == old)
        m_pendingDefaultTemplate = name;
    if (g_noteFrame->m_defaultTemplate == old)
        g_noteFrame->m_defaultTemplate = name;
}

// Saves the note under the given name in the templates directory; the list gains the entry only
// when SaveCopyAs reports success.
void NoteProperties::OnAddTemplate(wxCommandEvent&)
{
    if (!g_noteFrame)
        return;
    const wxString name = AskTemplateName(_("Enter a name for this template:"), _("Add Note to Template"), wxString());
    if (name.empty())
        return;
    if (IsTemplateNameListed(name)) {
        wxLogError("Given name is has already been used");
        return;
    }
    // The note may have been removed by a reload while the prompt was open.
    if (!NoteIsAlive())
        return;
    if (m_note->SaveCopyAs(g_noteFrame->m_userTemplatesDir, name))
        m_templateList->Append(name);
}

// Asks first, with No as the default answer. The list entry goes only when the file has been
// removed.
void NoteProperties::OnDeleteTemplate(wxCommandEvent&)
{
    const int index = m_templateList->GetSelection();
    if (index == wxNOT_FOUND || !g_noteFrame)
        return;
    const wxString name = m_templateList->GetString(static_cast<unsigned>(index));
    const int answer = wxMessageBox(wxString::Format(_("Are you sure you want to delete template '%s'?"), name),
                                    _("Delete Template"), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this);
    if (answer != wxYES)
        return;
    if (wxRemoveFile(TemplatePath(name)))
        m_templateList->Delete(static_cast<unsigned>(index));
}

// The box flips before this runs, so its state is set again from the answer. For a name other than
// the pending default, it asks to make it the default; for the pending default itself, it asks to
// clear it. Either choice waits in m_pendingDefaultTemplate until OK.
void NoteProperties::OnDefaultTemplate(wxCommandEvent&)
{
    const int index = m_templateList->GetSelection();
    const wxString name = index == wxNOT_FOUND ? wxString() : m_templateList->GetString(static_cast<unsigned>(index));
    if (name != m_pendingDefaultTemplate) {
        const bool yes = wxMessageBox(_("Do you want to use this template as default for all new notes?"),
                                      _("Set Default Template"), wxYES_NO | wxICON_QUESTION, this) == wxYES;
        if (yes)
            m_pendingDefaultTemplate = name;
        m_defaultTemplateCheck->SetValue(yes);
    } else {
        const bool yes = wxMessageBox(_("Revert to Default Template to factory default?"),
                                      _("Cancel Default Template"), wxYES_NO | wxICON_QUESTION, this) == wxYES;
        if (yes)
            m_pendingDefaultTemplate.clear();
        m_defaultTemplateCheck->SetValue(!yes);
    }
}

// Runs the dialog modally on the stack, with the note as its parent. Everything it applies happens
// in OnOk, so the value ShowModal returns is not used.
void RunNoteProperties(NoteWidget& note)
{
    NoteProperties dialog(&note, ID_PROPS_DIALOG, _("Note Properties"));
    dialog.ShowModal();
}
