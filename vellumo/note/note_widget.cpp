// NoteWidget: one note on the desktop, a borderless window with title row, body and footer: its layout, chrome and file mapping.
#include "vellumo/note/note_widget.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iterator>
#include <optional>

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "common/note_file.h"
#include "common/note_names.h"
#include "common/note_versions.h"
#include "platform/accessible_rich_text.h"
#include "platform/accessible_text.h"
#include "platform/screen_areas.h"
#include "platform/window_hiding.h"
#include "platform/window_place.h"
#include "platform/window_raise.h"
#include "vellumo/note/fixed_resolution_dc.h"
#include "vellumo/note/idle_events.h"
#include "vellumo/note/note_host.h"
#include "vellumo/note/size_grip.h"
#include "vellumo/note/window_alpha.h"
#include "wxcommon/colours.h"
#include "wxcommon/delivered_images.h"
#include "wxcommon/write_failure.h"
#include "wxcommon/wx_text.h"

namespace {

enum {
    ID_NOTE = 10001,
    ID_MENU_BUTTON = 10002,
    ID_TITLE_TEXT = 10003,
    ID_MINIMIZE_BUTTON = 10004,
    ID_CLOSE_BUTTON = 10005,
    ID_BODY = 10006,
    ID_FORMAT_BUTTON = 10007,
    ID_TITLE_GRIP = 10008,
    ID_CORNER_GRIP = 10009,
    ID_DATE_TEXT = 10017,
    ID_AUTOSAVE_TIMER = 10018,
};

std::int32_t Now32()
{
    return static_cast<std::int32_t>(std::time(nullptr));
}

wxColour Opaque(const wxColour& c)
{
    return wxColour(c.Red(), c.Green(), c.Blue());
}

wxString NotesDir()
{
    const NoteHost* host = GetNoteHost();
    return host ? host->NotesDir() : wxString();
}

/// True when a problem with the file at path is news to the host (or there is no host to ask).
bool FirstReportOf(const wxString& path)
{
    NoteHost* host = GetNoteHost();
    return !host || host->FirstReportOf(path);
}

wxString JoinPath(const wxString& dir, const wxString& name)
{
    return dir + wxFileName::GetPathSeparator() + name;
}

/// The work area of the first monitor, from the displays every note shares
/// (GDK reads the work area from the X server at every request).
wxRect FirstWorkArea()
{
    const std::vector<DisplayArea>& displays = ConnectedDisplays();
    if (displays.empty())
        return wxDisplay(0u).GetClientArea();
    const ScreenRect& work = displays.front().workArea;
    return wxRect(work.x, work.y, work.width, work.height);
}

/// The resolution of the monitor a note stands on, found from its place
/// without asking the X server (the toolkit keeps the monitors' geometry).
wxSize ResolutionAt(const wxRect& window)
{
    const int display = wxDisplay::GetFromPoint(window.GetPosition() + window.GetSize() / 2);
    return wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetPPI();
}

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(NoteWidget, wxFrame);

wxBEGIN_EVENT_TABLE(NoteWidget, wxFrame)
    EVT_CLOSE(NoteWidget::OnClose)
    EVT_PAINT(NoteWidget::OnPaint)
    EVT_LEFT_DOWN(NoteWidget::OnLeftDown)
    EVT_LEFT_UP(NoteWidget::OnLeftUp)
    EVT_MOTION(NoteWidget::OnMotion)
    EVT_LEFT_DCLICK(NoteWidget::OnLeftDClick)
    EVT_BUTTON(ID_MENU_BUTTON, NoteWidget::OnMenuButton)
    EVT_BUTTON(ID_MINIMIZE_BUTTON, NoteWidget::OnMinimizeButton)
    EVT_BUTTON(ID_CLOSE_BUTTON, NoteWidget::OnCloseButton)
    EVT_BUTTON(ID_FORMAT_BUTTON, NoteWidget::OnFormatButton)
    EVT_MENU_RANGE(20000, 20999, NoteWidget::OnMenuCommand)
    EVT_CHAR_HOOK(NoteWidget::OnCharHook)
    EVT_SIZEGRIP_END(ID_TITLE_GRIP, NoteWidget::OnGripEnd)
    EVT_SIZEGRIP_END(ID_CORNER_GRIP, NoteWidget::OnGripEnd)
    EVT_MOVE(NoteWidget::OnMove)
    EVT_ACTIVATE(NoteWidget::OnActivate)
    EVT_SIZE(NoteWidget::OnSize)
    EVT_TIMER(ID_AUTOSAVE_TIMER, NoteWidget::OnAutosaveTimer)
wxEND_EVENT_TABLE()

NoteWidget::NoteWidget() = default;

NoteWidget::NoteWidget(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                       const wxSize& size, long style)
{
    // GTK sizes a fixed-size window by its content's request, which would undo
    // the 21-pixel strip and the grips; a resizable undecorated window shows
    // no border and takes any size it is given.
    wxFrame::Create(parent, id, title, pos, size, style | wxRESIZE_BORDER, "frame");
    // wxGTK holds a window's first showing back until the window manager has
    // told the size of its frame, which it works out by managing the window
    // for show first: for a window manager like openbox that is a second set
    // of frame windows and property reads per note. A borderless note has no
    // frame to learn about, and shows at once.
    m_deferShow = false;
    m_autosaveTimer.SetOwner(this, ID_AUTOSAVE_TIMER);
    BuildControls();

    // No fitting to the content: the note's size is set below, and the
    // minimised strip and the grips' own minimums are smaller than the
    // content's natural size, so that size must not become a floor either.
    SetMinSize(wxSize(1, 1));

    InstallAccelerators();

    m_titleText->Connect(wxEVT_LEFT_DOWN, wxMouseEventHandler(NoteWidget::OnLeftDown), nullptr, this);
    m_titleText->Connect(wxEVT_LEFT_DCLICK, wxMouseEventHandler(NoteWidget::OnLeftDClick), nullptr, this);
    m_dateText->Connect(wxEVT_LEFT_DOWN, wxMouseEventHandler(NoteWidget::OnLeftDown), nullptr, this);

    // The label's font is the theme's, as the window's is; asking the window is cheaper.
    wxFont titleFont = GetFont();
    titleFont.SetWeight(wxFONTWEIGHT_BOLD);
    m_titleText->SetFont(titleFont);

    SetBackgroundColour(wxColour(255, 255, 0));
    SetForegroundColour(wxColour(0, 0, 0));
    SetTitleColour(wxColour(128, 128, 0));

    m_created = Now32();
    ShowModifiedTime(m_created);

    SetSize(wxDefaultCoord, wxDefaultCoord, 200, 150, wxSIZE_USE_EXISTING);
    // Centred once it has its final size; the owner frame is hidden, so the
    // screen's work area is the reference. Every note gets an explicit
    // position this way, so the window manager never applies its own
    // placement, even to a note stored at (0, 0).
    const wxRect centred = wxRect(GetSize()).CentreIn(FirstWorkArea());
    Move(centred.GetPosition());
    m_place = centred.GetPosition();
    SetMinimized(false);
    SetOpacity(9, true);

    SetTitleLabel(_("Note"));
    SetBodyXml(wxString());
}

NoteWidget::~NoteWidget()
{
    if (NoteHost* host = GetNoteHost()) {
        // A later note may be built at this address: it must not inherit this alarm.
        host->SetAlarm(this, 0);
        host->UnregisterNote(this);
    }
}

namespace {

/// A picture button of a fixed size, created at the default size and sized
/// after, as the grips are: wxWidgets looks for a window created with a size
/// among all the program's top-level windows first, a walk per button that
/// grows with the number of notes.
wxBitmapButton* MakePictureButton(wxWindow* parent, wxWindowID id, const char* skin, const wxSize& size)
{
    auto* button = new wxBitmapButton(parent, id, LoadSkinBitmap(skin), wxDefaultPosition, wxDefaultSize,
                                      wxNO_BORDER, wxDefaultValidator, "button");
    button->SetMinSize(size);
    button->SetSize(size);
    return button;
}

} // namespace

void NoteWidget::BuildControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* titleRow = new wxBoxSizer(wxHORIZONTAL);
    m_menuButton = MakePictureButton(this, ID_MENU_BUTTON, "note_menu", wxSize(16, 16));
    m_menuButton->SetBitmapPressed(LoadSkinBitmap("note_menu_h"));
    titleRow->Add(m_menuButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 0);

