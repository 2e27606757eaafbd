// The notification-area icon as a StatusNotifierItem, for panels that host those rather than tray icons.
#pragma once

#include <functional>
#include <memory>

#include <wx/string.h>

class wxMenu;

/// Follows whether a StatusNotifierItem host (the owner of
/// org.kde.StatusNotifierWatcher on the session bus) is there and, once the
/// caller gives it an icon and a menu, publishes an item to it; when the host
/// goes and another comes, the item is published again. With no host it shows
/// nothing at all: the caller's own tray icon serves then.
class StatusNotifierIcon {
public:
    /// onHostChange(present) runs on the GUI thread when a host comes or goes;
    /// onCommand(id) when an item of the published menu is chosen there.
    StatusNotifierIcon(const wxString& id, std::function<void(bool)> onHostChange,
                       std::function<void(int)> onCommand);
    ~StatusNotifierIcon();
    StatusNotifierIcon(const StatusNotifierIcon&) = delete;
    StatusNotifierIcon& operator=(const StatusNotifierIcon&) = delete;

    /// Whether a host is on the session bus, as last heard; known from construction on.
    bool HostPresent() const;

    /// The picture iconDir/iconName.png, which the host looks up by name in
    /// iconDir; description is what screen readers are told.
    void SetIcon(const wxString& iconDir, const wxString& iconName, const wxString& title,
                 const wxString& description);

    /// Publishes a copy of menu: labels with their mnemonics, separators,
    /// submenus and ids. With enabled false every item is greyed out. A middle
    /// click on the icon chooses the item secondaryId, if the menu has it.
    void SetMenu(const wxMenu& menu, bool enabled, int secondaryId);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
