// The Manager's preview reads bodies through the loader the note uses: nested and loose text shown, too deep refused.
#include <wx/richtext/richtextctrl.h>

#include "manager/notes_manager.h"
#include "tests/gui/manager_fixture.h"
#include "wxcommon/wx_text.h"

// Each body is written as a rich-text document into its own note; then each row is focused in
// turn, and the preview must show the expected plain text without counting as modified.
TEST_F(ManagerTest, PreviewShowsBodiesInTheShapeTheControlLaysOut)
{
    struct Preview {
        const char* title;
        wxString body;
        wxString shown;
    };
    // NestedElements wraps this paragraph in paragraphlayout elements: 3 deep, it still shows
    // "deep"; 50000 deep, the preview stays empty.
    const wxString deep = "<paragraph><text>deep</text></paragraph>";
    const Preview previews[] = {
        {"A nested", RichTextDocument(NestedElements("paragraphlayout", 3, deep)), "deep"},
        {"B loose", RichTextDocument("<paragraphlayout><text>loose</text><paragraph><text>kept</text></paragraph>"
                             "</paragraphlayout>"),
         "loose\nkept"},
        {"C too deep", RichTextDocument(NestedElements("paragraphlayout", 50000, deep)), ""},
    };
    for (const Preview& preview : previews) {
        NoteFile note = MakeNoteFile(preview.title);
        note.body = FromWx(preview.body);
        WriteNote(preview.title, note);
    }

    NotesManager* manager = StartManager();
    ASSERT_EQ(Titles().size(), 3u);
    // Row n is checked against previews[n]; the leading A, B and C of the titles keep them in that
    // order when the list is sorted by title.
    for (long row = 0; row < 3; ++row) {
        SCOPED_TRACE(previews[row].title);
        FocusRow(row);
        wxRichTextCtrl* shown = manager->GetPreview();
        // The value is read after the control has laid its content out.
        shown->LayoutContent();
        shown->Update();
        EXPECT_EQ(shown->GetValue(), previews[row].shown);
        EXPECT_FALSE(shown->IsModified());
    }
}
