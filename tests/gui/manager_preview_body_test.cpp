// The Manager's preview reads bodies through the loader the note uses: nested and loose text shown, too deep refused.
#include <wx/richtext/richtextctrl.h>

#include "common/platform/wx_text.h"
#include "manager/notes_manager.h"
#include "tests/gui/manager_fixture.h"

namespace {

wxString Document(const wxString& content)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<richtext version=\"1.0.0.0\">" + content + "</richtext>\n";
}

wxString Nested(int depth, const wxString& inside)
{
    wxString xml;
    for (int i = 0; i < depth; ++i)
        xml << "<paragraphlayout>";
    xml << inside;
    for (int i = 0; i < depth; ++i)
        xml << "</paragraphlayout>";
    return xml;
}

} // namespace

TEST_F(ManagerTest, PreviewShowsBodiesInTheShapeTheControlLaysOut)
{
    struct Preview {
        const char* title;
        wxString body;
        wxString shown;
    };
    const Preview previews[] = {
        {"A nested", Document(Nested(3, "<paragraph><text>deep</text></paragraph>")), "deep"},
        {"B loose", Document("<paragraphlayout><text>loose</text><paragraph><text>kept</text></paragraph>"
                             "</paragraphlayout>"),
         "loose\nkept"},
        {"C too deep", Document(Nested(50000, "<paragraph><text>deep</text></paragraph>")), ""},
    };
    for (const Preview& preview : previews) {
        NoteFile note = MakeNoteFile(preview.title);
        note.body = FromWx(preview.body);
        WriteNote(preview.title, note);
    }

    NotesManager* manager = StartManager();
    ASSERT_EQ(Titles().size(), 3u);
    for (long row = 0; row < 3; ++row) {
        SCOPED_TRACE(previews[row].title);
        FocusRow(row);
        wxRichTextCtrl* shown = manager->GetPreview();
        shown->LayoutContent();
        shown->Update();
        EXPECT_EQ(shown->GetValue(), previews[row].shown);
        EXPECT_FALSE(shown->IsModified());
    }
}
