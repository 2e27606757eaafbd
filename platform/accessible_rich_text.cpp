// The text of a rich-text control for assistive technology: an ATK object of our own (AtkText, AtkEditableText) in place of the panel GTK makes for wx's drawing area.
#include "platform/accessible_rich_text.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>
#include <pango/pango.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/toplevel.h>

#include "common/text_units.h"

namespace {

// This is declared ahead because the accessible struct below holds a pointer to it before the
// class is defined.
class TextTracker;

} // namespace

/// The accessible object: GTK's widget accessible (place, focus, showing...)
/// with the text of the control its tracker stands for.
struct VellumoTextAccessible {
    // The parent comes first, as GObject's C inheritance needs, so that a pointer to this struct
    // can be cast to the GTK and ATK types.
    GtkWidgetAccessible parent;
    /// Null once the control has gone: the object then answers as empty.
    TextTracker* tracker;
};

// The class adds nothing of its own. Its parent member comes first for the same reason as the
// instance's.
struct VellumoTextAccessibleClass {
    GtkWidgetAccessibleClass parentClass;
};

GType vellumo_text_accessible_get_type();
static void vellumo_text_accessible_text_init(AtkTextIface* iface);
static void vellumo_text_accessible_editable_init(AtkEditableTextIface* iface);

// This defines vellumo_text_accessible_get_type and vellumo_text_accessible_parent_class (used by
// RefStateSet). It also attaches the two ATK interfaces, whose function tables are filled by the
// two *_init functions below.
G_DEFINE_TYPE_WITH_CODE(VellumoTextAccessible, vellumo_text_accessible, GTK_TYPE_WIDGET_ACCESSIBLE,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, vellumo_text_accessible_text_init)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_EDITABLE_TEXT, vellumo_text_accessible_editable_init))

