// The desktop's notification service spoken to over GDBus: Notify and CloseNotification, and the
// ActionInvoked and NotificationClosed signals.
#include "platform/desktop_notification.h"

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gio/gio.h>

namespace {

// Every call and signal subscription below is addressed to this bus name, object path and
// interface.
constexpr const char* SERVICE = "org.freedesktop.Notifications";
constexpr const char* PATH = "/org/freedesktop/Notifications";
constexpr const char* INTERFACE = "org.freedesktop.Notifications";
constexpr const char* APP_NAME = "Vellumo";
/// The icon and the desktop entry the programs install.
constexpr const char* APP_ICON = "vellumo";
constexpr const char* DESKTOP_ENTRY = "vellumo";
// The action key that the notification server reports when the notification itself is clicked;
// OnActionInvoked runs the click handler only for this key.
constexpr const char* DEFAULT_ACTION = "default";

/// The session bus, when one is set up for this session. GLib would otherwise
/// start a bus of its own through dbus-launch, which outlives the program.
bool SessionBusConfigured()
{
    // A non-empty address names the bus directly; otherwise a bus socket under XDG_RUNTIME_DIR
    // counts as one set up for the session.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime && g_file_test((std::string(runtime) + "/bus").c_str(), G_FILE_TEST_EXISTS);
}

// True only when a call ended because the cancellable was cancelled, which happens only in
// Disconnect.
bool Cancelled(const GError* error)
{
    return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

} // namespace

// Holds the connection, what is known of the server, and one entry per caller's key; the signal
// handlers and async replies get this object as their user data.
struct DesktopNotifier::Impl {
    /// What is shown, or on its way, for a key.
    struct Entry {
        /// The server's id of the notification; 0 until its Notify is answered.
        guint32 id = 0;
        /// Tells the answer to this key's latest Notify from an older one's.
        unsigned serial = 0;
        // Run when the server reports the default action for this entry's id.
        std::function<void()> onClick;
    };
    /// A notification waiting for the server's capabilities.
    struct Request {
        // Key and serial let Send drop a request that Withdraw or a newer Show for the same key
        // made stale while it waited.
        const void* key;
        unsigned serial;
        std::string title;
        std::string text;
        bool urgent;
    };
    /// One Notify on its way; its reply names the notification.
    struct Call {
        // Allocated for each Notify and freed by OnNotified, whatever the reply.
        Impl* impl;
        const void* key;
        unsigned serial;
    };

    GDBusConnection* bus = nullptr;
    GCancellable* cancellable = nullptr;
    guint actionSubscription = 0;
    guint closedSubscription = 0;
    // Moves from Unknown to Asked in AskCapabilities, then to Known when the reply or error
    // arrives; Disconnect sets it back to Unknown.
    enum class Capabilities { Unknown, Asked, Known } capabilities = Capabilities::Unknown;
    /// The server reads the text as markup (a subset of HTML): it is escaped.
    bool markup = false;
    // Each Show takes the next serial: two Shows for one key get serials 1 and 2, and only a reply
    // carrying 2 may set the entry's id.
    unsigned lastSerial = 0;
    std::map<const void*, Entry> entries;
    std::vector<Request> waiting;

    ~Impl() { Disconnect(); }

    // An open connection is reused; a closed one is torn down first, so a bus that went away is
    // reached afresh at the next Show.
    bool Connect()
    {
        if (bus && !g_dbus_connection_is_closed(bus))
            return true;
        Disconnect();
        if (!SessionBusConfigured())
            return false;
        // Errors are not kept: a null address just means no session bus is reachable.
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (!address)
            return false;
        // A connection of its own: the shared one ends the process when the bus goes.
        bus = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        g_free(address);
        if (!bus)
            return false;
        // The handlers get this Impl as data; Disconnect, run from the destructor, unsubscribes
        // them before it goes.
        cancellable = g_cancellable_new();
        actionSubscription = g_dbus_connection_signal_subscribe(bus, SERVICE, INTERFACE, "ActionInvoked", PATH,
                                                                nullptr, G_DBUS_SIGNAL_FLAGS_NONE, OnActionInvoked,
                                                                this, nullptr);
        closedSubscription = g_dbus_connection_signal_subscribe(bus, SERVICE, INTERFACE, "NotificationClosed", PATH,
                                                                nullptr, G_DBUS_SIGNAL_FLAGS_NONE, OnClosed, this,
                                                                nullptr);
        return true;
    }

