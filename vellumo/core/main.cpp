// Entry point of the note program.
#include "vellumo/core/vellumo_app.h"

wxIMPLEMENT_APP(VellumoApp);