namespace {

// This is the key under which a widget carries its tracker as object data. It is made once and
// read by GetAccessibleOrText and TrackerOfControl.
GQuark TrackerQuark()
{
    static const GQuark quark = g_quark_from_static_string("vellumo-text-tracker");
    return quark;
}

/// The text of the control with one character per position of its buffer:
/// paragraphs end in '\n', a line break within one is '\n', and what is not
/// text (a picture) is U+FFFC, as assistive technology expects.
wxString PositionText(const wxRichTextParagraphLayoutBox& box)
{
    wxString text;
    bool first = true;
    for (const wxRichTextObject* node : box.GetChildren()) {
        const auto* paragraph = wxDynamicCast(node, wxRichTextParagraph);
        if (!paragraph)
            continue;
        // The separator goes before each paragraph but the first, so the last paragraph ends
        // without one. For example, paragraphs "ab" and "c" give "ab\nc", four characters.
        if (!first)
            text += '\n';
        first = false;
        for (const wxRichTextObject* child : paragraph->GetChildren()) {
            const long length = child->GetRange().GetLength();
            const auto* plain = wxDynamicCast(child, wxRichTextPlainText);
            // A text piece is copied only when its length equals its range. Anything else, such as
            // a picture whose range is 1, becomes one U+FFFC per position, so that offsets in the
            // string stay equal to the control's positions.
            if (plain && static_cast<long>(plain->GetText().length()) == length) {
                wxString piece = plain->GetText();
                // The replacement is one character for one, so the piece keeps its length.
                piece.Replace(wxString(wxRichTextLineBreakChar), "\n");
                text += piece;
            } else if (length > 0) {
                text.append(static_cast<size_t>(length), wxUniChar(0xFFFC));
            }
        }
    }
    return text;
}

/// Where each paragraph begins and, with lines, each line on screen; a
/// paragraph not laid out yet is one line.
std::vector<long> UnitStarts(const wxRichTextParagraphLayoutBox& box, bool lines)
{
    std::vector<long> starts;
    for (const wxRichTextObject* node : box.GetChildren()) {
        const auto* paragraph = wxDynamicCast(node, wxRichTextParagraph);
        if (!paragraph)
            continue;
        starts.push_back(paragraph->GetRange().GetStart());
        if (!lines)
            continue;
        // The const_cast is needed only because GetLines is not const; the lines are just read. A
        // paragraph with no lines yet contributes only its own start.
        for (const wxRichTextLine* line : const_cast<wxRichTextParagraph*>(paragraph)->GetLines())
            starts.push_back(line->GetAbsoluteRange().GetStart());
    }
    return starts;
}

/// Word and sentence boundaries by Unicode's rules (Pango's text analysis).
struct Boundaries {
    std::vector<long> wordStarts, wordEnds, sentenceStarts, sentenceEnds;
};

Boundaries FindBoundaries(const wxString& text)
{
    Boundaries found;
    // Pango takes UTF-8 bytes but fills one PangoLogAttr per character plus one for the end of the
    // text. The attrs therefore hold characters + 1 entries, indexed by character offset like the
    // wxString.
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const int characters = static_cast<int>(text.length());
    std::vector<PangoLogAttr> attrs(static_cast<size_t>(characters) + 1);
    pango_get_log_attrs(utf8.data(), static_cast<int>(utf8.length()), -1, pango_language_get_default(), attrs.data(),
                        characters + 1);
    // The loop runs to characters inclusive because the end of the text can itself be a word end
    // or a sentence end.
    for (int i = 0; i <= characters; ++i) {
        const PangoLogAttr& a = attrs[static_cast<size_t>(i)];
        if (a.is_word_start)
            found.wordStarts.push_back(i);
        if (a.is_word_end)
            found.wordEnds.push_back(i);
        if (a.is_sentence_start)
            found.sentenceStarts.push_back(i);
        if (a.is_sentence_end)
            found.sentenceEnds.push_back(i);
    }
    return found;
}

/// Starts of the units that end where a line ends: a wrapped line ends where
/// the next begins, a line closed by a break just before that break.
std::vector<long> LineEnds(const wxString& text, const std::vector<long>& lineStarts)
{
    std::vector<long> ends;
    for (long start : lineStarts) {
        // A line starting at 0 closes no line before it. For "ab\ncd" with line starts {0, 3}, 0
        // is skipped and text[2] is '\n', so the end is 2. A wrapped line starting at 5 after a
        // letter gives 5.
        if (start <= 0)
            continue;
        // The length test keeps the index inside the text when line starts run past it.
        ends.push_back(start <= static_cast<long>(text.length()) && text[static_cast<size_t>(start - 1)] == '\n'
                           ? start - 1
                           : start);
    }
    return ends;
}

/// Joins one rich-text control to its accessible object: answers for the
/// control and tells the object's listeners what the user did. Lives as long
/// as the control.
class TextTracker {
public:
    // The tracker registers itself on the widget before anything can ask for the object. The
    // content events only flag the text as stale; it is rebuilt later, in Sync. Idle time reports
    // caret and selection moves, and the destroy event ends the tracker.
    TextTracker(wxRichTextCtrl* control, GtkWidget* widget, const wxString& name)
        : m_control(control), m_widget(widget), m_name(name)
    {
        g_object_set_qdata(G_OBJECT(widget), TrackerQuark(), this);
        for (const auto& type : {wxEVT_RICHTEXT_CONTENT_INSERTED, wxEVT_RICHTEXT_CONTENT_DELETED,
                                 wxEVT_RICHTEXT_BUFFER_RESET})
            control->Bind(type, &TextTracker::OnChanged, this);
        control->Bind(wxEVT_TEXT, &TextTracker::OnChanged, this);
        control->Bind(wxEVT_IDLE, &TextTracker::OnIdle, this);
        control->Bind(wxEVT_DESTROY, &TextTracker::OnDestroy, this);
    }

    // Clearing the widget's data stops GetAccessibleOrText from reaching a deleted tracker.
    // Nulling the object's tracker makes any later ATK call through a client's own reference
    // answer as empty. The unref drops the reference taken by g_object_new.
    ~TextTracker()
    {
        g_object_set_qdata(G_OBJECT(m_widget), TrackerQuark(), nullptr);
        if (m_accessible) {
            reinterpret_cast<VellumoTextAccessible*>(m_accessible)->tracker = nullptr;
            // The widget is still there: GTK's part lets go of its signals.
            gtk_accessible_set_widget(GTK_ACCESSIBLE(m_accessible), nullptr);
            g_object_unref(m_accessible);
        }
    }

    TextTracker(const TextTracker&) = delete;
    TextTracker& operator=(const TextTracker&) = delete;

    wxRichTextCtrl* Control() const { return m_control; }

