// Note bodies as the rich-text XML document that the note programs load and save.
#pragma once

#include <string>
#include <vector>

#include "common/note_file.h"

enum class ParagraphKind {
    Normal,
    Heading,  ///< bold, a point larger
    Bullet,   ///< the same symbol bullet the note's "Bullet Style" command makes
};

struct RichParagraph {
    ParagraphKind kind = ParagraphKind::Normal;
    std::string text;  ///< UTF-8; "**" switches bold on and off
};

/// The document as wxRichTextXMLHandler writes it for a body in the notes'
/// basic font (Verdana 10 pt) in the given text colour, as UTF-8.
std::string BuildRichTextXml(const std::vector<RichParagraph>& paragraphs, Rgb textColour);