    auto* titleColumn = new wxBoxSizer(wxVERTICAL);
    auto* titleLine = new wxBoxSizer(wxHORIZONTAL);
    m_titleText = new wxStaticText(this, ID_TITLE_TEXT, _("Note"), wxDefaultPosition, wxDefaultSize,
                                   wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END, "staticText");
    titleLine->Add(m_titleText, 5, wxALIGN_CENTER_VERTICAL | wxALL, 1);
    m_minimizeButton = MakePictureButton(this, ID_MINIMIZE_BUTTON, "note_minimize", wxSize(11, 11));
    titleLine->Add(m_minimizeButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 1);
    m_closeButton = MakePictureButton(this, ID_CLOSE_BUTTON, "note_close", wxSize(11, 11));
    titleLine->Add(m_closeButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 1);
    titleColumn->Add(titleLine, 0, wxEXPAND | wxALL, 0);
    titleColumn->Add(1, 1, 5, wxEXPAND | wxALL, 0);
    titleRow->Add(titleColumn, 5, wxLEFT, 2);

    m_titleGrip = new wxSizeGrip(this, ID_TITLE_GRIP, wxDefaultPosition, wxSize(16, 16), wxNO_BORDER,
                                 wxDefaultValidator, "sizeGrip");
    m_titleGrip->m_bitmap = LoadSkinBitmap("note_resizegrip");
    m_titleGrip->m_resizeVertical = false;
    m_titleGrip->m_minWidth = 100;
    m_titleGrip->m_minHeight = 0;
    m_titleGrip->UpdateBitmap();
    titleRow->Add(m_titleGrip, 0, wxALIGN_CENTER_VERTICAL | wxALL, 1);
    top->Add(titleRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 2);

