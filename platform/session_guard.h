// Saving everything when the session ends: termination signals and a lost display.
#pragma once

#include <functional>

/// What the program does when its session ends.
struct SessionEndActions {
    /// Called first at a termination signal; false when there is nothing
    /// left to save, and the program then ends at once. Keys still pending
    /// are handled after it, so it can mark them as typing only.
    std::function<bool()> begin;
    /// Writes everything modified, asking nothing and without touching the
    /// window system; errors go to stderr.
    std::function<void()> saveQuietly;
    /// Saves and closes every window from the main loop, then ends the program.
    std::function<void()> shutDown;
};

/// Installs the handlers. On SIGTERM, SIGINT or SIGHUP the keys still pending
/// are handled and actions.shutDown runs (actions.saveQuietly and an exit
/// while a dialog or menu runs its own loop); when the connection to the
/// display is lost, actions.saveQuietly runs and the program exits.
void InstallSessionGuard(SessionEndActions actions);
