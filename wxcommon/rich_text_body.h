// Loading a note body, a rich-text XML document, into a rich-text buffer both programs can show.
#pragma once

#include <wx/font.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/string.h>

/// The font a note body is shown in, in the note and in the Manager's preview and export.
wxFont NoteBodyFont();

/// Replaces the buffer's content with a rich-text XML document (nothing for an empty one).
/// False, with the buffer left empty, when the document cannot be read: not well-formed,
/// not a rich-text document, or nested deeper than the control can lay out.
bool LoadRichTextBody(wxRichTextBuffer& buffer, const wxString& xml);