    // Until the editing control is created (CreateBody) a spacer holds its
    // place; the note paints the text there.
    m_bodySizer = new wxBoxSizer(wxHORIZONTAL);
    m_bodySizer->Add(0, 0, 5, wxEXPAND | wxALL, 1);
    m_content = std::make_unique<NoteBody>(m_textColour);
    top->Add(m_bodySizer, 5, wxEXPAND | wxLEFT | wxRIGHT, 2);

    m_footerSizer = new wxBoxSizer(wxHORIZONTAL);
    m_dateText = new wxStaticText(this, ID_DATE_TEXT, " Static Text", wxDefaultPosition, wxDefaultSize, 0,
                                  "staticText");
    m_footerSizer->Add(m_dateText, 5, wxALIGN_BOTTOM | wxALL, 1);
    m_formatButton = MakePictureButton(this, ID_FORMAT_BUTTON, "note_format", wxSize(11, 11));
    m_footerSizer->Add(m_formatButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 0);
    // The buttons show pictures only; a screen reader says what they do.
    if (AccessibilityWanted()) {
        SetAccessibleName(m_menuButton, _("Menu"));
        SetAccessibleName(m_minimizeButton, _("Minimize"));
        SetAccessibleName(m_closeButton, _("Trash"));
        SetAccessibleName(m_formatButton, _("Format"));
    }
    m_cornerGrip = new wxSizeGrip(this, ID_CORNER_GRIP, wxDefaultPosition, wxSize(16, 16), wxNO_BORDER,
                                  wxDefaultValidator, "sizeGrip");
    m_cornerGrip->m_bitmap = LoadSkinBitmap("note_resizegrip");
    m_cornerGrip->m_minWidth = 100;
    m_cornerGrip->m_minHeight = 63;
    m_cornerGrip->UpdateBitmap();
    m_footerSizer->Add(m_cornerGrip, 0, wxALIGN_CENTER_VERTICAL | wxALL, 1);
    top->Add(m_footerSizer, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 2);

    SetSizer(top);

    // The title-row and footer buttons are worked with the mouse (their
    // commands have keys of their own): a click leaves the keyboard focus in
    // the body, so typing goes on and Space or Enter never press them again.
    for (wxWindow* button : {static_cast<wxWindow*>(m_menuButton), static_cast<wxWindow*>(m_minimizeButton),
                             static_cast<wxWindow*>(m_closeButton), static_cast<wxWindow*>(m_formatButton)})
        button->SetCanFocus(false);
}

void NoteWidget::FocusBody()
{
    if (IsGoing() || !IsActive())
        return;
    GetKeyboardTarget()->SetFocus();
}

void NoteWidget::TakeFocusBack()
{
    if (IsGoing() || !IsShown())
        return;
    GetKeyboardTarget()->SetFocus();
    ActivateAfterDialog(this);
}

wxWindow* NoteWidget::GetKeyboardTarget()
{
    // A minimised note shows no body, and its buttons and grips are worked
    // with the mouse only: the window itself takes the keys then.
    if (m_minimized)
        return this;
    return GetBody();
}

wxVisualAttributes NoteWidget::GetDefaultAttributes() const
{
    static const wxVisualAttributes attributes = wxFrame::GetDefaultAttributes();
    return attributes;
}

bool NoteWidget::SetBackgroundColour(const wxColour& colour)
{
    const wxColour paper = Opaque(colour);
    m_paperColour = paper;
    bool ok = wxFrame::SetBackgroundColour(paper);
    if (m_menuButton) {
        wxWindow* controls[] = {m_body, m_menuButton, m_minimizeButton, m_closeButton,
                                m_formatButton, m_titleGrip, m_cornerGrip};
        for (wxWindow* w : controls)
            ok = (!w || w->SetBackgroundColour(paper)) && ok;
    }
    m_borderColour = wxColour(static_cast<unsigned char>(paper.Red() * 0.75),
                              static_cast<unsigned char>(paper.Green() * 0.75),
                              static_cast<unsigned char>(paper.Blue() * 0.75));
    Refresh();
    return ok;
}

