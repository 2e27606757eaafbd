// The note file: a 56-byte little-endian header, the title and the body in UTF-16LE.
#include "common/note_file.h"

#include <limits>
#include <utility>

#include "common/file_identity.h"
#include "common/le_bytes.h"
#include "common/read_file.h"
#include "common/utf16.h"

namespace {

Rgb GetRgb(const std::uint8_t* p)
{
    return Rgb{p[0], p[1], p[2]};
}

void PutRgb(std::uint8_t* p, const Rgb& c)
{
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

/// Bytes of title and body the header announces, if they fit in `available`.
/// Computed in 64 bits: two int32 lengths times two cannot overflow there.
bool TextByteCount(const NoteFileHeader& h, std::uint64_t available, std::uint64_t& bytes)
{
    if (h.titleLength < 0 || h.bodyLength < 0)
        return false;
    bytes = 2 * static_cast<std::uint64_t>(h.titleLength) + 2 * static_cast<std::uint64_t>(h.bodyLength);
    return bytes <= available;
}

}  // namespace

NoteFileHeader NoteFileHeader::Parse(const std::uint8_t* b)
{
    NoteFileHeader h;
    h.x = GetLeI32(b + 0);
    h.y = GetLeI32(b + 4);
    h.width = GetLeI32(b + 8);
    h.height = GetLeI32(b + 12);
    h.flags = b[16];
    h.opacity = b[17];
    h.reserved18[0] = b[18];
    h.reserved18[1] = b[19];
    h.alarmTime = GetLeI32(b + 20);
    h.repeatCount = b[24];
    h.repeatUnit = b[25];
    h.reserved26 = GetLeU16(b + 26);
    h.paperColour = GetRgb(b + 28);
    h.textColour = GetRgb(b + 31);
    h.titleColour = GetRgb(b + 34);
    h.reserved37[0] = b[37];
    h.reserved37[1] = b[38];
    h.reserved37[2] = b[39];
    h.created = GetLeI32(b + 40);
    h.modified = GetLeI32(b + 44);
    h.titleLength = GetLeI32(b + 48);
    h.bodyLength = GetLeI32(b + 52);
    return h;
}

void NoteFileHeader::Serialize(std::uint8_t* b) const
{
    PutLeI32(b + 0, x);
    PutLeI32(b + 4, y);
    PutLeI32(b + 8, width);
    PutLeI32(b + 12, height);
    b[16] = flags;
    b[17] = opacity;
    b[18] = reserved18[0];
    b[19] = reserved18[1];
    PutLeI32(b + 20, alarmTime);
    b[24] = repeatCount;
    b[25] = repeatUnit;
    PutLeU16(b + 26, reserved26);
    PutRgb(b + 28, paperColour);
    PutRgb(b + 31, textColour);
    PutRgb(b + 34, titleColour);
    b[37] = reserved37[0];
    b[38] = reserved37[1];
    b[39] = reserved37[2];
    PutLeI32(b + 40, created);
    PutLeI32(b + 44, modified);
    PutLeI32(b + 48, titleLength);
    PutLeI32(b + 52, bodyLength);
}

bool ParseNoteFile(const std::uint8_t* data, std::size_t size, NoteFile& out)
{
    if (size < NOTE_HEADER_SIZE)
        return false;
    NoteFile note;
    note.header = NoteFileHeader::Parse(data);
    std::uint64_t textBytes = 0;
    if (!TextByteCount(note.header, size - NOTE_HEADER_SIZE, textBytes))
        return false;
    const std::uint8_t* text = data + NOTE_HEADER_SIZE;
    note.title = LeBytesToUtf16(text, static_cast<std::size_t>(note.header.titleLength));
    note.body = LeBytesToUtf16(text + 2 * note.title.size(), static_cast<std::size_t>(note.header.bodyLength));
    out = std::move(note);
    return true;
}

std::vector<std::uint8_t> SerializeNoteFile(const NoteFile& note)
{
    NoteFileHeader header = note.header;
    header.titleLength = static_cast<std::int32_t>(note.title.size());
    header.bodyLength = static_cast<std::int32_t>(note.body.size());
    std::vector<std::uint8_t> bytes(NOTE_HEADER_SIZE);
    header.Serialize(bytes.data());
    const std::string title = Utf16ToLeBytes(note.title);
    const std::string body = Utf16ToLeBytes(note.body);
    bytes.insert(bytes.end(), title.begin(), title.end());
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

bool ReadNoteHeader(ReadOnlyFile& file, NoteFileHeader& header)
{
    if (file.Size() < NOTE_HEADER_SIZE)
        return false;
    std::uint8_t bytes[NOTE_HEADER_SIZE];
    if (!file.ReadExact(bytes, NOTE_HEADER_SIZE))
        return false;
    const NoteFileHeader read = NoteFileHeader::Parse(bytes);
    std::uint64_t textBytes = 0;
    if (!TextByteCount(read, file.Size() - NOTE_HEADER_SIZE, textBytes))
        return false;
    header = read;
    return true;
}

NoteReadResult ReadNoteFile(const std::string& path, NoteFile& out, FileIdentity* identity)
{
    ReadOnlyFile file;
    if (file.Open(path) != OpenStatus::Ok)
        return NoteReadResult::CannotOpen;
    // The lengths are checked against the file's size before anything is
    // allocated for the text, so a damaged header cannot ask for gigabytes.
    NoteFileHeader header;
    if (!ReadNoteHeader(file, header))
        return NoteReadResult::CannotRead;
    const std::size_t textBytes = 2 * static_cast<std::size_t>(header.titleLength) +
                                  2 * static_cast<std::size_t>(header.bodyLength);
    std::vector<std::uint8_t> bytes(NOTE_HEADER_SIZE + textBytes);
    header.Serialize(bytes.data());
    if (!file.ReadExact(bytes.data() + NOTE_HEADER_SIZE, textBytes))
        return NoteReadResult::CannotRead;
    // The identity comes from the same open file, so it describes the bytes
    // parsed even when another writer renames a new version over the name;
    // only what follows the note's text is read for it.
    FileIdentity read;
    if (identity && !ReadOpenFileIdentity(file, read, bytes.data(), bytes.size()))
        return NoteReadResult::CannotRead;
    if (!ParseNoteFile(bytes.data(), bytes.size(), out))
        return NoteReadResult::CannotRead;
    if (identity)
        *identity = read;
    return NoteReadResult::Ok;
}

WriteResult WriteNoteFile(const std::string& path, NoteFile& note, FileIdentity* written)
{
    constexpr std::size_t maxUnits = std::numeric_limits<std::int32_t>::max();
    // A text the length fields cannot describe is refused before the file is touched.
    if (note.title.size() > maxUnits || note.body.size() > maxUnits)
        return WriteResult::ShortWrite;
    note.header.titleLength = static_cast<std::int32_t>(note.title.size());
    note.header.bodyLength = static_cast<std::int32_t>(note.body.size());
    const std::vector<std::uint8_t> bytes = SerializeNoteFile(note);
    return WriteFileAtomically(path, bytes.data(), bytes.size(), written);
}