    // Ids are zeroed so each key's next Notify asks for a new notification instead of replacing
    // one by an id from the old connection.
    void Disconnect()
    {
        if (!bus)
            return;
        g_cancellable_cancel(cancellable);
        g_clear_object(&cancellable);
        g_dbus_connection_signal_unsubscribe(bus, actionSubscription);
        g_dbus_connection_signal_unsubscribe(bus, closedSubscription);
        g_clear_object(&bus);
        capabilities = Capabilities::Unknown;
        waiting.clear();
        for (auto& [key, entry] : entries)
            entry.id = 0;
    }

    void AskCapabilities()
    {
        capabilities = Capabilities::Asked;
        g_dbus_connection_call(bus, SERVICE, PATH, INTERFACE, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
                               G_DBUS_CALL_FLAGS_NONE, -1, cancellable, OnCapabilities, this);
    }

    static void OnCapabilities(GObject* source, GAsyncResult* result, gpointer data)
    {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        // A cancelled call may outlive the Impl, so data is not touched.
        if (!reply && Cancelled(error)) {
            g_error_free(error);
            return;  // the notifier may be gone
        }
        auto* impl = static_cast<Impl*>(data);
        // Known even on failure, so later Shows send at once instead of queueing behind an answer
        // that will not come.
        impl->capabilities = Capabilities::Known;
        if (reply) {
            GVariantIter* names = nullptr;
            g_variant_get(reply, "(as)", &names);
            const gchar* name = nullptr;
            while (g_variant_iter_next(names, "&s", &name))
                impl->markup = impl->markup || g_strcmp0(name, "body-markup") == 0;
            g_variant_iter_free(names);
            g_variant_unref(reply);
        } else {
            // No server (or none that answers): the notifications go nowhere, quietly.
            g_error_free(error);
        }
        // Taken out and cleared so the queue is empty whatever state the moved-from vector is left
        // in.
        std::vector<Request> waiting = std::move(impl->waiting);
        impl->waiting.clear();
        // Without a reply the queued requests are dropped.
        if (reply)
            for (const Request& request : waiting)
                impl->Send(request);
    }