bool NoteWidget::SetForegroundColour(const wxColour& colour)
{
    if (!m_menuButton)
        return true;
    const wxColour text = Opaque(colour);
    m_textColour = text;
    m_content->SetTextColour(text);
    if (!m_body) {
        RefreshRect(GetBodyArea());
        return true;
    }
    const bool ok = m_body->SetForegroundColour(text);
    m_body->Refresh();
    return ok;
}

bool NoteWidget::SetTitleColour(const wxColour& colour)
{
    if (!m_titleText)
        return true;
    const wxColour title = Opaque(colour);
    const bool a = m_titleText->SetForegroundColour(title);
    const bool b = m_dateText->SetForegroundColour(title);
    m_titleText->Refresh();
    m_dateText->Refresh();
    return a && b;
}

wxColour NoteWidget::GetPaperColour() const
{
    return m_paperColour;
}

wxColour NoteWidget::GetTextColour() const
{
    return m_body ? m_body->GetForegroundColour() : m_textColour;
}

wxColour NoteWidget::GetTitleColour() const
{
    return m_titleText ? m_titleText->GetForegroundColour() : wxColour(128, 128, 0);
}

void NoteWidget::SetTitleLabel(const wxString& title)
{
    m_title = title;
    ShowTitle();
}

void NoteWidget::ShowTitle()
{
    const wxString shown = ToWx(ShownNoteTitle(FromWx(m_title), ToPath(m_fileName)));
    m_titleText->SetLabel(shown);
    SetTitle(shown.empty() ? _("Note") : shown);
    if (m_body)
        SetAccessibleTextName(m_body, GetTitle());
}

void NoteWidget::ShowModifiedTime(std::int32_t time)
{
    m_modified = time;
    m_dateText->SetLabel(" " + FormatNoteTime(time));
}

void NoteWidget::SetMinimized(bool minimized)
{
    m_minimized = minimized;
    // The window holds the keyboard focus while the body is hidden (GetKeyboardTarget).
    SetCanFocus(minimized);
    m_footerSizer->ShowItems(!minimized);
    m_bodySizer->ShowItems(!minimized);
    m_titleGrip->Enable(minimized);
    const int height = minimized ? NOTE_MINIMIZED_HEIGHT : m_expandedHeight;
    SetSize(wxDefaultCoord, wxDefaultCoord, m_expandedWidth, height, wxSIZE_USE_EXISTING);
    Layout();
    MarkShownModified();
    Refresh();
    // The keys stay with an active note as it folds, and the body has them
    // again once it unfolds.
    if (IsActive() && !IsBeingDeleted())
        GetKeyboardTarget()->SetFocus();
}

void NoteWidget::SetOpacity(int level, bool store)
{
    if (level < 1)
        level = 1;
    if (level > 10)
        level = 10;
    if (store)
        m_opacity = level;
    m_shownOpacity = level;
    SetWindowAlpha(this, level * 255 / 10);
}

void NoteWidget::SetAlwaysOnTop(bool onTop)
{
    m_onTop = onTop;
    long style = GetWindowStyleFlag();
    style = onTop ? (style | wxSTAY_ON_TOP) : (style & ~wxSTAY_ON_TOP);
    SetWindowStyleFlag(style);
}

void NoteWidget::UpdateMenuButtonImages()
{
    wxString suffix;
    if (m_alarmTime != 0)
        suffix = m_alarmDue ? "_alarmt" : "_alarm";
    m_menuButton->SetBitmapLabel(LoadSkinBitmap("note_menu" + suffix));
    m_menuButton->SetBitmapPressed(LoadSkinBitmap("note_menu_h" + suffix));
    m_menuButton->Refresh();
}

void NoteWidget::MarkModified()
{
    m_content->MarkModified();
    ScheduleAutosave();
}

void NoteWidget::MarkShownModified()
{
    m_shownModified = true;
    ScheduleAutosave();
}

void NoteWidget::DiscardEdits()
{
    m_shownModified = false;
    m_content->DiscardEdits();
    m_autosave.Reset();
    m_autosaveTimer.Stop();
}

void NoteWidget::ScheduleAutosave()
{
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // At least a millisecond: a timer started with 0 takes its previous interval.
    m_autosaveTimer.StartOnce(static_cast<int>(std::max<std::int64_t>(1, m_autosave.Change(now.count()))));
}

void NoteWidget::OnAutosaveTimer(wxTimerEvent&)
{
    // Tried once per wait: a save that fails leaves the note modified, and
    // the next change starts a new wait.
    m_autosave.Reset();
    if (IsModified() && !IsBeingDeleted())
        Save();
}

void NoteWidget::OnBodyChanged(wxEvent& event)
{
    event.Skip();
    if (m_body && m_body->IsModified()) {
        m_lastTyped = std::chrono::steady_clock::now();
        ScheduleAutosave();
    }
}

