// Entry point of the note program.
#include <cstdio>

#include "vellumo/command_line/command_line.h"
#include "vellumo/core/vellumo_app.h"
#include "vellumo/note/note_widget.h"
#include "vellumo/properties/note_properties.h"

namespace {

// The properties dialog is a library above the note window; the program joins them.
const bool s_propertiesJoined = (NoteWidget::SetPropertiesDialog(RunNoteProperties), true);

} // namespace

// The options are read before the toolkit starts: --help, --version and a
// mistake need no display and open no window.
int main(int argc, char** argv)
{
    const CommandLine command = ParseCommandLine(argc, argv);
    if (command.outcome != CommandLine::Outcome::Run) {
        std::fputs(command.text.c_str(), command.outcome == CommandLine::Outcome::Error ? stderr : stdout);
        return ExitStatusOf(command.outcome);
    }
    wxApp::SetInstance(new VellumoApp(command.action));
    return wxEntry(argc, argv);
}
