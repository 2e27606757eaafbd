// What assistive technology (screen readers, through AT-SPI) is told about a window.
#include "platform/accessible_text.h"

#include <cstdlib>

#include <gtk/gtk.h>
#include <wx/statbox.h>
#include <wx/window.h>

namespace {

/// A static box whose title is the mnemonic label of no control.
class GroupBox : public wxStaticBox {
public:
    GroupBox(wxWindow* parent, const wxString& title) : wxStaticBox(parent, wxID_ANY, title) {}

protected:
    bool GTKWidgetNeedsMnemonic() const override { return false; }
};

AtkObject* AccessibleOf(wxWindow* window)
{
    GtkWidget* widget = window ? window->GetHandle() : nullptr;
    return widget ? gtk_widget_get_accessible(widget) : nullptr;
}

} // namespace

bool AccessibilityWanted()
{
    // GTK connects to the accessibility bus unless told not to.
    static const bool wanted = std::getenv("NO_AT_BRIDGE") == nullptr;
    return wanted;
}

void SetAccessibleName(wxWindow* window, const wxString& name)
{
    if (AtkObject* accessible = AccessibleOf(window))
        atk_object_set_name(accessible, name.utf8_str());
}

wxStaticBox* NewGroupBox(wxWindow* parent, const wxString& title)
{
    return new GroupBox(parent, title);
}

void SetAccessibleDescription(wxWindow* window, const wxString& text)
{
    if (AtkObject* accessible = AccessibleOf(window))
        atk_object_set_description(accessible, text.utf8_str());
}

void DescribeFocusTarget(wxWindow* window, const wxString& name, const wxString& text)
{
    // m_wxwindow is the area a wx window paints and takes the focus in; a
    // native control has none and takes it itself.
    GtkWidget* widget = window ? (window->m_wxwindow ? window->m_wxwindow : window->m_widget) : nullptr;
    if (AtkObject* accessible = widget ? gtk_widget_get_accessible(widget) : nullptr) {
        atk_object_set_name(accessible, name.utf8_str());
        atk_object_set_description(accessible, text.utf8_str());
    }
}