wxRichTextCtrl* NoteWidget::GetBody()
{
    if (!m_body)
        CreateBody();
    return m_body;
}

void NoteWidget::CreateBody()
{
    m_body = m_content->MakeControl(this, ID_BODY, GetBodyArea().GetSize(), m_paperColour);
    m_body->Bind(wxEVT_TEXT, &NoteWidget::OnBodyChanged, this);
    for (const auto& type : {wxEVT_RICHTEXT_CONTENT_INSERTED, wxEVT_RICHTEXT_CONTENT_DELETED,
                             wxEVT_RICHTEXT_STYLE_CHANGED, wxEVT_RICHTEXT_PROPERTIES_CHANGED})
        m_body->Bind(type, &NoteWidget::OnBodyChanged, this);
    m_bodySizer->Clear();
    m_bodySizer->Add(m_body, 5, wxEXPAND | wxALL, 1);
    m_body->Show(!m_minimized);
    // A screen reader reads and edits the text through an object of its own,
    // named after the note, where the keyboard focus is.
    if (AccessibilityWanted())
        MakeTextAccessible(m_body, GetTitle());
    DescribeBody();
    Layout();
}

wxRect NoteWidget::GetBodyArea() const
{
    // The one item of the body row: the control, or the spacer before it.
    return m_bodySizer->GetItem(static_cast<size_t>(0))->GetRect();
}

void NoteWidget::PaintBodyBuffer(wxDC& dc)
{
    if (!m_minimized)
        m_content->Paint(dc, GetBodyArea());
}

void NoteWidget::OnSize(wxSizeEvent& event)
{
    event.Skip();
    if (!m_body)
        Refresh();
}

wxString NoteWidget::GetBodyXml() const
{
    return m_content->GetXml();
}

bool NoteWidget::SetBodyXml(const wxString& xml)
{
    const bool ok = m_content->SetXml(xml);
    m_shownModified = false;
    if (!m_body)
        RefreshRect(GetBodyArea());
    else
        AccessibleTextReplaced(m_body);
    DescribeBody();
    return ok;
}

void NoteWidget::DescribeBody()
{
    // The body paints its text itself (so does the editing control, a
    // generic one): a screen reader finds it only here.
    if (AccessibilityWanted())
        SetAccessibleDescription(this, GetBodyText());
}

void NoteWidget::ShowUnreadableBody(const std::u16string& stored)
{
    m_content->ShowUnreadable(stored);
    if (!m_body)
        RefreshRect(GetBodyArea());
    else
        AccessibleTextReplaced(m_body);
}

wxString NoteWidget::MakeFileName()
{
    const wxString dir = NotesDir();
    const std::string name = MakeUniqueNoteName(std::time(nullptr), [&](const std::string& candidate) {
        const wxString n = wxString::FromUTF8(candidate);
        if (wxFileName::Exists(JoinPath(dir, n)))
            return true;
        const NoteHost* host = GetNoteHost();
        return host && host->IsFileNameInUse(n);
    });
    return wxString::FromUTF8(name);
}

LoadResult NoteWidget::LoadFromFile(const wxString& dir, const wxString& name, bool fromTemplate)
{
    const wxString path = dir.empty() ? JoinPath(NotesDir(), m_fileName) : JoinPath(dir, name);
    if ((dir.empty() && m_fileName.empty()) || !wxFileName::FileExists(path)) {
        Destroy();
        return LoadResult::Missing;
    }

    NoteFile file;
    FileIdentity identity;
    switch (ReadNoteFile(ToPath(path), file, &identity)) {
    case NoteReadResult::Ok:
        break;
    case NoteReadResult::CannotOpen:
        // Said once per file and run: the Manager's every change reloads all notes.
        if (FirstReportOf(path))
            wxLogError(_("Cannot open the note file at:\n%s"), path);
        Destroy();
        return LoadResult::Unreadable;
    case NoteReadResult::CannotRead:
        if (FirstReportOf(path))
            wxLogError(_("Error reading data file at:\n%s"), path);
        Destroy();
        return LoadResult::Unreadable;
    }

    if (file.header.HasFlag(NOTE_FLAG_HIDDEN)) {
        m_hidden = true;
        Close(false);
        return LoadResult::Hidden;
    }

    if (!ApplyNoteRecord(file, fromTemplate)) {
        if (FirstReportOf(path))
            wxLogError(_("The text of the note \"%s\" cannot be read. The note is read-only, and its file keeps "
                         "the text exactly as it is:\n%s"),
                       GetTitleLabel(), path);
    } else if (NoteHost* host = GetNoteHost()) {
        host->ForgetReportOf(path);
    }

    if (!fromTemplate) {
        if (!name.empty()) {
            m_fileName = name;
            ShowTitle();
        }
        // A help note is read from the delivered files: its own file is
        // written at its first save.
        m_hasFile = dir.empty() || dir == NotesDir();
        if (m_hasFile)
            RecordFileVersion(identity, file);
    }
    DiscardEdits();
    return LoadResult::Ok;
}

