// NoteProperties: the modal dialog that edits one note's colours, transparency
// and alarm, shows facts about it, and manages the user's templates, two
// global display settings and the start with the desktop session.
#pragma once

#include <cstdint>

#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/intl.h>

class NoteWidget;
class wxButton;
class wxCheckBox;
class wxComboBox;
class wxComboCtrl;
class wxDatePickerCtrl;
class wxDateEvent;
class wxHtmlWindow;
class wxListBox;
class wxSlider;
class wxSpinCtrl;

/// Control ids of the dialog.
enum {
    ID_PROPS_BUTTONS_VISIBLE = 10000,
    ID_PROPS_ALARM_HOUR = 10001,
    ID_PROPS_DIALOG = 10010,
    ID_PROPS_NOTEBOOK = 10011,
    ID_PROPS_NOTE_PAGE = 10012,
    ID_PROPS_PAPER_COLOUR = 10013,
    ID_PROPS_TITLE_COLOUR = 10014,
    ID_PROPS_TEXT_COLOUR = 10015,
    ID_PROPS_REPEAT_COUNT = 10016,
    ID_PROPS_TRANSPARENCY = 10018,
    ID_PROPS_CUSTOM_TITLE = 10019,
    ID_PROPS_INFO = 10020,
    ID_PROPS_SETTINGS_PAGE = 10021,
    ID_PROPS_TEMPLATES = 10022,
    ID_PROPS_ADD_TEMPLATE = 10023,
    ID_PROPS_DELETE_TEMPLATE = 10024,
    ID_PROPS_ALARM_DATE = 10025,
    ID_PROPS_ALARM_MINUTE = 10026,
    ID_PROPS_REPEAT = 10027,
    ID_PROPS_DEFAULT_TEMPLATE = 10028,
    ID_PROPS_REPEAT_UNIT = 10029,
    ID_PROPS_ALARM_SET = 10030,
    ID_PROPS_KEEP_TRANSPARENCY = 10031,
    ID_PROPS_START_WITH_SESSION = 10032,
};

class NoteProperties : public wxDialog {
public:
    NoteProperties();
    NoteProperties(NoteWidget* note, wxWindowID id = ID_PROPS_DIALOG,
                   const wxString& caption = wxGetTranslation("Note Properties"),
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                   long style = wxDEFAULT_DIALOG_STYLE);

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                const wxSize& size, long style);
    void CreateControls();

    /// Copies the note's properties and the global settings into the controls.
    void LoadFromNote(NoteWidget* note);
    /// Copies the controls back to the note and the global settings (OK).
    void ApplyToNote(NoteWidget* note);

    /// Shows a time (seconds since 1970) in the date, hour and quarter controls.
    void SetAlarmControls(std::int64_t seconds);
    /// The alarm time the controls show: 0 without a date, -1 when it cannot be stored.
    std::int32_t GetAlarmTime() const;
    /// Enables the alarm controls that apply to the date and the repeat check,
    /// and shows in the "Set alarm" check whether there is a date.
    void UpdateAlarmControls();
    /// The title swatch becomes the mean of paper and text, unless the title colour is the user's.
    void UpdateGeneratedTitleColour();

    wxButton* m_paperButton;
    wxButton* m_textButton;
    wxCheckBox* m_customTitleCheck;
    wxButton* m_titleButton;
    wxSlider* m_transparencySlider;
    /// On exactly when the date control holds a date: the alarm's visible on/off.
    wxCheckBox* m_alarmSetCheck;
    wxDatePickerCtrl* m_alarmDate;
    wxComboBox* m_alarmHour;
    wxComboBox* m_alarmMinute;
    wxCheckBox* m_repeatCheck;
    wxSpinCtrl* m_repeatCountSpin;
    wxComboBox* m_repeatUnitList;
    wxHtmlWindow* m_infoView;
    wxListBox* m_templateList;
    wxButton* m_deleteTemplateButton;
    wxCheckBox* m_defaultTemplateCheck;
    wxCheckBox* m_buttonsVisibleCheck;
    wxCheckBox* m_keepTransparencyCheck;
    /// Ticked while the autostart entry is there and in force; OK writes or removes it.
    wxCheckBox* m_startWithSessionCheck;
    wxFont m_savedFont;
    NoteWidget* m_note;
    wxString m_pendingDefaultTemplate;

private:
    /// Writes or removes the autostart entry as the check box says; a failure is reported.
    void ApplyStartWithSession();

    /// The date the "Set alarm" check gives the date control when it is
    /// turned on: the last one shown, at first the alarm's or today's.
    wxDateTime m_offeredAlarmDate;
    /// The date shown when the date's calendar dropped down: Escape there puts it back.
    wxDateTime m_dateBeforeCalendar;

    void Init();
    void FillLists();
    void FillInfoPage();
    /// True while the dialog's note is still in the registry: the Manager's
    /// reload can remove it while the dialog is open.
    bool NoteIsAlive() const;
    /// The working colour of a swatch button, and its drawn swatch.
    void SetSwatch(wxButton* button, const wxColour& colour);
    /// The colour chooser on a swatch; false when the user cancelled it.
    bool ChooseColour(wxButton* button, const wxString& caption);
    /// The templates directory's path of a template name.
    wxString TemplatePath(const wxString& name) const;
    /// The name typed at a prompt, cleaned; empty when it is to be refused.
    wxString AskTemplateName(const wxString& message, const wxString& caption, const wxString& value);
    bool IsTemplateNameListed(const wxString& name) const;

    void OnPaperColour(wxCommandEvent& event);
    void OnTextColour(wxCommandEvent& event);
    void OnTitleColour(wxCommandEvent& event);
    void OnCustomTitle(wxCommandEvent& event);
    void OnAlarmSet(wxCommandEvent& event);
    void OnAlarmDateChanged(wxDateEvent& event);
    /// Keys for the date's calendar while it is dropped down.
    void OnCharHook(wxKeyEvent& event);
    /// The drop-down part of the date control, which holds its text field.
    wxComboCtrl* DateCombo() const;
    /// Room for any date in the date field's format, frame and button included.
    int DateFieldWidth() const;
    /// Shows date (none when invalid) in the date control, as a change of the user's.
    void SetAlarmDate(const wxDateTime& date);
    void OnRepeatCheck(wxCommandEvent& event);
    void OnTemplateSelected(wxCommandEvent& event);
    void OnTemplateRename(wxCommandEvent& event);
    void OnAddTemplate(wxCommandEvent& event);
    void OnDeleteTemplate(wxCommandEvent& event);
    void OnDefaultTemplate(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);

    wxDECLARE_DYNAMIC_CLASS(NoteProperties);
    wxDECLARE_EVENT_TABLE();
};

/// Opens the dialog on the note and runs it to the end.
void RunNoteProperties(NoteWidget& note);
