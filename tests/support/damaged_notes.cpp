// Damaged and hostile note files, written into a directory for table tests of every reader.
#include "tests/support/damaged_notes.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "common/le_bytes.h"
#include "common/note_file.h"
#include "tests/support/note_builder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t TITLE_LENGTH_OFFSET = 48;
constexpr std::size_t BODY_LENGTH_OFFSET = 52;

NoteFile ValidNote()
{
    return NoteBuilder(u"Damaged notes start here")
        .At(40, 60)
        .Times(1700000000, 1700000100)
        .Text(u"Every damaged note is made from this one.");
}

Bytes WithTitle(const std::u16string& title)
{
    NoteFile note = ValidNote();
    note.title = title;
    return SerializeNoteFile(note);
}

Bytes WithBody(const std::u16string& body)
{
    NoteFile note = ValidNote();
    note.body = body;
    return SerializeNoteFile(note);
}

Bytes WithLengths(std::int32_t title, std::int32_t body)
{
    Bytes bytes = SerializeNoteFile(ValidNote());
    PutLeI32(bytes.data() + TITLE_LENGTH_OFFSET, title);
    PutLeI32(bytes.data() + BODY_LENGTH_OFFSET, body);
    return bytes;
}

std::u16string Repeated(const std::u16string& part, std::size_t times)
{
    std::u16string out;
    out.reserve(part.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out += part;
    return out;
}

/// richtext > paragraphlayout, then depth - 1 more paragraphlayouts inside, the text in the innermost.
std::u16string NestedLayouts(std::size_t depth)
{
    const std::u16string inner = u"<paragraph><text>deep</text></paragraph>";
    return NoteBodyLayout(Repeated(u"<paragraphlayout>", depth - 1) + inner + Repeated(u"</paragraphlayout>", depth - 1));
}

void Fail(const std::string& what)
{
    // A corpus that is not what it says would make every verdict on it wrong.
    std::fprintf(stderr, "cannot write the damaged note %s\n", what.c_str());
    std::abort();
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        Fail(path);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            Fail(path);
        done += static_cast<std::size_t>(n);
    }
    close(fd);
}

}  // namespace

std::vector<DamagedNote> WriteDamagedNotes(const std::string& dir)
{
    std::vector<DamagedNote> notes;
    const auto file = [&](const std::string& name, const Bytes& bytes, bool header, bool body) {
        WriteFile(dir + "/" + name, bytes);
        notes.push_back({name, header, body});
    };

    const NoteFile valid = ValidNote();
    const Bytes validBytes = SerializeNoteFile(valid);
    file("valid", validBytes, true, true);

    for (std::size_t size = 0; size < NOTE_HEADER_SIZE; ++size) {
        const std::string digits = (size < 10 ? "0" : "") + std::to_string(size);
        file("truncated-header-" + digits, Bytes(validBytes.begin(), validBytes.begin() + size), false, false);
    }
    // Half a code unit into the title, and the body one byte short.
    file("truncated-title", Bytes(validBytes.begin(), validBytes.begin() + NOTE_HEADER_SIZE + 3), false, false);
    file("truncated-body", Bytes(validBytes.begin(), validBytes.end() - 1), false, false);

    const auto titleUnits = static_cast<std::int32_t>(valid.title.size());
    const auto bodyUnits = static_cast<std::int32_t>(valid.body.size());
    constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();
    const struct {
        const char* name;
        std::int32_t title, body;
    } lengths[] = {
        {"title-length-negative", -1, bodyUnits},
        {"title-length-lowest", MIN, bodyUnits},
        {"body-length-negative", titleUnits, -1},
        {"title-length-past-end", titleUnits + bodyUnits + 1, 0},
        {"body-length-past-end", titleUnits, bodyUnits + 1},
        {"title-length-huge", MAX, bodyUnits},
        {"body-length-huge", titleUnits, MAX},
        // Twice the sum of the units is 2^32: zero in 32-bit arithmetic.
        {"lengths-wrap-32-bits", 0x40000000, 0x40000000},
    };
    for (const auto& l : lengths)
        file(l.name, WithLengths(l.title, l.body), false, false);

    // The format stores code units as they are; readers replace what does not pair.
    file("title-unpaired-high-surrogate", WithTitle(u"Before \xD800 after"), true, true);
    file("title-unpaired-low-surrogate", WithTitle(u"\xDC00 first"), true, true);
    file("title-ends-in-high-surrogate", WithTitle(u"Cut emoji \xD83D"), true, true);
    file("body-unpaired-surrogates", WithBody(NoteBodyXml(u"high \xD800 low \xDFFF reversed \xDC00\xD800 end")), true,
         true);

    const std::u16string nul(1, u'\0');
    const std::u16string unclosed = NoteBodyXml(u"never closed");
    // Not rich text: the note opens with an empty body. Well-formed rich text
    // of a shape no editor writes: its text is shown; only a crash or a hang
    // in loading, laying out or drawing it would be wrong.
    const struct {
        const char* name;
        std::u16string body;
        bool readable;
    } bodies[] = {
        {"body-plain-text", u"Plain text where the rich text belongs.", false},
        {"body-unclosed-xml", unclosed.substr(0, unclosed.rfind(u"</paragraphlayout>")), false},
        {"body-xml-with-nul", NoteBodyXml(u"before" + nul + u"after"), false},
        {"body-wrong-root", u"<?xml version=\"1.0\"?>\n<html><body><p>Not rich text</p></body></html>\n", false},
        {"body-nested-layouts-3", NestedLayouts(3), true},
        {"body-nested-layouts-50000", NestedLayouts(50000), false},  // deeper than the loader goes
        {"body-text-outside-paragraph",
         NoteBodyLayout(u"    <text>no paragraph around me</text>\n"), true},
    };
    for (const auto& b : bodies)
        file(b.name, WithBody(b.body), true, b.readable);

    if (mkdir((dir + "/directory").c_str(), 0700) != 0)
        Fail("directory");
    notes.push_back({"directory", false, false});
    if (mkfifo((dir + "/fifo").c_str(), 0600) != 0)
        Fail("fifo");
    notes.push_back({"fifo", false, false});
    if (symlink("valid", (dir + "/symlink-to-valid").c_str()) != 0)
        Fail("symlink-to-valid");
    notes.push_back({"symlink-to-valid", true, true});
    if (symlink("no-such-note", (dir + "/dangling-symlink").c_str()) != 0)
        Fail("dangling-symlink");
    notes.push_back({"dangling-symlink", false, false});

    const std::string unreadable = dir + "/unreadable";
    WriteFile(unreadable, validBytes);
    if (chmod(unreadable.c_str(), 0) != 0)
        Fail("unreadable");
    notes.push_back({"unreadable", false, false});
    return notes;
}