bool NoteWidget::ApplyNoteRecord(const NoteFile& record, bool fromTemplate)
{
    const NoteFileHeader& h = record.header;
    m_expandedWidth = h.width;
    m_expandedHeight = h.height;
    m_customTitle = h.HasFlag(NOTE_FLAG_CUSTOM_TITLE);
    m_alarmTime = h.alarmTime;
    NoteHost* host = GetNoteHost();
    m_alarmDue = host && !host->SetAlarm(this, m_alarmTime);
    m_repeatCount = h.repeatCount;
    m_repeatUnit = static_cast<std::uint8_t>(h.RepeatUnitValue());

    MoveTo(wxPoint(h.x, h.y));
    SetSize(wxDefaultCoord, wxDefaultCoord, h.width, m_minimized ? NOTE_MINIMIZED_HEIGHT : h.height,
            wxSIZE_USE_EXISTING);
    SetMinimized(h.HasFlag(NOTE_FLAG_MINIMIZED));
    KeepWithinReach();
    SetAlwaysOnTop(h.HasFlag(NOTE_FLAG_ON_TOP));
    SetOpacity(h.opacity, true);

    SetBackgroundColour(ToWxColour(h.paperColour));
    SetForegroundColour(ToWxColour(h.textColour));
    SetTitleColour(ToWxColour(h.titleColour));

    SetTitleLabel(ToWx(record.title));
    m_content->ClearUnreadable();
    const bool bodyRead = SetBodyXml(ToWx(record.body));
    if (!bodyRead)
        ShowUnreadableBody(record.body);

    RearmRepeatingAlarm();
    if (m_repeatCount > 0)
        m_alarmDue = false;
    UpdateMenuButtonImages();

    if (!fromTemplate) {
        m_created = h.created;
        ShowModifiedTime(h.modified);
    }
    return bodyRead;
}

wxString NoteWidget::GetBodyText() const
{
    return m_content->GetText();
}

LoadResult NoteWidget::ReloadFromFile()
{
    // A note never written (new, or a help note) is not among the Manager's
    // notes: nothing on disk can have changed for it.
    if (!m_hasFile)
        return LoadResult::Ok;
    if (!IsModified())
        return LoadFromFile(wxString(), wxString(), false);
    const wxString path = GetFilePath();
    if (!wxFileName::FileExists(path)) {
        // Deleted by the user in the Manager: that decision stands.
        Destroy();
        return LoadResult::Missing;
    }
    NoteFile file;
    FileIdentity identity;
    if (ReadNoteFile(ToPath(path), file, &identity) != NoteReadResult::Ok)
        return LoadResult::Ok;  // the edits here are the note now; the next save writes them
    // What the other program changed is taken below and the edits go over
    // the rest: the file as read is the one the next save replaces, not a
    // version from outside to keep beside it.
    RecordFileVersion(identity, file);
    const NoteFileHeader& h = file.header;
    if (h.HasFlag(NOTE_FLAG_HIDDEN)) {
        // Written with the edits and the hidden mark as it closes.
        m_hidden = true;
        Close(false);
        return LoadResult::Hidden;
    }
    if (wxPoint(h.x, h.y) != GetStoredPlace()) {
        MoveTo(wxPoint(h.x, h.y));
        KeepWithinReach();
    }
    return LoadResult::Ok;
}

NoteFile NoteWidget::NoteRecordFromWidget() const
{
    NoteFile file;
    NoteFileHeader& h = file.header;
    const wxPoint stored = GetStoredPlace();
    h.x = stored.x;
    h.y = stored.y;
    h.width = m_expandedWidth;
    h.height = m_expandedHeight;
    h.flags = static_cast<std::uint8_t>((m_minimized ? NOTE_FLAG_MINIMIZED : 0) | (m_onTop ? NOTE_FLAG_ON_TOP : 0) |
                                        (m_customTitle ? NOTE_FLAG_CUSTOM_TITLE : 0) |
                                        (m_hidden ? NOTE_FLAG_HIDDEN : 0));
    h.opacity = static_cast<std::uint8_t>(m_opacity);
    h.alarmTime = m_alarmTime;
    h.repeatCount = m_repeatCount;
    h.repeatUnit = static_cast<std::uint8_t>(m_repeatUnit & 0x07);
    h.paperColour = ToRgb(GetPaperColour());
    h.textColour = ToRgb(GetTextColour());
    h.titleColour = ToRgb(GetTitleColour());
    h.created = m_created;
    h.modified = m_modified;
    file.title = FromWx(GetTitleLabel());
    file.body = m_content->IsUnreadable() ? m_content->KeptBody() : FromWx(GetBodyXml());
    return file;
}

