// Entry point of the Manager.
#include "manager/notes_manager_app.h"

wxIMPLEMENT_APP(NotesManagerApp);
