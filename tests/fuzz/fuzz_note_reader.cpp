// libFuzzer target: any bytes through the note parser; whatever it accepts must survive a write and a re-read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/note_file.h"
#include "common/utf16.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

/// The text reaches the rich-text handler as UTF-8: whatever the conversion
/// makes of any input must be valid UTF-8 and come back unchanged.
void CheckUtf8Stable(const std::string& utf8)
{
    Check(Utf16ToUtf8(Utf8ToUtf16(utf8)) == utf8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CheckUtf8Stable(Utf16ToUtf8(Utf8ToUtf16(std::string(reinterpret_cast<const char*>(data), size))));

    NoteFile note;
    note.title = u"untouched";
    if (!ParseNoteFile(data, size, note)) {
        Check(note.title == u"untouched");
        return 0;
    }

    // Bytes after the body are ignored, so the written image is a prefix of the input.
    const std::vector<std::uint8_t> image = SerializeNoteFile(note);
    Check(image.size() == NOTE_HEADER_SIZE + 2 * (note.title.size() + note.body.size()));
    Check(image.size() <= size && std::memcmp(image.data(), data, image.size()) == 0);

    NoteFile again;
    Check(ParseNoteFile(image.data(), image.size(), again));
    Check(again.title == note.title && again.body == note.body);
    Check(SerializeNoteFile(again) == image);

    CheckUtf8Stable(Utf16ToUtf8(note.title));
    CheckUtf8Stable(Utf16ToUtf8(note.body));
    return 0;
}