wxString NoteWidget::GetFilePath() const
{
    return JoinPath(NotesDir(), m_fileName);
}

bool NoteWidget::Save()
{
    return SaveToFile(wxString(), wxString());
}

bool NoteWidget::SaveCopyAs(const wxString& dir, const wxString& name)
{
    // Empty names would mean the note's own file.
    wxCHECK_MSG(!dir.empty() && !name.empty(), false, "a copy needs a folder and a name");
    return SaveToFile(dir, name);
}

void NoteWidget::RecordFileVersion(const FileIdentity& identity, const NoteFile& file)
{
    m_fileIdentity = identity;
    m_fileContent = NoteContentHash(file);
}

bool NoteWidget::SaveToFile(const wxString& dir, const wxString& name)
{
    const wxString directory = dir.empty() ? NotesDir() : dir;
    wxString fileName = name;
    if (fileName.empty()) {
        if (m_fileName.empty())
            m_fileName = MakeFileName();
        fileName = m_fileName;
    }
    wxString path = JoinPath(directory, fileName);
    const bool ownFile = directory == NotesDir() && fileName == m_fileName;

    const std::int32_t previousModified = m_modified;
    m_modified = Now32();
    NoteFile file = NoteRecordFromWidget();

    if (ownFile && !StillAsRecorded(ToPath(path), m_fileIdentity)) {
        if (m_hasFile) {
            const bool saved = SaveBesideOutsideChange(path, file);
            if (!saved)
                m_modified = previousModified;
            return saved;
        }
        // A note never written (new, or a help note) has no other version:
        // the file that took its name meanwhile is another note's.
        m_fileName = MakeFileName();
        path = JoinPath(directory, m_fileName);
    }

    FileIdentity written;
    const WriteResult result = WriteNoteFile(ToPath(path), file, &written);
    if (result != WriteResult::Ok) {
        m_modified = previousModified;
        ReportSaveFailure(path);
        return false;
    }
    FinishSave(file, ownFile ? &written : nullptr);
    return true;
}

void NoteWidget::ReportSaveFailure(const wxString& path)
{
    // Reported once: the autosave tries again every few seconds.
    if (!m_saveFailureReported) {
        m_saveFailureReported = true;
        wxLogError("%s", WriteFailureMessage(path, GetTitleLabel()));
    }
}

void NoteWidget::FinishSave(const NoteFile& file, const FileIdentity* ownFile)
{
    m_saveFailureReported = false;
    if (ownFile) {
        m_hasFile = true;
        RecordFileVersion(*ownFile, file);
    }
    ShowModifiedTime(file.header.modified);
    DescribeBody();

    if (m_alarmDue && m_repeatCount > 0) {
        m_alarmDue = false;
        UpdateMenuButtonImages();
    }
    DiscardEdits();
}

void NoteWidget::OnClose(wxCloseEvent& event)
{
    // A note whose changes cannot be written stays open when it may, so that
    // nothing typed is thrown away without the user's word.
    if (IsModified() && !Save() && event.CanVeto()) {
        event.Veto();
        return;
    }
    event.Skip();
}

