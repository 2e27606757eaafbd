// Entry point of the note program.
#include "vellumo/core/vellumo_app.h"
#include "vellumo/note/note_widget.h"
#include "vellumo/properties/note_properties.h"

namespace {

// The properties dialog is a library above the note window; the program joins them.
const bool s_propertiesJoined = (NoteWidget::SetPropertiesDialog(RunNoteProperties), true);

} // namespace

wxIMPLEMENT_APP(VellumoApp);