    /// The object, made at the first call.
    AtkObject* Accessible()
    {
        if (!m_accessible) {
            // The reference returned here belongs to the tracker until the destructor.
            m_accessible = ATK_OBJECT(g_object_new(vellumo_text_accessible_get_type(), "widget", m_widget, nullptr));
            reinterpret_cast<VellumoTextAccessible*>(m_accessible)->tracker = this;
            atk_object_initialize(m_accessible, m_widget);
            // The role is set after atk_object_initialize, so TEXT replaces whatever role the
            // initialization gave.
            m_accessible->role = ATK_ROLE_TEXT;
            atk_object_set_name(m_accessible, m_name.utf8_str());
            // The current caret and selection are recorded as already reported, so the first idle
            // emits no move that did not happen.
            m_caret = Caret();
            m_control->GetSelection(&m_selectionFrom, &m_selectionTo);
        }
        return m_accessible;
    }

    void Rename(const wxString& name)
    {
        m_name = name;
        if (m_accessible)
            atk_object_set_name(m_accessible, name.utf8_str());
    }

    void MarkChanged() { m_changed = true; }

    /// The text, brought up to date (and the change reported) first.
    const wxString& Text()
    {
        Sync();
        return *m_text;
    }

    long Length() { return static_cast<long>(Text().length()); }

    long Caret() const
    {
        // std::max keeps the upper bound at or above 0, as std::clamp requires, whatever
        // GetLastPosition returns.
        return std::clamp(m_control->GetInsertionPoint(), 0L, std::max(0L, m_control->GetLastPosition()));
    }

    /// The selected characters [from, to); false without a selection.
    bool Selection(long& from, long& to) const
    {
        if (!m_control->HasSelection())
            return false;
        m_control->GetSelection(&from, &to);
        // An empty or negative selection counts as none.
        return from >= 0 && to > from;
    }

    // The starts are collected again from the buffer on each call; nothing is cached.
    std::vector<long> Lines() const { return UnitStarts(m_control->GetBuffer(), true); }
    std::vector<long> Paragraphs() const { return UnitStarts(m_control->GetBuffer(), false); }

    // MarkDirty makes an edit through assistive technology mark the control modified, as a typed
    // one would. Sync then reports the change at once, if the control's events have flagged it,
    // instead of waiting for idle.
    void Edited()
    {
        // Edits through assistive technology count as the user's own.
        m_control->MarkDirty();
        Sync();
    }

private:
    void OnChanged(wxEvent& event)
    {
        // Skip lets the control's other handlers still see the event.
        event.Skip();
        m_changed = true;
    }

    // Nothing is reported before the object exists. Sync runs only once the text has been built,
    // because before that no listener has seen any text to compare with. Caret and selection are
    // compared with the last values reported, and a signal is emitted only on a difference.
    void OnIdle(wxIdleEvent& event)
    {
        event.Skip();
        if (!m_accessible)
            return;
        if (m_text)
            Sync();
        const long caret = Caret();
        if (caret != m_caret) {
            m_caret = caret;
            g_signal_emit_by_name(m_accessible, "text-caret-moved", static_cast<gint>(caret));
        }
        long from = 0, to = 0;
        m_control->GetSelection(&from, &to);
        if (from != m_selectionFrom || to != m_selectionTo) {
            m_selectionFrom = from;
            m_selectionTo = to;
            g_signal_emit_by_name(m_accessible, "text-selection-changed");
        }
    }

    // Only the control's own destroy ends the tracker. It was made with new and owns itself, so
    // nothing is touched after the delete.
    void OnDestroy(wxWindowDestroyEvent& event)
    {
        event.Skip();
        if (event.GetEventObject() == m_control)
            delete this;
    }

    /// Until assistive technology asks for the text, nothing is built; after,
    /// a change is found by comparing the text before and after and reported
    /// as removed and inserted text. (Where that is ambiguous, a letter typed
    /// into a run of the same letter, the place reported is the run's end.)
    void Sync()
    {
        // The first build reports nothing: listeners have seen no earlier text to which a change
        // could apply.
        if (!m_text) {
            m_text = PositionText(m_control->GetBuffer());
            m_changed = false;
            return;
        }
        if (!m_changed)
            return;
        m_changed = false;
        wxString now = PositionText(m_control->GetBuffer());
        const TextChange change = FindTextChange(*m_text, now);
        const wxString removed = m_text->Mid(static_cast<size_t>(change.position), static_cast<size_t>(change.removed));
        const wxString inserted = now.Mid(static_cast<size_t>(change.position), static_cast<size_t>(change.inserted));
        // The new text is stored before the signals are emitted, so a listener that reads back
        // during them sees the current text. Since m_changed is already false, a read back does
        // not diff again.
        m_text = std::move(now);
        if (!m_accessible)
            return;
        // The removal is emitted before the insertion at the same position, so a listener that
        // applies both in order reaches the new text.
        if (change.removed > 0)
            g_signal_emit_by_name(m_accessible, "text-remove", static_cast<gint>(change.position),
                                  static_cast<gint>(change.removed), static_cast<const char*>(removed.utf8_str()));
        if (change.inserted > 0)
            g_signal_emit_by_name(m_accessible, "text-insert", static_cast<gint>(change.position),
                                  static_cast<gint>(change.inserted), static_cast<const char*>(inserted.utf8_str()));
    }

