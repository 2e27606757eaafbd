// NoteSharedParts: what every note window shares, the note menu and the two paragraph styles.
#pragma once

#include <memory>

#include <wx/menu.h>
#include <wx/richtext/richtextbuffer.h>

/// The note menu every note pops up and the bullet and normal paragraph
/// styles every note applies. The program makes one after the toolkit has
/// started, owns it for its run and installs it with SetNoteSharedParts.
class NoteSharedParts {
public:
    /// Bullet indent, in tenths of a millimetre.
    static constexpr int BULLET_SUB_INDENT = 30;
    /// The bullet: U+2022.
    static wxString BulletSymbol();

    NoteSharedParts();
    NoteSharedParts(const NoteSharedParts&) = delete;
    NoteSharedParts& operator=(const NoteSharedParts&) = delete;

    wxMenu* Menu() const { return m_menu.get(); }
    const wxRichTextAttr& BulletStyle() const { return m_bulletStyle; }
    const wxRichTextAttr& NormalStyle() const { return m_normalStyle; }

private:
    std::unique_ptr<wxMenu> m_menu;
    wxRichTextAttr m_bulletStyle;
    wxRichTextAttr m_normalStyle;
};

/// The parts the note windows use; null until the program installs them.
NoteSharedParts* GetNoteSharedParts();
/// Installs (or, with null, removes) the parts every note window uses.
void SetNoteSharedParts(NoteSharedParts* parts);
