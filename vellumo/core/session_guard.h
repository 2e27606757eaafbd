// Saving everything when the session ends: termination signals and a lost display.
#pragma once

/// Installs the handlers. On SIGTERM, SIGINT or SIGHUP the note program saves
/// every modified note and its settings, asking nothing, and ends; when the
/// connection to the display is lost it saves the same way and exits.
void InstallSessionGuard();