    wxRichTextCtrl* m_control;
    GtkWidget* m_widget;
    wxString m_name;
    AtkObject* m_accessible = nullptr;
    /// The text as assistive technology last saw it; none before it asked.
    std::optional<wxString> m_text;
    bool m_changed = false;
    long m_caret = 0;
    // Both start at -2 as "never reported".
    long m_selectionFrom = -2, m_selectionTo = -2;
};

TextTracker* TrackerOf(gpointer object)
{
    // This is valid only for objects of the accessible type. The interface functions are installed
    // only on that type, so they receive only such objects.
    return reinterpret_cast<VellumoTextAccessible*>(object)->tracker;
}

TextTracker* TrackerOfControl(wxRichTextCtrl* control)
{
    // m_wxwindow is the GTK widget wx draws the control in; the tracker is stored on that widget.
    GtkWidget* widget = control ? control->m_wxwindow : nullptr;
    return widget ? static_cast<TextTracker*>(g_object_get_qdata(G_OBJECT(widget), TrackerQuark())) : nullptr;
}

// GTK makes a widget's accessible object by its class. The control's widget
// is wx's drawing area, of one class for every wx window: its class asks the
// tracker first, and for any other widget does what it did before.
using GetAccessible = AtkObject* (*)(GtkWidget*);
// This maps each patched widget class to the get_accessible it had before. A function-local static
// makes the map exist before first use, whatever order static objects are set up in.
std::unordered_map<GtkWidgetClass*, GetAccessible>& InheritedGetAccessible()
{
    static std::unordered_map<GtkWidgetClass*, GetAccessible> inherited;
    return inherited;
}

AtkObject* GetAccessibleOrText(GtkWidget* widget)
{
    // A widget with a tracker gets the tracker's object. Any other widget of a patched class goes
    // to the recorded function of its own class or of its nearest recorded ancestor. It gets null
    // when none is recorded.
    if (auto* tracker = static_cast<TextTracker*>(g_object_get_qdata(G_OBJECT(widget), TrackerQuark())))
        return tracker->Accessible();
    // A class derived after the change copied it: its base's function is the one to call.
    for (gpointer klass = G_OBJECT_GET_CLASS(widget); klass; klass = g_type_class_peek_parent(klass)) {
        const auto found = InheritedGetAccessible().find(static_cast<GtkWidgetClass*>(klass));
        if (found != InheritedGetAccessible().end())
            return found->second(widget);
    }
    return nullptr;
}

void AskTrackerFirst(GtkWidget* widget)
{
    auto* klass = GTK_WIDGET_GET_CLASS(widget);
    // A class already patched is left alone. Recording GetAccessibleOrText as its own inherited
    // function would make it call itself endlessly.
    if (klass->get_accessible == GetAccessibleOrText)
        return;
    // emplace never overwrites, so the first function recorded for a class stays.
    InheritedGetAccessible().emplace(klass, klass->get_accessible);
    klass->get_accessible = GetAccessibleOrText;
}

std::string Utf8(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    return std::string(bytes.data(), bytes.length());
}

// start and end are set in character positions. The returned string is a fresh g_strdup copy,
// which ATK callers free.
gchar* Piece(TextTracker& tracker, TextSpan span, gint* start, gint* end)
{
    *start = static_cast<gint>(span.start);
    *end = static_cast<gint>(span.end);
    return g_strdup(Utf8(tracker.Text().Mid(static_cast<size_t>(span.start),
                                            static_cast<size_t>(span.end - span.start)))
                        .c_str());
}

/// The units a boundary type other than a character cuts the text into.
TextUnits UnitsFor(TextTracker& tracker, AtkTextBoundary boundary)
{
    // Word and sentence boundaries are recomputed over the whole text on every call. LINE_START
    // and any boundary not handled here use the line starts.
    const wxString& text = tracker.Text();
    const long length = static_cast<long>(text.length());
    switch (boundary) {
    case ATK_TEXT_BOUNDARY_WORD_START:
        return TextUnits(length, FindBoundaries(text).wordStarts);
    case ATK_TEXT_BOUNDARY_WORD_END:
        return TextUnits(length, FindBoundaries(text).wordEnds);
    case ATK_TEXT_BOUNDARY_SENTENCE_START:
        return TextUnits(length, FindBoundaries(text).sentenceStarts);
    case ATK_TEXT_BOUNDARY_SENTENCE_END:
        return TextUnits(length, FindBoundaries(text).sentenceEnds);
    case ATK_TEXT_BOUNDARY_LINE_END:
        return TextUnits(length, LineEnds(text, tracker.Lines()));
    case ATK_TEXT_BOUNDARY_LINE_START:
    default:
        return TextUnits(length, tracker.Lines());
    }
}

enum class Side { Before, At, After };

gchar* TextBy(AtkText* object, gint offset, AtkTextBoundary boundary, Side side, gint* start, gint* end)
{
    TextTracker* tracker = TrackerOf(object);
    if (!tracker) {
        *start = *end = 0;
        return g_strdup("");
    }
    if (boundary == ATK_TEXT_BOUNDARY_CHAR) {
        // One character: no need to cut the whole text.
        const long length = tracker->Length();
        // For example, with offset 3 and Before, at is 2 and inside holds, so the span is [2, 3).
        // With At at offset == length, or After at length − 1, at equals the length and the span
        // is empty.
        const long at = std::clamp(static_cast<long>(offset) + (side == Side::Before ? -1 : side == Side::After ? 1 : 0),
                                   0L, length);
        const bool inside = side == Side::Before ? offset > 0 : at < length;
        return Piece(*tracker, inside ? TextSpan{at, at + 1} : TextSpan{at, at}, start, end);
    }
    const TextUnits units = UnitsFor(*tracker, boundary);
    const TextSpan span = side == Side::Before ? units.Before(offset)
                        : side == Side::After  ? units.After(offset)
                                               : units.At(offset);
    return Piece(*tracker, span, start, end);
}

// AtkText

gchar* GetText(AtkText* object, gint start, gint end)
{
    TextTracker* tracker = TrackerOf(object);
    if (!tracker)
        return g_strdup("");
    const long length = tracker->Length();
    const long from = std::clamp(static_cast<long>(start), 0L, length);
    // An end below 0 means to the end of the text. For example, with length 10, start 4 and end
    // -1, the text taken is [4, 10). An end before start gives an empty string.
    const long to = end < 0 ? length : std::clamp(static_cast<long>(end), from, length);
    return g_strdup(Utf8(tracker->Text().Mid(static_cast<size_t>(from), static_cast<size_t>(to - from))).c_str());
}

gchar* GetTextAtOffset(AtkText* object, gint offset, AtkTextBoundary boundary, gint* start, gint* end)
{
    return TextBy(object, offset, boundary, Side::At, start, end);
}

gchar* GetTextBeforeOffset(AtkText* object, gint offset, AtkTextBoundary boundary, gint* start, gint* end)
{
    return TextBy(object, offset, boundary, Side::Before, start, end);
}

gchar* GetTextAfterOffset(AtkText* object, gint offset, AtkTextBoundary boundary, gint* start, gint* end)
{
    return TextBy(object, offset, boundary, Side::After, start, end);
}

gchar* GetStringAtOffset(AtkText* object, gint offset, AtkTextGranularity granularity, gint* start, gint* end)
{
    TextTracker* tracker = TrackerOf(object);
    if (!tracker) {
        *start = *end = 0;
        return g_strdup("");
    }
    const wxString& text = tracker->Text();
    const long length = static_cast<long>(text.length());
    switch (granularity) {
    case ATK_TEXT_GRANULARITY_CHAR:
        return TextBy(object, offset, ATK_TEXT_BOUNDARY_CHAR, Side::At, start, end);
    case ATK_TEXT_GRANULARITY_WORD: {
        const Boundaries b = FindBoundaries(text);
        return Piece(*tracker, WordAround(length, b.wordStarts, b.wordEnds, offset), start, end);
    }
    case ATK_TEXT_GRANULARITY_SENTENCE: {
        const Boundaries b = FindBoundaries(text);
        return Piece(*tracker, WordAround(length, b.sentenceStarts, b.sentenceEnds, offset), start, end);
    }
    case ATK_TEXT_GRANULARITY_PARAGRAPH:
        return Piece(*tracker, TextUnits(length, tracker->Paragraphs()).At(offset), start, end);
    case ATK_TEXT_GRANULARITY_LINE:
    default:
        return Piece(*tracker, TextUnits(length, tracker->Lines()).At(offset), start, end);
    }
}

gunichar GetCharacterAtOffset(AtkText* object, gint offset)
{
    TextTracker* tracker = TrackerOf(object);
    // Outside the text the answer is 0.
    if (!tracker || offset < 0 || offset >= tracker->Length())
        return 0;
    return static_cast<gunichar>(tracker->Text()[static_cast<size_t>(offset)].GetValue());
}

gint GetCaretOffset(AtkText* object)
{
    TextTracker* tracker = TrackerOf(object);
    return tracker ? static_cast<gint>(tracker->Caret()) : 0;
}

gboolean SetCaretOffset(AtkText* object, gint offset)
{
    TextTracker* tracker = TrackerOf(object);
    if (!tracker)
        return FALSE;
    // The offset is used as a control position, which PositionText keeps equal. ShowPosition
    // scrolls the caret into view.
    const long at = std::clamp(static_cast<long>(offset), 0L, tracker->Length());
    tracker->Control()->SetInsertionPoint(at);
    tracker->Control()->ShowPosition(at);
    return TRUE;
}

gint GetCharacterCount(AtkText* object)
{
    TextTracker* tracker = TrackerOf(object);
    return tracker ? static_cast<gint>(tracker->Length()) : 0;
}

AtkAttributeSet* GetRunAttributes(AtkText* object, gint, gint* start, gint* end)
{
    // No attributes are told: the whole text is one run. A screen reader cuts
    // what it speaks at the runs' ends, and empty runs would leave nothing to say.
    TextTracker* tracker = TrackerOf(object);
    *start = 0;
    *end = tracker ? static_cast<gint>(tracker->Length()) : 0;
    return nullptr;
}

AtkAttributeSet* GetDefaultAttributes(AtkText*)
{
    return nullptr;
}

gint GetNSelections(AtkText* object)
{
    TextTracker* tracker = TrackerOf(object);
    long from = 0, to = 0;
    // There is at most one selection, so the count is 0 or 1.
    return tracker && tracker->Selection(from, to) ? 1 : 0;
}

gchar* GetSelection(AtkText* object, gint index, gint* start, gint* end)
{
    TextTracker* tracker = TrackerOf(object);
    long from = 0, to = 0;
    if (!tracker || index != 0 || !tracker->Selection(from, to)) {
        *start = *end = 0;
        return nullptr;
    }
    // The end is capped at the text's length so that Piece reads no further.
    return Piece(*tracker, {from, std::min(to, tracker->Length())}, start, end);
}

gboolean SetSelection(AtkText* object, gint index, gint start, gint end)
{
    TextTracker* tracker = TrackerOf(object);
    if (!tracker || index != 0)
        return FALSE;
    const long length = tracker->Length();
    // Reversed ends are put in order. Equal ends give no selection, only a caret at that place.
    const long from = std::clamp(static_cast<long>(std::min(start, end)), 0L, length);
    const long to = std::clamp(static_cast<long>(std::max(start, end)), 0L, length);
    if (from == to)
        tracker->Control()->SetInsertionPoint(from);
    else
        tracker->Control()->SetSelection(from, to);
    return TRUE;
}

gboolean AddSelection(AtkText* object, gint start, gint end)
{
    // One selection at most: a new one replaces it.
    return SetSelection(object, 0, start, end);
}

gboolean RemoveSelection(AtkText* object, gint index)
{
    TextTracker* tracker = TrackerOf(object);
    long from = 0, to = 0;
    if (!tracker || index != 0 || !tracker->Selection(from, to))
        return FALSE;
    tracker->Control()->SelectNone();
    return TRUE;
}

/// Where a point in the control's client area is in the coordinates asked for.
wxPoint FromClient(wxRichTextCtrl* control, const wxPoint& client, AtkCoordType coords)
{
    const wxPoint screen = control->ClientToScreen(client);
    if (coords == ATK_XY_SCREEN)
        return screen;
    const wxWindow* reference = coords == ATK_XY_PARENT ? control->GetParent() : wxGetTopLevelParent(control);
    return reference ? screen - reference->GetScreenPosition() : screen;
}

// This is the inverse of FromClient: the point is turned into screen coordinates, then into the
// control's client area.
wxPoint ToClient(wxRichTextCtrl* control, const wxPoint& point, AtkCoordType coords)
{
    wxPoint screen = point;
    if (coords != ATK_XY_SCREEN) {
        const wxWindow* reference = coords == ATK_XY_PARENT ? control->GetParent() : wxGetTopLevelParent(control);
        if (reference)
            screen += reference->GetScreenPosition();
    }
    return control->ScreenToClient(screen);
}

void GetCharacterExtents(AtkText* object, gint offset, gint* x, gint* y, gint* width, gint* height,
                         AtkCoordType coords)
{
    *x = *y = *width = *height = -1;
    TextTracker* tracker = TrackerOf(object);
    if (!tracker || offset < 0 || offset > tracker->Length())
        return;
    wxRichTextCtrl* control = tracker->Control();
    // The caret before the character and the caret after it, where the control would draw them.
    wxRect before, after;
    // In the control's indexing, the caret for index offset − 1 stands before the character at
    // offset. Offset == length is allowed, and then gives the place after the last character.
    if (!control->GetCaretPositionForIndex(offset - 1, before))
        return;
    // The width is taken only when the next caret is on the same line and further right. A
    // character that ends a line or a wrap gets width 0.
    const bool sameLine = control->GetCaretPositionForIndex(offset, after) && after.y == before.y && after.x > before.x;
    // GetPhysicalPoint turns the buffer point into the scrolled client area before the conversion
    // to the asked coordinates.
    const wxPoint place = FromClient(control, control->GetPhysicalPoint(before.GetPosition()), coords);
    *x = place.x;
    *y = place.y;
    *width = sameLine ? after.x - before.x : 0;
    *height = before.height;
}

gint GetOffsetAtPoint(AtkText* object, gint x, gint y, AtkCoordType coords)
{
    TextTracker* tracker = TrackerOf(object);
    if (!tracker)
        return -1;
    long position = -1;
    const wxTextCtrlHitTestResult hit = tracker->Control()->HitTest(ToClient(tracker->Control(), {x, y}, coords),
                                                                     &position);
    // -1 tells the caller no character is there. Positions are capped at the text's length.
    if (hit == wxTE_HT_UNKNOWN || position < 0)
        return -1;
    return static_cast<gint>(std::min(position, tracker->Length()));
}

// AtkEditableText: refused while the control is read-only (a body that could not be read).

wxRichTextCtrl* EditableControl(AtkEditableText* object)
{
    // This returns null when the tracker is gone or the control is read-only, so each editing
    // function below then does nothing.
    TextTracker* tracker = TrackerOf(object);
    return tracker && tracker->Control()->IsEditable() ? tracker->Control() : nullptr;
}

void SetTextContents(AtkEditableText* object, const gchar* text)
{
    if (wxRichTextCtrl* control = EditableControl(object)) {
        // A null string empties the control.
        control->Replace(0, control->GetLastPosition(), wxString::FromUTF8(text ? text : ""));
        TrackerOf(object)->Edited();
    }
}

void InsertText(AtkEditableText* object, const gchar* text, gint length, gint* position)
{
    wxRichTextCtrl* control = EditableControl(object);
    if (!control || !text || !position)
        return;
    // A non-negative length counts UTF-8 bytes; a negative one means the string ends at its NUL.
    const wxString inserted = length < 0 ? wxString::FromUTF8(text) : wxString::FromUTF8(text, static_cast<size_t>(length));
    const long at = std::clamp(static_cast<long>(*position), 0L, control->GetLastPosition());
    control->SetInsertionPoint(at);
    control->WriteText(inserted);
    *position = static_cast<gint>(at + static_cast<long>(inserted.length()));
    TrackerOf(object)->Edited();
}

void DeleteText(AtkEditableText* object, gint start, gint end)
{
    wxRichTextCtrl* control = EditableControl(object);
    if (!control)
        return;
    const long last = control->GetLastPosition();
    const long from = std::clamp(static_cast<long>(start), 0L, last);
    // An end below 0 means the last position. An empty range changes and reports nothing.
    const long to = end < 0 ? last : std::clamp(static_cast<long>(end), from, last);
    if (to > from) {
        control->Remove(from, to);
        TrackerOf(object)->Edited();
    }
}

void CopyText(AtkEditableText* object, gint start, gint end)
{
    // Copying needs no editable control, so it works read-only too. As a side effect it leaves the
    // copied range selected in the control.
    if (TextTracker* tracker = TrackerOf(object)) {
        tracker->Control()->SetSelection(start, end);
        tracker->Control()->Copy();
    }
}

void CutText(AtkEditableText* object, gint start, gint end)
{
    // Cut and Paste change the text, so they are allowed only through EditableControl.
    if (wxRichTextCtrl* control = EditableControl(object)) {
        control->SetSelection(start, end);
        control->Cut();
        TrackerOf(object)->Edited();
    }
}

void PasteText(AtkEditableText* object, gint position)
{
    if (wxRichTextCtrl* control = EditableControl(object)) {
        control->SetInsertionPoint(std::clamp(static_cast<long>(position), 0L, control->GetLastPosition()));
        control->Paste();
        TrackerOf(object)->Edited();
    }
}

AtkStateSet* RefStateSet(AtkObject* object)
{
    // The widget accessible's states (focus, showing...) come first. The text states are added on
    // top, with editable or read-only asked of the control on each call.
    AtkStateSet* states = ATK_OBJECT_CLASS(vellumo_text_accessible_parent_class)->ref_state_set(object);
    if (TextTracker* tracker = TrackerOf(object)) {
        atk_state_set_add_state(states, ATK_STATE_MULTI_LINE);
        atk_state_set_add_state(states, ATK_STATE_SELECTABLE_TEXT);
        if (tracker->Control()->IsEditable())
            atk_state_set_add_state(states, ATK_STATE_EDITABLE);
        else
            atk_state_set_add_state(states, ATK_STATE_READ_ONLY);
    }
    return states;
}

} // namespace