    void Send(const Request& request)
    {
        const auto it = entries.find(request.key);
        if (it == entries.end() || it->second.serial != request.serial)
            return;  // withdrawn or replaced meanwhile
        // With markup, text such as "<b>" is escaped so it shows as typed; both branches allocate,
        // freed once g_variant_new has copied it.
        gchar* body = markup ? g_markup_escape_text(request.text.c_str(), -1) : g_strdup(request.text.c_str());
        GVariantBuilder actions;
        g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
        // Actions go as pairs of key and label: the default action, labelled "Show".
        g_variant_builder_add(&actions, "s", DEFAULT_ACTION);
        g_variant_builder_add(&actions, "s", "Show");
        GVariantBuilder hints;
        g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
        // Urgency 1 is normal, 2 critical.
        g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(request.urgent ? 2 : 1));
        g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(DESKTOP_ENTRY));
        // The entry's id is the replaces id: 0 asks for a new notification, a known id updates
        // that one in place; -1 leaves the timeout to the server.
        GVariant* parameters = g_variant_new("(susssasa{sv}i)", APP_NAME, it->second.id, APP_ICON,
                                             request.title.c_str(), body, &actions, &hints, -1);
        g_free(body);
        g_dbus_connection_call(bus, SERVICE, PATH, INTERFACE, "Notify", parameters, G_VARIANT_TYPE("(u)"),
                               G_DBUS_CALL_FLAGS_NONE, -1, cancellable, OnNotified,
                               new Call{this, request.key, request.serial});
    }

    static void OnNotified(GObject* source, GAsyncResult* result, gpointer data)
    {
        const std::unique_ptr<Call> call(static_cast<Call*>(data));
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        // This path also covers cancellation, so the Call's impl is never read when it may be
        // gone.
        if (!reply) {
            g_error_free(error);
            return;
        }
        guint32 id = 0;
        g_variant_get(reply, "(u)", &id);
        g_variant_unref(reply);
        Impl* impl = call->impl;
        const auto it = impl->entries.find(call->key);
        // Example: Show for key A sends serial 3, another Show sends serial 4 before any reply;
        // the reply to 3 no longer matches, and its id, held by no entry, is closed.
        if (it != impl->entries.end() && it->second.serial == call->serial)
            it->second.id = id;
        else if (impl->FindById(id) == impl->entries.end())
            impl->Close(id);  // withdrawn or replaced while it was on its way
    }

    void Close(guint32 id)
    {
        // The server never issues id 0, so it marks a notification not yet named; no reply is
        // wanted.
        if (id != 0 && bus)
            g_dbus_connection_call(bus, SERVICE, PATH, INTERFACE, "CloseNotification", g_variant_new("(u)", id),
                                   nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    }

    std::map<const void*, Entry>::iterator FindById(guint32 id)
    {
        // Id 0 matches nothing, so an entry still waiting for its Notify reply is never found by
        // id.
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (id != 0 && it->second.id == id)
                return it;
        return entries.end();
    }

    static void OnActionInvoked(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                GVariant* parameters, gpointer data)
    {
        auto* impl = static_cast<Impl*>(data);
        guint32 id = 0;
        const gchar* action = nullptr;
        // The signal reaches every client of the server, so ids belonging to other programs simply
        // find no entry.
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)")))
            return;
        g_variant_get(parameters, "(u&s)", &id, &action);
        const auto it = impl->FindById(id);
        if (it == impl->entries.end() || g_strcmp0(action, DEFAULT_ACTION) != 0)
            return;
        // A copy: the click may withdraw the notification, and its entry with it.
        const std::function<void()> onClick = it->second.onClick;
        if (onClick)
            onClick();
    }

    // The server closed the notification (dismissed, expired or by request): the entry goes, and
    // that key's next Show starts from id 0; the reason is not used.
    static void OnClosed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                         GVariant* parameters, gpointer data)
    {
        auto* impl = static_cast<Impl*>(data);
        guint32 id = 0;
        guint32 reason = 0;
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)")))
            return;
        g_variant_get(parameters, "(uu)", &id, &reason);
        const auto it = impl->FindById(id);
        if (it != impl->entries.end())
            impl->entries.erase(it);
    }
};

DesktopNotifier::DesktopNotifier() : m_impl(std::make_unique<Impl>()) {}

// Each shown id is closed; an entry whose id is still 0 makes Close do nothing.
DesktopNotifier::~DesktopNotifier()
{
    // A notification left behind would outlive what its click could bring forward.
    if (m_impl->bus) {
        for (const auto& [key, entry] : m_impl->entries)
            m_impl->Close(entry.id);
        // Sends the queued CloseNotification calls before the Impl's destructor drops the
        // connection.
        g_dbus_connection_flush_sync(m_impl->bus, nullptr, nullptr);
    }
}

void DesktopNotifier::Show(const void* key, const wxString& title, const wxString& text, bool urgent,
                           std::function<void()> onClick)
{
    // Without a bus nothing is shown and no entry is recorded.
    if (!m_impl->Connect())
        return;
    // A new key gets an entry with id 0; an existing key keeps its id so the notification is
    // replaced, not repeated.
    Impl::Entry& entry = m_impl->entries[key];
    entry.serial = ++m_impl->lastSerial;
    entry.onClick = std::move(onClick);
    // The strings are copied as UTF-8 because the request may wait for the server's capabilities.
    Impl::Request request{key, entry.serial, std::string(title.utf8_str()), std::string(text.utf8_str()), urgent};
    switch (m_impl->capabilities) {
    case Impl::Capabilities::Unknown:
        m_impl->waiting.push_back(std::move(request));
        // Only the first Show asks; Shows while Asked just join the queue.
        m_impl->AskCapabilities();
        break;
    case Impl::Capabilities::Asked: m_impl->waiting.push_back(std::move(request)); break;
    case Impl::Capabilities::Known: m_impl->Send(request); break;
    }
}

void DesktopNotifier::Withdraw(const void* key)
{
    // If the Notify is still on its way, the id is 0 and nothing is closed here; OnNotified then
    // finds no entry and closes the id it is given.
    const auto it = m_impl->entries.find(key);
    if (it == m_impl->entries.end())
        return;
    m_impl->Close(it->second.id);
    m_impl->entries.erase(it);
}
