// Holding the calling thread to file modes, also as root.
#pragma once

#include <sys/capability.h>

/// While it lives, the calling thread meets file modes as an ordinary user
/// does, root too: it lowers CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH from the
/// thread's effective capabilities and puts the set it found back when it goes.
/// A file of mode 000 then cannot be opened and a folder without write
/// permission takes no new entry, for root as for anyone. Capabilities belong
/// to a thread: only what runs on this one is bound (threads it starts
/// meanwhile keep the lowered set). Aborts when the set cannot be changed.
class FileModesEnforced {
public:
    FileModesEnforced();
    ~FileModesEnforced();
    FileModesEnforced(const FileModesEnforced&) = delete;
    FileModesEnforced& operator=(const FileModesEnforced&) = delete;

private:
    cap_t m_previous;
};