static void vellumo_text_accessible_init(VellumoTextAccessible* self)
{
    // The object has no tracker until TextTracker::Accessible sets one.
    self->tracker = nullptr;
}

static void vellumo_text_accessible_class_init(VellumoTextAccessibleClass* klass)
{
    // Only the state set is overridden. Name, place and focus handling stay those of
    // GtkWidgetAccessible.
    ATK_OBJECT_CLASS(klass)->ref_state_set = RefStateSet;
}

static void vellumo_text_accessible_text_init(AtkTextIface* iface)
{
    iface->get_text = GetText;
    iface->get_text_at_offset = GetTextAtOffset;
    iface->get_text_before_offset = GetTextBeforeOffset;
    iface->get_text_after_offset = GetTextAfterOffset;
    iface->get_string_at_offset = GetStringAtOffset;
    iface->get_character_at_offset = GetCharacterAtOffset;
    iface->get_caret_offset = GetCaretOffset;
    iface->set_caret_offset = SetCaretOffset;
    iface->get_character_count = GetCharacterCount;
    iface->get_run_attributes = GetRunAttributes;
    iface->get_default_attributes = GetDefaultAttributes;
    iface->get_n_selections = GetNSelections;
    iface->get_selection = GetSelection;
    iface->set_selection = SetSelection;
    iface->add_selection = AddSelection;
    iface->remove_selection = RemoveSelection;
    iface->get_character_extents = GetCharacterExtents;
    iface->get_offset_at_point = GetOffsetAtPoint;
}

