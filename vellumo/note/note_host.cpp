// The one host of the note windows.
#include "vellumo/note/note_host.h"

namespace {
NoteHost* g_host = nullptr;
}

NoteHost* GetNoteHost()
{
    return g_host;
}

void SetNoteHost(NoteHost* host)
{
    g_host = host;
}
