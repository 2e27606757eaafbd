// Note files made for tests: the rich-text body both programs write, and a note built field by field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/note_file.h"

/// A rich-text body in the programs' style with `inside` as the content of its
/// paragraph layout, taken as it is (no escaping): for bodies of odd shapes.
std::u16string NoteBodyLayout(const std::u16string& inside);

/// A rich-text body with one plain paragraph per line of text ('\n' separates
/// lines; an empty text gives no paragraph). &, < and > are escaped; anything
/// else, unpaired surrogates and NULs included, is stored as it is.
std::u16string NoteBodyXml(const std::u16string& text);

/// A note file image; what is not set keeps the format's default.
class NoteBuilder {
public:
    explicit NoteBuilder(std::u16string title = {}) { m_note.title = std::move(title); }

    NoteBuilder& At(int x, int y);
    NoteBuilder& Size(int width, int height);
    NoteBuilder& Flags(std::uint8_t flags);
    NoteBuilder& Alarm(std::int32_t alarmTime);
    NoteBuilder& Times(std::int32_t created, std::int32_t modified);
    /// The body as NoteBodyXml(text) makes it.
    NoteBuilder& Text(const std::u16string& text);
    /// The body exactly as given.
    NoteBuilder& Body(std::u16string body);

    const NoteFile& Build() const { return m_note; }
    operator const NoteFile&() const { return m_note; }
    std::vector<std::uint8_t> Bytes() const { return SerializeNoteFile(m_note); }
    /// Writes the note to path as the programs do.
    WriteResult WriteTo(const std::string& path) const;

private:
    NoteFile m_note;
};
