// Watching a directory for changes made by other programs, on the GUI thread, through GIO's file monitor.
#include "platform/directory_watch.h"

#include <gio/gio.h>

struct DirectoryWatch::Impl {
    std::function<void()> onChange;
    GFileMonitor* monitor = nullptr;

    // Ordinary CHANGED events are ignored, so a file being written calls onChange once at its
    // CHANGES_DONE_HINT rather than once per write; the other listed events each call it once.
    static void OnChanged(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event, gpointer self)
    {
        switch (event) {
        case G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT:
        case G_FILE_MONITOR_EVENT_DELETED:
        case G_FILE_MONITOR_EVENT_CREATED:
        case G_FILE_MONITOR_EVENT_MOVED_IN:
        case G_FILE_MONITOR_EVENT_MOVED_OUT:
        case G_FILE_MONITOR_EVENT_RENAMED:
        case G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED:
            static_cast<Impl*>(self)->onChange();
            break;
        default:
            break;
        }
    }
};

DirectoryWatch::DirectoryWatch(const std::string& dir, std::function<void()> onChange)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->onChange = std::move(onChange);
    GFile* file = g_file_new_for_path(dir.c_str());
    // WATCH_MOVES reports a rename as RENAMED or MOVED_IN/OUT rather than a delete and create; on
    // failure monitor stays null and the directory is not followed.
    m_impl->monitor = g_file_monitor_directory(file, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr);
    g_object_unref(file);
    if (m_impl->monitor)
        g_signal_connect(m_impl->monitor, "changed", G_CALLBACK(Impl::OnChanged), m_impl.get());
}

DirectoryWatch::~DirectoryWatch()
{
    if (m_impl->monitor) {
        // Disconnecting first keeps a late event from calling onChange on an Impl being destroyed.
        g_signal_handlers_disconnect_by_data(m_impl->monitor, m_impl.get());
        g_file_monitor_cancel(m_impl->monitor);
        g_object_unref(m_impl->monitor);
    }
}
