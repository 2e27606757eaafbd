// Reader and writer of note files, checked against byte images written out by hand.
#include <gtest/gtest.h>

#include <climits>
#include <sys/stat.h>

#include "common/note_file.h"
#include "common/read_file.h"
#include "test_files.h"

namespace {

// Every field holds a value whose bytes differ, so a field read from the wrong
// offset or in the wrong byte order shows. Reserved bytes and the unused bits
// of flags (bit 4) and repeatUnit (bits 3-7) are set: they must survive.
const Bytes FULL_NOTE = {
    0x78, 0x56, 0x34, 0x12,              //  0 x = 0x12345678
    0xFF, 0xFF, 0xFF, 0xFF,              //  4 y = -1
    0x2C, 0x01, 0x00, 0x00,              //  8 width = 300
    0xC8, 0x00, 0x00, 0x00,              // 12 height = 200
    0x1B,                                // 16 flags: minimised, on top, hidden, bit 4
    0x07,                                // 17 opacity
    0xAA, 0xBB,                          // 18 reserved
    0xC2, 0xB1, 0xA0, 0x65,              // 20 alarmTime = 0x65A0B1C2
    0x03,                                // 24 repeatCount
    0xFA,                                // 25 repeatUnit: days (2) with bits 3-7 set
    0xDD, 0xCC,                          // 26 reserved = 0xCCDD
    0x11, 0x22, 0x33,                    // 28 paper colour
    0x44, 0x55, 0x66,                    // 31 text colour
    0x77, 0x88, 0x99,                    // 34 title colour
    0x01, 0x02, 0x03,                    // 37 reserved
    0x00, 0x10, 0x5E, 0x5F,              // 40 created = 0x5F5E1000
    0xFE, 0xFF, 0xFF, 0xFF,              // 44 modified = -2
    0x03, 0x00, 0x00, 0x00,              // 48 titleLength = 3
    0x02, 0x00, 0x00, 0x00,              // 52 bodyLength = 2
    0x41, 0x00, 0x3D, 0xD8, 0x00, 0xDE,  // 56 title "A" U+1F600 (a surrogate pair)
    0x68, 0x00, 0x69, 0x00,              // 62 body "hi"
};

// U+1F600 lies outside the 16-bit range, so UTF-16 stores it as the two units D83D and DE00. The
// title is therefore 3 code units, which matches the titleLength of 3 at offset 48, although it
// shows as two characters.
const std::u16string FULL_TITLE = u"A\U0001F600";

/// The note FULL_NOTE holds, built field by field.
NoteFile FullNote()
{
    // The header's titleLength and bodyLength are left at their defaults. Tests that expect this
    // note to serialize to FULL_NOTE therefore depend on the writer taking both lengths from the
    // strings, not from the header.
    NoteFile note;
    NoteFileHeader& h = note.header;
    h.x = 0x12345678;
    h.y = -1;
    h.width = 300;
    h.height = 200;
    // 0x1B is 0001 1011: bits 0, 1, 3 and 4 are set and bit 2 is clear. The parse test reads
    // custom title as unset, so that flag is none of the set bits.
    h.flags = 0x1B;
    h.opacity = 7;
    h.reserved18[0] = 0xAA;
    h.reserved18[1] = 0xBB;
    h.alarmTime = 0x65A0B1C2;
    h.repeatCount = 3;
    // 0xFA is 1111 1010. The low three bits give 2, the days unit, and bits 3-7 are all set, so
    // RepeatUnitValue must mask them off.
    h.repeatUnit = 0xFA;
    h.reserved26 = 0xCCDD;
    h.paperColour = {0x11, 0x22, 0x33};
    h.textColour = {0x44, 0x55, 0x66};
    h.titleColour = {0x77, 0x88, 0x99};
    h.reserved37[0] = 0x01;
    h.reserved37[1] = 0x02;
    h.reserved37[2] = 0x03;
    h.created = 0x5F5E1000;
    h.modified = -2;
    note.title = FULL_TITLE;
    note.body = u"hi";
    return note;
}

// Copies FULL_NOTE, then cuts it or pads it with zeros to size. If the result holds a whole
// header, both length fields at offset 48 are overwritten in little-endian order. A shorter image
// keeps whatever bytes survived the cut, because offsets 48-55 may lie past its end.
Bytes WithLengths(std::int32_t title, std::int32_t body, std::size_t size)
{
    Bytes bytes = FULL_NOTE;
    bytes.resize(size, 0);
    if (size >= NOTE_HEADER_SIZE) {
        // The casts to unsigned make the shifts well defined for negative lengths. For example, -1
        // becomes FF FF FF FF and INT_MIN becomes 00 00 00 80.
        const auto t = static_cast<std::uint32_t>(title);
        const auto b = static_cast<std::uint32_t>(body);
        bytes = Patched(bytes, 48, {Bytes::value_type(t), Bytes::value_type(t >> 8), Bytes::value_type(t >> 16),
                                    Bytes::value_type(t >> 24), Bytes::value_type(b), Bytes::value_type(b >> 8),
                                    Bytes::value_type(b >> 16), Bytes::value_type(b >> 24)});
    }
    return bytes;
}

TEST(NoteFileFormat, ParsesEveryFieldFromItsOffset)
{
    NoteFile note;
    ASSERT_TRUE(ParseNoteFile(FULL_NOTE.data(), FULL_NOTE.size(), note));
    const NoteFileHeader& h = note.header;
    EXPECT_EQ(h.x, 0x12345678);
    EXPECT_EQ(h.y, -1);
    EXPECT_EQ(h.width, 300);
    EXPECT_EQ(h.height, 200);
    EXPECT_TRUE(h.HasFlag(NOTE_FLAG_MINIMIZED));
    EXPECT_TRUE(h.HasFlag(NOTE_FLAG_ON_TOP));
    EXPECT_FALSE(h.HasFlag(NOTE_FLAG_CUSTOM_TITLE));
    EXPECT_TRUE(h.HasFlag(NOTE_FLAG_HIDDEN));
    EXPECT_EQ(h.opacity, 7);
    EXPECT_EQ(h.alarmTime, 0x65A0B1C2);
    EXPECT_EQ(h.repeatCount, 3);
    EXPECT_EQ(h.RepeatUnitValue(), REPEAT_DAYS);
    EXPECT_EQ(h.paperColour, (Rgb{0x11, 0x22, 0x33}));
    EXPECT_EQ(h.textColour, (Rgb{0x44, 0x55, 0x66}));
    EXPECT_EQ(h.titleColour, (Rgb{0x77, 0x88, 0x99}));
    EXPECT_EQ(h.created, 0x5F5E1000);
    EXPECT_EQ(h.modified, -2);
    EXPECT_EQ(h.titleLength, 3);
    EXPECT_EQ(h.bodyLength, 2);
    EXPECT_EQ(note.title, FULL_TITLE);
    EXPECT_EQ(note.body, u"hi");
}

TEST(NoteFileFormat, SerializeKeepsReservedBytesAndUnknownBits)
{
    NoteFile note;
    ASSERT_TRUE(ParseNoteFile(FULL_NOTE.data(), FULL_NOTE.size(), note));
    // The image comes back byte for byte only if parsing keeps the reserved bytes (AABB, CCDD, 01
    // 02 03) and the unused flag and repeatUnit bits in the header.
    EXPECT_EQ(SerializeNoteFile(note), FULL_NOTE);
}

TEST(NoteFileFormat, EmptyNoteIsTheHeaderAlone)
{
    // FULL_NOTE's header with both lengths set to 0 and all text cut away.
    const Bytes image = WithLengths(0, 0, NOTE_HEADER_SIZE);
    NoteFile note;
    // The stale strings show that a successful parse replaces the title and body rather than
    // leaving earlier contents in place.
    note.title = u"stale";
    note.body = u"stale";
    ASSERT_TRUE(ParseNoteFile(image.data(), image.size(), note));
    EXPECT_TRUE(note.title.empty());
    EXPECT_TRUE(note.body.empty());

    // FullNote's header fields with empty strings must produce exactly the header alone, with zero
    // lengths written.
    NoteFile empty = FullNote();
    empty.title.clear();
    empty.body.clear();
    EXPECT_EQ(SerializeNoteFile(empty), image);
}

TEST(NoteFileFormat, IgnoresBytesAfterTheBody)
{
    Bytes image = FULL_NOTE;
    // Three bytes past the 10 bytes of text. The parser, the file reader and the header check must
    // all accept them.
    image.insert(image.end(), {0xEE, 0xEE, 0xEE});
    NoteFile note;
    ASSERT_TRUE(ParseNoteFile(image.data(), image.size(), note));
    EXPECT_EQ(note.title, FULL_TITLE);
    EXPECT_EQ(note.body, u"hi");

    TempDir dir;
    WriteBytes(dir.File("n"), image);
    NoteFile read;
    ASSERT_EQ(ReadNoteFile(dir.File("n"), read), NoteReadResult::Ok);
    EXPECT_EQ(read.body, u"hi");

    // ReadNoteHeader works on a file that is already open, and reads only its header.
    ReadOnlyFile file;
    ASSERT_EQ(file.Open(dir.File("n")), OpenStatus::Ok);
    NoteFileHeader header;
    ASSERT_TRUE(ReadNoteHeader(file, header));
    EXPECT_EQ(header.x, 0x12345678);
    EXPECT_EQ(header.bodyLength, 2);
}

// One rejected image: the two lengths written into FULL_NOTE's header, and the size the image is
// cut or padded to.
struct BadImage {
    const char* what;
    std::int32_t titleLength;
    std::int32_t bodyLength;
    std::size_t size;
};

// FULL_NOTE holds 10 bytes of text after its header.
const BadImage BAD_IMAGES[] = {
    {"empty file", 3, 2, 0},
    {"header cut short", 3, 2, NOTE_HEADER_SIZE - 1},
    {"body cut by one byte", 3, 2, FULL_NOTE.size() - 1},
    {"negative title length", -1, 2, FULL_NOTE.size()},
    {"negative body length", 3, -1, FULL_NOTE.size()},
    {"most negative title length", INT_MIN, 2, FULL_NOTE.size()},
    {"title past the end", 6, 0, FULL_NOTE.size()},
    {"body past the end", 3, 3, FULL_NOTE.size()},
    {"largest lengths", INT_MAX, INT_MAX, FULL_NOTE.size()},
    // Lengths whose doubled sum is 2^32: zero in 32-bit arithmetic.
    {"sum wraps to zero", 0x7FFFFFFF, 1, NOTE_HEADER_SIZE},
    {"doubled sum wraps to zero", 0x40000000, 0x40000000, NOTE_HEADER_SIZE},
    {"doubled sum wraps to the text size", 0x40000003, 0x40000002, FULL_NOTE.size()},
};

TEST(NoteFileFormat, RejectsImagesWhoseLengthsDoNotFit)
{
    TempDir dir;
    for (const BadImage& bad : BAD_IMAGES) {
        SCOPED_TRACE(bad.what);
        // Title and body lengths count UTF-16 units, so each unit takes 2 bytes. For example,
        // 0x40000003 + 0x40000002 = 0x80000005, and doubled that is 0x10000000A, which is 10 in 32
        // bits. That equals the text really present, so such a row is rejected only by arithmetic
        // that does not wrap. Likewise, title 6 needs 12 bytes and body 3 needs 3 + 3 = 6 units,
        // also 12 bytes, against 10.
        const Bytes image = WithLengths(bad.titleLength, bad.bodyLength, bad.size);
        NoteFile note;
        note.title = u"untouched";
        EXPECT_FALSE(ParseNoteFile(image.data(), image.size(), note));
        // A rejected image leaves the note as it was, both after parsing memory and after reading
        // a file.
        EXPECT_EQ(note.title, u"untouched");

        WriteBytes(dir.File("bad"), image);
        // The file opens, so its failure is CannotRead; CannotOpen is kept for paths that cannot
        // be opened at all.
        EXPECT_EQ(ReadNoteFile(dir.File("bad"), note), NoteReadResult::CannotRead);
        EXPECT_EQ(note.title, u"untouched");

        // The header alone already tells: the same files fail the quick judgement.
        ReadOnlyFile file;
        ASSERT_EQ(file.Open(dir.File("bad")), OpenStatus::Ok);
        NoteFileHeader header;
        // For "body cut by one byte", the header itself is intact; only comparing the lengths
        // against the file's size can reject it.
        EXPECT_FALSE(ReadNoteHeader(file, header));
    }
}

TEST(NoteFileRead, ReadsAWholeFile)
{
    TempDir dir;
    WriteBytes(dir.File("20240101120000"), FULL_NOTE);
    NoteFile note;
    ASSERT_EQ(ReadNoteFile(dir.File("20240101120000"), note), NoteReadResult::Ok);
    EXPECT_EQ(note.header.x, 0x12345678);
    EXPECT_EQ(note.header.modified, -2);
    EXPECT_EQ(note.title, FULL_TITLE);
    EXPECT_EQ(note.body, u"hi");
}

TEST(NoteFileRead, CannotOpenWhatIsNotARegularFile)
{
    TempDir dir;
    ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0755), 0);
    // Opening a FIFO for reading would block until a writer came along.
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0644), 0);
    WriteBytes(dir.File("file"), FULL_NOTE);
    // The four paths: nothing there, a directory, a FIFO, and a path that treats a regular file as
    // a directory. Each must give CannotOpen.
    for (const std::string& path : {dir.File("missing"), dir.File("folder"), dir.File("fifo"),
                                   dir.File("file") + "/below-a-file"}) {
        SCOPED_TRACE(path);
        NoteFile note;
        EXPECT_EQ(ReadNoteFile(path, note), NoteReadResult::CannotOpen);
    }
}

