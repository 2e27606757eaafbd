// Entry point of the GUI test executables: GoogleTest inside a running wxApp.
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>

#include "tests/gui/gui_fixture.h"
#include "tests/support/data_home.h"
#include "tests/support/end_of_tests.h"
#include "vellumo/note/note_shared_parts.h"
#include "vellumo/note/note_widget.h"
#include "vellumo/properties/note_properties.h"
#include "wxcommon/user_paths.h"

namespace {

/// The programs' traits, handing out TestPaths.
class TestTraits : public VellumoAppTraits {
public:
    wxStandardPaths& GetStandardPaths() override
    {
        static TestPaths paths;
        return paths;
    }
};

class TestApp : public wxApp {
public:
    bool OnInit() override
    {
        SetAppName(VELLUMO_APP_NAME);
        wxImage::AddHandler(new wxPNGHandler);
        m_noteParts = std::make_unique<NoteSharedParts>();
        SetNoteSharedParts(m_noteParts.get());
        return true;
    }
    int OnExit() override
    {
        SetNoteSharedParts(nullptr);
        m_noteParts.reset();
        return wxApp::OnExit();
    }

protected:
    wxAppTraits* CreateTraits() override { return new TestTraits; }

private:
    std::unique_ptr<NoteSharedParts> m_noteParts;
};

// Toolkit assertions, unexpected dialogs of wxTestingModalHook among them,
// fail the running test instead of opening a dialog of their own.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str(), line) << "wx assertion in " << func << ": " << cond << " " << msg;
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    ReportEndOfTests();
    // Never touch a real user's notes: everything below lives in a fresh temporary tree.
    UserDataHome home;
    // Delivered files come from the build tree (the programs find them there by
    // their own location; the test executables live elsewhere): TestPaths says
    // so in here, the variable to the programs the tests start.
    setenv("WX_VELLUMO_DATA_DIR", VELLUMO_BINARY_DIR "/share/Vellumo", 1);

    NoteWidget::SetPropertiesDialog(RunNoteProperties);
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        fprintf(stderr, "cannot start the toolkit (no display?)\n");
        return 2;
    }
    wxSetAssertHandler(FailOnAssert);
    int result;
    {
        wxEventLoop loop;
        wxEventLoopActivator activate(&loop);
        result = RUN_ALL_TESTS();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