static void vellumo_text_accessible_editable_init(AtkEditableTextIface* iface)
{
    iface->set_text_contents = SetTextContents;
    iface->insert_text = InsertText;
    iface->delete_text = DeleteText;
    iface->copy_text = CopyText;
    iface->cut_text = CutText;
    iface->paste_text = PasteText;
}

void MakeTextAccessible(wxRichTextCtrl* control, const wxString& name)
{
    GtkWidget* widget = control ? control->m_wxwindow : nullptr;
    // A control without a widget, or one already tracked, is left as it is, so a second call does
    // nothing.
    if (!widget || TrackerOfControl(control))
        return;
    AskTrackerFirst(widget);
    // Made at once, so that it follows the widget's focus from the first click.
    (new TextTracker(control, widget, name))->Accessible();  // ends with the control (its destroy event)
}

void SetAccessibleTextName(wxRichTextCtrl* control, const wxString& name)
{
    // A control without a tracker is ignored.
    if (TextTracker* tracker = TrackerOfControl(control))
        tracker->Rename(name);
}

void AccessibleTextReplaced(wxRichTextCtrl* control)
{
    // This only flags the text stale. The next idle or the next query rebuilds it and reports the
    // difference.
    if (TextTracker* tracker = TrackerOfControl(control))
        tracker->MarkChanged();
}
