// Watching a directory for changes made by other programs, on the GUI thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

/// Calls onChange from the default GLib main context (so on the GUI thread)
/// whenever a file in the directory is created, changed, renamed or removed.
/// Several changes in a row may come as several calls: callers gather them.
/// A directory that cannot be watched is simply not followed.
class DirectoryWatch {
public:
    DirectoryWatch(const std::string& dir, std::function<void()> onChange);
    ~DirectoryWatch();
    DirectoryWatch(const DirectoryWatch&) = delete;
    DirectoryWatch& operator=(const DirectoryWatch&) = delete;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