void NoteWidget::OnPaint(wxPaintEvent&)
{
    wxPaintDC paintDc(this);
    FixedResolutionDC dc(paintDc, ResolutionAt(wxRect(m_place, GetSize())));
    dc.SetPen(wxPen(m_borderColour, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(GetPaperColour(), wxBRUSHSTYLE_SOLID));
    const wxSize size = GetClientSize();
    dc.DrawRectangle(0, 0, size.x, size.y);
    if (!m_body)
        PaintBodyBuffer(dc);
}

void NoteWidget::OnMinimizeButton(wxCommandEvent&)
{
    SetMinimized(!m_minimized);
    FocusBody();
}

void NoteWidget::MoveTo(const wxPoint& place)
{
    m_storedPlace.reset();
    ShowAt(place);
}

void NoteWidget::ShowAside(const wxPoint& place)
{
    m_storedPlace = GetStoredPlace();
    ShowAt(place);
}

void NoteWidget::ShowAt(const wxPoint& place)
{
    // A file may ask for a place no window can have; the window goes to the
    // nearest one it can, and the file keeps what it asked for.
    const ScreenPoint showable = ShowablePlace(ScreenPoint{place.x, place.y});
    if (!m_storedPlace && (showable.x != place.x || showable.y != place.y))
        m_storedPlace = place;
    m_place = wxPoint(showable.x, showable.y);
    // The toolkit skips a move to the place it believes the window is at, and
    // that belief may be a configure event's passing place; say it anew.
    m_x = m_place.x + 1;
    Move(m_place);
}

void NoteWidget::KeepWithinReach()
{
    const wxPoint stored = GetStoredPlace();
    const wxSize size(m_expandedWidth, m_minimized ? NOTE_MINIMIZED_HEIGHT : m_expandedHeight);
    const std::optional<ScreenRect> shown =
        RescueOffScreen(ScreenRect{stored.x, stored.y, size.x, size.y}, NOTE_MINIMIZED_HEIGHT, ConnectedDisplays());
    if (!shown) {
        // A display shows the stored place again.
        if (m_storedPlace) {
            MoveTo(stored);
            SetSize(size);
        }
        return;
    }
    m_storedPlace = stored;
    ShowAt(wxPoint(shown->x, shown->y));
    // Only the window shrinks to fit: the stored size stays what the file says.
    if (shown->width != size.x || shown->height != size.y)
        SetSize(shown->width, shown->height);
}

void NoteWidget::DoGetPosition(int* x, int* y) const
{
    if (x)
        *x = m_place.x;
    if (y)
        *y = m_place.y;
}

bool NoteWidget::Show(bool show)
{
    // Hiding moves the hidden window to the toolkit's last known position, so
    // that it comes back there; make that the note's own place, not a passing
    // one from a configure event.
    if (!show) {
        m_x = m_place.x;
        m_y = m_place.y;
    } else {
        // A sticky note is on the desktop whichever workspace the user is on.
        ShowOnAllWorkspaces(this);
        // The window manager drops the above state of a window it unmaps, and
        // GTK forgets it with it; said again before mapping, the window comes
        // back above the others.
        if (m_onTop)
            SetKeepAbove(this, true);
        // Hidden right after it was shown, before the news of its mapping
        // came in (Hide All just after Show All on a busy desktop), the window
        // is taken for shown by wxGTK once that news arrives, and showing it
        // would do nothing. (A first showing waiting for the window manager's
        // frame sizes is shown in wxGTK's eyes and hidden in GTK's, rightly.)
        if (IsShown() && !m_deferShow && IsHeldHidden(this))
            wxWindowBase::Show(false);
    }
    const bool changed = wxFrame::Show(show);
    if (changed && !show)
        ReleaseHiddenWindowHandlers(this);
    return changed;
}

bool NoteWidget::SendIdleEvents(wxIdleEvent& event)
{
    // Walking the children is most of an idle pass's cost (a thousand notes
    // hold ten thousand windows): they are looked at only when the note holds
    // more than its own controls (a dialog, say).
    constexpr std::size_t FIXED_CONTROLS = 8;
    if (GetChildren().GetCount() == FIXED_CONTROLS + (m_body ? 1 : 0)) {
        const bool needMore = SendOwnIdleEvent(*this, event);
        return (m_body && m_body->SendIdleEvents(event)) || needMore;
    }
    const wxWindow* fixed[FIXED_CONTROLS] = {m_menuButton, m_titleText, m_minimizeButton, m_closeButton,
                                             m_titleGrip,  m_dateText,  m_formatButton,   m_cornerGrip};
    return SendIdleEventsTo(*this, event, [&](const wxWindow* child) {
        return std::find(std::begin(fixed), std::end(fixed), child) == std::end(fixed);
    });
}

void NoteWidget::OnMove(wxMoveEvent& event)
{
    event.Skip();
    const wxPoint reported = event.GetPosition();
    if (reported == m_place)
        return;
    wxPoint actual;
    if (!QueryScreenPosition(this, actual))
        return;
    // A passing place from re-mapping or reparenting is not where the note
    // is. The window manager moving the note while a button is held (Alt+drag)
    // is the user's move; its placement at mapping time is not.
    if (actual == reported && !HasCapture() && wxGetMouseState().ButtonIsDown(wxMOUSE_BTN_ANY)) {
        m_place = actual;
        MarkShownModified();
    }
}

void NoteWidget::ShowButtons(bool show)
{
    m_minimizeButton->Show(show);
    m_closeButton->Show(show);
    m_formatButton->Show(show);
    Layout();
}

void NoteWidget::OnActivate(wxActivateEvent& event)
{
    const NoteHost* host = GetNoteHost();
    const bool keepTransparency = host && host->KeepsTransparency();
    const bool buttonsVisible = host && host->ShowsButtonsAlways();
    if (event.GetActive()) {
        if ((!m_body || m_minimized) && !IsBeingDeleted()) {
            GetBody();
            GetKeyboardTarget()->SetFocus();
        }
        ShowButtons(true);
        const bool rang = m_ringing;
        StopRinging();
        if (!keepTransparency)
            SetOpacity(10, false);
        else if (rang)
            SetOpacity(m_opacity, false);
    } else {
        if (!buttonsVisible)
            ShowButtons(false);
        SetOpacity(m_ringing ? 10 : m_opacity, false);
        if (IsModified())
            Save();
    }
    event.Skip();
}
