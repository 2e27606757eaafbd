// Answers for the toolkit's standard dialogs in GUI tests (wxTestingModalHook expectations).
#pragma once

#include <gtk/gtk.h>
#include <wx/colordlg.h>
#include <wx/fontdlg.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/printdlg.h>
#include <wx/testing.h>
#include <wx/textdlg.h>

/// Notes that the program asked for a modal dialog, and lets the request go
/// on to the expectations. Made inside wxTEST_DIALOG (the hook made last is
/// asked first), it lets a test wait until an action has reached its dialog.
class DialogSeen : public wxModalDialogHook {
public:
    DialogSeen() { Register(); }
    bool seen = false;

protected:
    int Enter(wxDialog*) override
    {
        seen = true;
        return wxID_NONE;
    }
};

/// Answers the message about versions of notes kept (changed elsewhere
/// meanwhile), keeping its text.
class KeptVersionsMessage : public wxExpectModalBase<wxMessageDialog, KeptVersionsMessage> {
public:
    explicit KeptVersionsMessage(wxString& text) : m_text(text) {}

protected:
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        m_text = dlg->GetMessage();
        return wxID_OK;
    }
    wxString& m_text;
};

/// Types value into a text entry dialog and presses OK.
class ExpectText : public wxExpectModalBase<wxTextEntryDialog, ExpectText> {
public:
    explicit ExpectText(const wxString& value) : m_value(value) {}

protected:
    int OnInvoked(wxTextEntryDialog* dlg) const override
    {
        dlg->SetValue(m_value);
        return wxID_OK;
    }
    wxString m_value;
};

/// Picks a font in the font dialog.
class ExpectFont : public wxExpectModalBase<wxFontDialog, ExpectFont> {
public:
    explicit ExpectFont(const wxFont& font) : m_font(font) {}

protected:
    int OnInvoked(wxFontDialog* dlg) const override
    {
        dlg->GetFontData().SetChosenFont(m_font);
        return wxID_OK;
    }
    wxFont m_font;
};

/// Picks a colour in the colour dialog; the GTK dialog reads its answer back
/// from the native chooser after it closes, so the colour is set there.
class ExpectColour : public wxExpectModalBase<wxColourDialog, ExpectColour> {
public:
    explicit ExpectColour(const wxColour& colour) : m_colour(colour) {}

protected:
    int OnInvoked(wxColourDialog* dlg) const override
    {
        const GdkRGBA rgba = {m_colour.Red() / 255.0, m_colour.Green() / 255.0, m_colour.Blue() / 255.0, 1.0};
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        GtkWidget* chooser = gtk_color_selection_dialog_get_color_selection(GTK_COLOR_SELECTION_DIALOG(dlg->GetHandle()));
        gtk_color_selection_set_current_rgba(GTK_COLOR_SELECTION(chooser), &rgba);
        G_GNUC_END_IGNORE_DEPRECATIONS
        dlg->GetColourData().SetColour(m_colour);
        return wxID_OK;
    }
    wxColour m_colour;
};

/// Chooses an orientation in the page setup dialog and presses OK.
class ExpectPageSetup : public wxExpectModalBase<wxPageSetupDialogBase, ExpectPageSetup> {
public:
    explicit ExpectPageSetup(wxPrintOrientation orientation) : m_orientation(orientation) {}

protected:
    int OnInvoked(wxPageSetupDialogBase* dlg) const override
    {
        dlg->GetPageSetupDialogData().GetPrintData().SetOrientation(m_orientation);
        return wxID_OK;
    }
    wxPrintOrientation m_orientation;
};
