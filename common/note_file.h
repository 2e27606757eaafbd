// The note file: a 56-byte little-endian header, the title and the body in UTF-16LE.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/safe_file.h"

constexpr std::size_t NOTE_HEADER_SIZE = 56;

enum NoteFlag : std::uint8_t {
    NOTE_FLAG_MINIMIZED = 0x01,
    NOTE_FLAG_ON_TOP = 0x02,
    NOTE_FLAG_CUSTOM_TITLE = 0x04,
    NOTE_FLAG_HIDDEN = 0x08,
};

enum RepeatUnit : std::uint8_t {
    REPEAT_QUARTER_HOURS = 0,
    REPEAT_HOURS = 1,
    REPEAT_DAYS = 2,
    REPEAT_WEEKS = 3,
    REPEAT_MONTHS = 4,
    REPEAT_YEARS = 5,
};

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

/// The fixed header. Reserved bytes are kept as read so that a program that
/// rewrites a file changes only the fields it means to change.
struct NoteFileHeader {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 200;
    std::int32_t height = 150;
    std::uint8_t flags = 0;
    std::uint8_t opacity = 9;
    std::uint8_t reserved18[2] = {0, 0};
    std::int32_t alarmTime = 0;
    std::uint8_t repeatCount = 0;
    std::uint8_t repeatUnit = 0;   ///< bits 0-2: RepeatUnit; the rest kept as read
    std::uint16_t reserved26 = 0;
    Rgb paperColour{255, 255, 0};
    Rgb textColour{0, 0, 0};
    Rgb titleColour{128, 128, 0};
    std::uint8_t reserved37[3] = {0, 0, 0};
    std::int32_t created = 0;
    std::int32_t modified = 0;
    std::int32_t titleLength = 0;  ///< UTF-16 code units
    std::int32_t bodyLength = 0;   ///< UTF-16 code units

    /// Decodes exactly NOTE_HEADER_SIZE bytes.
    static NoteFileHeader Parse(const std::uint8_t* bytes);
    /// Encodes into exactly NOTE_HEADER_SIZE bytes.
    void Serialize(std::uint8_t* out) const;

    bool HasFlag(NoteFlag f) const { return (flags & f) != 0; }
    int RepeatUnitValue() const { return repeatUnit & 0x07; }
};

/// One note file in memory. Title and body are raw UTF-16 code units.
struct NoteFile {
    NoteFileHeader header;
    std::u16string title;
    std::u16string body;
};

enum class NoteReadResult {
    Ok,
    CannotOpen,  ///< missing, a directory, or no permission
    CannotRead,  ///< short, inconsistent lengths, or an I/O error
};

/// Decodes a whole file image. False when the bytes are not a consistent note:
/// shorter than the header, a negative length, or lengths that do not fit.
/// Bytes after the body are ignored: the damage the reader must catch is text
/// that is not there, and a file that merely grew at its end (a longer body
/// later cut back without truncating) still holds a whole note. out is changed
/// only on success.
bool ParseNoteFile(const std::uint8_t* data, std::size_t size, NoteFile& out);

/// Encodes a note; the two length fields are taken from the strings.
std::vector<std::uint8_t> SerializeNoteFile(const NoteFile& note);

/// identity, when given, receives what the file was as it was read (see
/// file_identity.h); it is set only on success.
NoteReadResult ReadNoteFile(const std::string& path, NoteFile& out, FileIdentity* identity = nullptr);

class ReadOnlyFile;

/// Whether an open file reads as a note: from its current position, a header
/// whose title and body lengths fit in the rest of the file. Only the header is
/// read, so a file of any size is judged at once; ReadNoteFile accepts exactly
/// the files this accepts. header receives the header on success.
bool ReadNoteHeader(ReadOnlyFile& file, NoteFileHeader& header);

/// Sets titleLength and bodyLength from the strings and writes the file
/// crash-safely: on failure the previous file, if any, is left whole. written,
/// when given, receives the identity of the file written.
WriteResult WriteNoteFile(const std::string& path, NoteFile& note, FileIdentity* written = nullptr);