TEST(NoteFileWrite, WritesTheExpectedBytesAndSetsTheLengths)
{
    TempDir dir;
    NoteFile note = FullNote();
    // Wrong lengths set beforehand: the write must compute them from the strings and store them
    // back into the caller's header.
    note.header.titleLength = 99;
    note.header.bodyLength = -5;
    ASSERT_EQ(WriteNoteFile(dir.File("note"), note), WriteResult::Ok);
    EXPECT_EQ(note.header.titleLength, 3);
    EXPECT_EQ(note.header.bodyLength, 2);
    EXPECT_EQ(ReadBytes(dir.File("note")), FULL_NOTE);
}

TEST(NoteFileWrite, RewritesTheWholeFile)
{
    TempDir dir;
    NoteFile note = FullNote();
    // A first, longer write of 500 units, which is 1000 bytes of body. The reader ignores trailing
    // bytes, so only the raw byte comparison below shows whether the second write cut the file
    // short rather than leaving old text after "hi".
    note.body = std::u16string(500, u'x');
    ASSERT_EQ(WriteNoteFile(dir.File("note"), note), WriteResult::Ok);
    note.body = u"hi";
    ASSERT_EQ(WriteNoteFile(dir.File("note"), note), WriteResult::Ok);
    EXPECT_EQ(ReadBytes(dir.File("note")), FULL_NOTE);
}

}  // namespace
