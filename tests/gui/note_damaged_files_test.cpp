// The note program over a folder of damaged note files: nothing crashes, nothing it cannot read is overwritten.
#include <map>

#include "common/safe_file.h"
#include "tests/gui/gui_fixture.h"
#include "tests/support/damaged_notes.h"
#include "tests/support/file_modes.h"
#include "vellumo/core/note_frame.h"
#include "vellumo/note/note_widget.h"
#include "wxcommon/wx_text.h"

namespace {

std::string Bytes(const std::string& path)
{
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

size_t ErrorsNaming(const std::vector<wxString>& errors, const wxString& path)
{
    size_t count = 0;
    for (const wxString& e : errors)
        count += e.EndsWith("\n" + path);
    return count;
}

} // namespace

TEST_F(VellumoTest, DamagedFilesOpenOrNotAndKeepTheBytesTheProgramCannotRead)
{
    WriteDefaultConfig();
    const std::vector<DamagedNote> corpus = WriteDamagedNotes(ToPath(NotesDir()));
    std::map<std::string, std::string> before;
    for (const DamagedNote& entry : corpus)
        before[entry.name] = Bytes(NotePath(entry.name));

    {
        // Root too is kept out of the file of mode 000 while the program reads the notes.
        const FileModesEnforced modes;
        NoteFrame* frame = StartFrame();
        for (const DamagedNote& entry : corpus) {
            SCOPED_TRACE(entry.name);
            const wxString path = NotesDir() + "/" + wxString::FromUTF8(entry.name);
            NoteWidget* note = frame->FindNoteByFileName(wxString::FromUTF8(entry.name));
            if (!entry.headerReadable) {
                EXPECT_EQ(note, nullptr);
                continue;
            }
            ASSERT_NE(note, nullptr);
            EXPECT_EQ(note->IsBodyUnreadable(), !entry.bodyReadable);
            if (entry.bodyReadable)
                continue;
            // Said once, naming the note's file; the note cannot be typed into.
            EXPECT_EQ(ErrorsNaming(m_log->errors, path), 1u);
            EXPECT_FALSE(note->GetBody()->IsEditable());
            // A drag and a save keep the stored body byte for byte.
            note->MoveTo(note->GetPlace() + wxPoint(7, 7));
            note->MarkModified();
            ASSERT_TRUE(note->Save());
            NoteFile stored;
            const std::string& old = before[entry.name];
            ASSERT_TRUE(ReadNote(wxString::FromUTF8(entry.name), stored));
            EXPECT_EQ(stored.header.x, note->GetPlace().x);
            // The body is the same text the file held before.
            EXPECT_NE(old.find(std::string(reinterpret_cast<const char*>(stored.body.data()),
                                           stored.body.size() * sizeof(char16_t))),
                      std::string::npos);
        }
        // A reload reads every note again but says nothing new.
        const size_t errors = m_log->errors.size();
        frame->ReloadFromDisk();
        Pump(100);
        for (size_t i = errors; i < m_log->errors.size(); ++i)
            ADD_FAILURE() << "said again: " << m_log->errors[i];
    }
    // What the program could not read as a note stays as it was.
    for (const DamagedNote& entry : corpus) {
        if (!entry.headerReadable) {
            EXPECT_EQ(Bytes(NotePath(entry.name)), before[entry.name]) << entry.name;
        }
    }
}
