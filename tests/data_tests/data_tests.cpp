// Checks the delivered data files that the build generates under share/Vellumo.
#include <gtest/gtest.h>

#include <png.h>

#include <wx/init.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/richtext/richtextxml.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/note_file.h"
#include "common/utf16.h"

namespace {

// Joins the build tree's data directory with a relative path, e.g. "medias/alarm.wav" becomes
// VELLUMO_BINARY_DIR + "/share/Vellumo/medias/alarm.wav"; relative must not start with a slash.
std::string DataPath(const std::string& relative)
{
    return std::string(VELLUMO_BINARY_DIR) + "/share/Vellumo/" + relative;
}

// A missing or unreadable file gives an empty vector, which the callers' size checks then reject.
std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads bytes (1 to 4) little-endian from at, highest byte first, shifting each in: bytes 44 AC 00
// 00 give 0xAC44 = 44100. There is no bounds check, so at + bytes must not exceed b.size().
std::uint32_t Le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

// One delivered picture, its path relative to the data directory and the width and height it must
// have.
struct Picture {
    const char* path;
    unsigned size;  // square
};

const Picture PICTURES[] = {
    {"images/note_menu.png", 16},         {"images/note_menu_h.png", 16},
    {"images/note_menu_alarm.png", 16},   {"images/note_menu_h_alarm.png", 16},
    {"images/note_menu_alarmt.png", 16},  {"images/note_menu_h_alarmt.png", 16},
    {"images/note_resizegrip.png", 16},   {"images/note_minimize.png", 11},
    {"images/note_close.png", 11},        {"images/note_format.png", 11},
    {"images/tools/print.png", 24},       {"images/tools/export.png", 24},
    {"images/tools/backup.png", 24},      {"images/tools/restore.png", 24},
    {"images/tools/refresh.png", 24},     {"images/tools/search.png", 24},
    {"images/tools/delete.png", 24},      {"images/tools/quit.png", 24},
    {"images/tools/s_showhide.png", 16},  {"images/tools/s_reset_pos.png", 16},
    {"images/tools/s_hide.png", 16},      {"images/tools/s_conflict.png", 16},
    {"images/tray/vellumo-tray.png", 16}, {"images/tray/vellumo-tray-hidden.png", 16},
};

// One delivered note, found at dir + "/" + name under the data directory.
struct DeliveredNote {
    const char* dir;
    const char* name;
};

const DeliveredNote NOTES[] = {
    {"templates", "Shopping list"},
    {"templates", "To do"},
    {"templates", "Phone message"},
    {"templates/helps", "About"},
    {"templates/helps", "Getting started"},
    {"templates/helps", "Keyboard shortcuts"},
};

// EXPECT rather than ASSERT because gtest's ASSERT only works in functions returning void; a
// failed read is recorded and the partly filled note is still returned, so later checks keep
// reporting.
NoteFile ReadDelivered(const DeliveredNote& n)
{
    NoteFile note;
    EXPECT_EQ(ReadNoteFile(DataPath(std::string(n.dir) + "/" + n.name), note), NoteReadResult::Ok);
    return note;
}

/// The body as the note programs load it: UTF-16 back to UTF-8, through the XML handler.
bool LoadBody(const NoteFile& note, wxRichTextBuffer& buffer)
{
    // The memory stream only points at utf8's bytes, so utf8 must outlive the handler's read,
    // which it does as both end at return.
    const std::string utf8 = Utf16ToUtf8(note.body);
    wxMemoryInputStream stream(utf8.data(), utf8.size());
    wxRichTextXMLHandler handler;
    return handler.LoadFile(&buffer, stream);
}

wxRichTextParagraph* ParagraphStartingWith(wxRichTextBuffer& buffer, const wxString& start)
{
    // Walks only the buffer's top-level children and returns the first paragraph whose text starts
    // with start; children that are not paragraphs cast to null and are skipped.
    for (wxRichTextObjectList::compatibility_iterator node = buffer.GetChildren().GetFirst(); node; node = node->GetNext()) {
        auto* para = wxDynamicCast(node->GetData(), wxRichTextParagraph);
        if (para && para->GetTextForRange(para->GetRange()).StartsWith(start))
            return para;
    }
    return nullptr;
}

}  // namespace

