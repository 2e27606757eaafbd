// A note body as an HTML page: what the Manager exports.
#pragma once

#include <string>

#include <wx/richtext/richtextbuffer.h>
#include <wx/string.h>

/// The body (rich-text XML) as an HTML page in UTF-8 that says so, written by
/// the rich-text HTML writer on basicStyle. Bulleted paragraphs become items of
/// <ul> lists and numbered ones items of <ol> lists, consecutive items in one
/// list, nested by their indent.
enum class HtmlResult { Ok, UnreadableBody, WriterFailed };
HtmlResult NoteBodyToHtml(const wxString& body, const wxRichTextAttr& basicStyle, std::string& html);
