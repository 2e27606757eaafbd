// Telling the user of an event through the desktop's notification service (org.freedesktop.Notifications).
#pragma once

#include <functional>
#include <memory>

#include <wx/string.h>

/// Notifications shown by the desktop's notification service, spoken by
/// screen readers and seen by a user who is not looking at the program's
/// windows. Each is shown for a key (the thing it is about); a newer one for
/// the same key replaces it. Without a service (no session bus, or no
/// notification server on it) nothing shows and nothing is reported.
class DesktopNotifier {
public:
    DesktopNotifier();
    ~DesktopNotifier();
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    /// Shows title and text for key; onClick runs (on the GUI thread) when
    /// the user clicks the notification (its default action). Urgent ones
    /// ask the server to keep them until the user sees them.
    void Show(const void* key, const wxString& title, const wxString& text, bool urgent,
              std::function<void()> onClick);
    /// Takes back the notification of key, if it is still shown; its click
    /// does nothing from now on.
    void Withdraw(const void* key);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