TEST(DeliveredPictures, AreRgbaPngsOfTheirSizeWithTransparentAndVisiblePixels)
{
    for (const Picture& p : PICTURES) {
        SCOPED_TRACE(p.path);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        // Reads the header only; on failure libpng leaves its reason in image.message.
        ASSERT_TRUE(png_image_begin_read_from_file(&image, DataPath(p.path).c_str())) << image.message;
        EXPECT_EQ(image.width, p.size);
        EXPECT_EQ(image.height, p.size);
        EXPECT_TRUE(image.format & PNG_FORMAT_FLAG_ALPHA);

        // Asks libpng to convert to 8-bit RGBA, so each pixel is 4 bytes with alpha at 3, 7, 11
        // and so on; a 16×16 picture needs 1024 bytes.
        image.format = PNG_FORMAT_RGBA;
        std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
        // Stride 0 means rows packed one after another, the default for this buffer.
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
        int transparent = 0, visible = 0;
        for (std::size_t i = 3; i < pixels.size(); i += 4) {
            transparent += pixels[i] == 0;
            // Alpha of 0x60 or more counts as clearly visible; anything between is neither.
            visible += pixels[i] >= 0x60;
        }
        // The pictures sit on paper or toolbars of any colour: a blank one or
        // one with an opaque background square would be a broken source.
        EXPECT_GT(transparent, 0);
        // More visible pixels than one side's length, e.g. more than 16 on a 16×16 picture, so a
        // lone line or a few dots fail.
        EXPECT_GT(visible, static_cast<int>(p.size));
    }
}

TEST(AlarmSound, IsAShortMonoPcmChimeThatStartsAndEndsQuietly)
{
    const std::vector<std::uint8_t> wav = ReadBytes(DataPath("medias/alarm.wav"));
    // 44 bytes is the fixed header read below: 12 for RIFF, 24 for the fmt chunk and 8 for the
    // data chunk header.
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    // The RIFF size counts every byte after its own first 8.
    EXPECT_EQ(Le(wav, 4, 4), wav.size() - 8);
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Le(wav, 16, 4), 16u);   // fmt chunk size
    EXPECT_EQ(Le(wav, 20, 2), 1u);    // PCM
    EXPECT_EQ(Le(wav, 22, 2), 1u);    // mono
    const std::uint32_t rate = Le(wav, 24, 4);
    EXPECT_TRUE(rate == 22050 || rate == 44100) << rate;
    // Byte rate is rate × 2 because each mono frame is one 16-bit sample (block align 2, checked
    // next).
    EXPECT_EQ(Le(wav, 28, 4), rate * 2);
    EXPECT_EQ(Le(wav, 32, 2), 2u);
    EXPECT_EQ(Le(wav, 34, 2), 16u);
    EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
    // ASSERT, since the sample count below is derived from the data chunk running to the end of
    // the file.
    ASSERT_EQ(Le(wav, 40, 4), wav.size() - 44);

    // Two bytes per sample: 88200 data bytes at 44100 Hz give 44100 samples, 1.0 s.
    const std::size_t count = (wav.size() - 44) / 2;
    const double seconds = static_cast<double>(count) / rate;
    EXPECT_GE(seconds, 0.5);
    EXPECT_LE(seconds, 2.0);

    // Le returns the raw 16 bits unsigned; the cast to int16_t turns 0xFFFF into -1.
    auto sample = [&](std::size_t i) { return static_cast<std::int16_t>(Le(wav, 44 + 2 * i, 2)); };
    int peak = 0;
    for (std::size_t i = 0; i < count; ++i)
        peak = std::max(peak, std::abs(static_cast<int>(sample(i))));
    // Peak must exceed 8191, a quarter of full scale, and stay below 32767, which is taken as
    // clipped.
    EXPECT_GT(peak, 32767 / 4) << "too quiet to hear";
    EXPECT_LT(peak, 32767) << "clipped";
    // A sound that starts or stops away from zero clicks.
    EXPECT_LT(std::abs(static_cast<int>(sample(0))), 32767 / 100);
    EXPECT_LT(std::abs(static_cast<int>(sample(count - 1))), 32767 / 100);
}

TEST(DeliveredNotes, ReadBackAsVisibleNotesWithTitleAndXmlBody)
{
    for (const DeliveredNote& n : NOTES) {
        SCOPED_TRACE(n.name);
        const NoteFile note = ReadDelivered(n);
        const NoteFileHeader& h = note.header;
        EXPECT_FALSE(note.title.empty());
        // rfind from position 0 only matches at the start, so this tests that the body begins with
        // the XML declaration.
        EXPECT_EQ(Utf16ToUtf8(note.body).rfind("<?xml", 0), 0u);
        // A hidden or minimised help note would close or fold as soon as it opened.
        EXPECT_EQ(h.flags & (NOTE_FLAG_HIDDEN | NOTE_FLAG_MINIMIZED), 0);
        EXPECT_GE(h.opacity, 1);
        EXPECT_LE(h.opacity, 10);
        EXPECT_GE(h.width, 100);
        EXPECT_GE(h.height, 63);
        EXPECT_EQ(h.alarmTime, 0);
        // Equal paper and text colours would make the text invisible.
        EXPECT_FALSE(h.paperColour == h.textColour);
    }
}

TEST(DeliveredNotes, BodiesLoadThroughTheRichTextXmlHandlerWithTheirFormatting)
{
    // Sets up wxWidgets for the rich-text classes without an application; it must live until every
    // buffer below is gone.
    wxInitializer wx;
    ASSERT_TRUE(wx.IsOk());
    for (const DeliveredNote& n : NOTES) {
        SCOPED_TRACE(n.name);
        wxRichTextBuffer buffer;
        ASSERT_TRUE(LoadBody(ReadDelivered(n), buffer));
        // Trim() strips from the right only, so a body of nothing but trailing spaces or newlines
        // counts as empty.
        EXPECT_FALSE(buffer.GetText().Trim().empty());
    }

    // Bold runs, runs that start with a space, and bullets must survive the
    // handler's reading rules, not only be well-formed XML.
    wxRichTextBuffer keys;
    ASSERT_TRUE(LoadBody(ReadDelivered({"templates/helps", "Keyboard shortcuts"}), keys));
    wxRichTextParagraph* bold = ParagraphStartingWith(keys, "Ctrl+B bold");
    ASSERT_NE(bold, nullptr) << keys.GetText();
    // The bullet style is a bit mask; only the symbol bit is required.
    EXPECT_TRUE(bold->GetAttributes().GetBulletStyle() & wxTEXT_ATTR_BULLET_STYLE_SYMBOL);
    // The first run must be exactly "Ctrl+B" in bold, so the " bold" that follows lies in later
    // runs and its leading space has been kept.
    auto* firstRun = wxDynamicCast(bold->GetChildren().GetFirst()->GetData(), wxRichTextPlainText);
    ASSERT_NE(firstRun, nullptr);
    EXPECT_EQ(firstRun->GetText(), "Ctrl+B");
    EXPECT_EQ(firstRun->GetAttributes().GetFontWeight(), wxFONTWEIGHT_BOLD);

    wxRichTextBuffer about;
    ASSERT_TRUE(LoadBody(ReadDelivered({"templates/helps", "About"}), about));
    // The About note must carry the version the build was made with, so it fails when the two
    // drift apart.
    EXPECT_NE(ParagraphStartingWith(about, wxString("Vellumo ") + VELLUMO_VERSION), nullptr) << about.GetText();

    // On panels where a click opens the icon's menu, the help must not promise
    // a new note from a click: it names the menu items and the middle click.
    for (const char* name : {"About", "Getting started"}) {
        SCOPED_TRACE(name);
        wxRichTextBuffer help;
        ASSERT_TRUE(LoadBody(ReadDelivered({"templates/helps", name}), help));
        const wxString text = help.GetText();
        // wxString::Find returns wxNOT_FOUND when the text is absent.
        EXPECT_NE(text.Find("opens its menu"), wxNOT_FOUND) << text;
        EXPECT_NE(text.Find("New Note"), wxNOT_FOUND) << text;
        EXPECT_NE(text.Find("middle"), wxNOT_FOUND) << text;
    }
}
