// The notification-area icon as a StatusNotifierItem, through libayatana-appindicator and GDBus.
#include "status_notifier/status_notifier_icon.h"

#include <cstdlib>
#include <string>

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator-enum-types.h>
#include <libayatana-appindicator/app-indicator.h>

#include <wx/menu.h>

namespace {

constexpr const char* WATCHER_NAME = "org.kde.StatusNotifierWatcher";
constexpr const char* COMMAND_KEY = "vellumo-command-id";

// The library's indicator puts up a GtkStatusIcon of its own while no host is
// there; the program has its own tray icon for that, and two would show.
struct HostOnlyIndicator {
    AppIndicator parent;
};
struct HostOnlyIndicatorClass {
    AppIndicatorClass parent;
};

G_DEFINE_TYPE(HostOnlyIndicator, host_only_indicator, APP_INDICATOR_TYPE)

void host_only_indicator_class_init(HostOnlyIndicatorClass* klass)
{
    AppIndicatorClass* base = APP_INDICATOR_CLASS(klass);
    base->fallback = nullptr;
    base->unfallback = nullptr;
}

void host_only_indicator_init(HostOnlyIndicator*) {}

std::string Utf8(const wxString& text)
{
    return std::string(text.utf8_str());
}

/// wx marks a mnemonic with '&' ("&&" for the character), GTK and the menu
/// protocol with '_' ("__" for the character).
std::string GtkMnemonics(const wxString& label)
{
    wxString out;
    const wxString text = label.BeforeFirst('\t');
    for (size_t i = 0; i < text.length(); ++i) {
        const wxUniChar c = text[i];
        if (c == '&' && i + 1 < text.length()) {
            ++i;
            out += text[i] == '&' ? wxString("&") : wxString("_") + text[i];
        } else if (c == '_') {
            out += "__";
        } else {
            out += c;
        }
    }
    return Utf8(out);
}

/// The session bus, when one is set up for this session. GLib would otherwise
/// start a bus of its own through dbus-launch, which outlives the program.
bool SessionBusConfigured()
{
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime && g_file_test((std::string(runtime) + "/bus").c_str(), G_FILE_TEST_EXISTS);
}

} // namespace

struct StatusNotifierIcon::Impl {
    std::string id;
    std::function<void(bool)> onHostChange;
    std::function<void(int)> onCommand;
    GDBusConnection* bus = nullptr;
    guint watch = 0;
    bool hostPresent = false;
    AppIndicator* indicator = nullptr;
    GtkWidget* menu = nullptr;  // the published menu, with a reference of ours

    AppIndicator* Indicator()
    {
        if (!indicator) {
            GEnumClass* categories = static_cast<GEnumClass*>(g_type_class_ref(APP_INDICATOR_TYPE_INDICATOR_CATEGORY));
            const char* category = g_enum_get_value(categories, APP_INDICATOR_CATEGORY_APPLICATION_STATUS)->value_nick;
            indicator = APP_INDICATOR(g_object_new(host_only_indicator_get_type(), "id", id.c_str(), "category",
                                                   category, nullptr));
            g_type_class_unref(categories);
            app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
        }
        return indicator;
    }

    void HostChanged(bool present)
    {
        if (present == hostPresent)
            return;
        hostPresent = present;
        onHostChange(present);
    }

    static void OnAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer self)
    {
        static_cast<Impl*>(self)->HostChanged(true);
    }

    static void OnVanished(GDBusConnection*, const gchar*, gpointer self)
    {
        static_cast<Impl*>(self)->HostChanged(false);
    }

    static void OnActivate(GtkMenuItem* item, gpointer self)
    {
        static_cast<Impl*>(self)->onCommand(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), COMMAND_KEY)));
    }

    GtkWidget* BuildMenu(const wxMenu& source, bool enabled, int secondaryId, GtkWidget*& secondary)
    {
        GtkWidget* built = gtk_menu_new();
        for (const wxMenuItem* entry : source.GetMenuItems()) {
            GtkWidget* item;
            if (entry->IsSeparator()) {
                item = gtk_separator_menu_item_new();
            } else {
                item = gtk_menu_item_new_with_mnemonic(GtkMnemonics(entry->GetItemLabel()).c_str());
                gtk_widget_set_sensitive(item, enabled && entry->IsEnabled());
                if (const wxMenu* sub = entry->GetSubMenu()) {
                    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), BuildMenu(*sub, enabled, secondaryId, secondary));
                } else {
                    g_object_set_data(G_OBJECT(item), COMMAND_KEY, GINT_TO_POINTER(entry->GetId()));
                    g_signal_connect(item, "activate", G_CALLBACK(OnActivate), this);
                    if (entry->GetId() == secondaryId)
                        secondary = item;
                }
            }
            gtk_widget_show(item);
            gtk_menu_shell_append(GTK_MENU_SHELL(built), item);
        }
        return built;
    }

    void ReplaceMenu(GtkWidget* replacement, GtkWidget* secondary)
    {
        g_object_ref_sink(replacement);
        AppIndicator* shown = Indicator();
        // Set apart from the old menu first: the library looks for the target
        // in the new menu and warns about one it cannot place.
        app_indicator_set_secondary_activate_target(shown, nullptr);
        app_indicator_set_menu(shown, GTK_MENU(replacement));
        app_indicator_set_secondary_activate_target(shown, secondary);
        if (menu) {
            gtk_widget_destroy(menu);
            g_object_unref(menu);
        }
        menu = replacement;
    }
};

StatusNotifierIcon::StatusNotifierIcon(const wxString& id, std::function<void(bool)> onHostChange,
                                       std::function<void(int)> onCommand)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->id = Utf8(id);
    m_impl->onHostChange = std::move(onHostChange);
    m_impl->onCommand = std::move(onCommand);
    if (!SessionBusConfigured())
        return;
    m_impl->bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!m_impl->bus)
        return;
    // Asked once here, so that the first icon goes to the right place; the
    // watch below follows hosts that come and go from then on.
    if (GVariant* reply = g_dbus_connection_call_sync(
            m_impl->bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
            g_variant_new("(s)", WATCHER_NAME), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr,
            nullptr)) {
        gboolean owned = FALSE;
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
        m_impl->hostPresent = owned;
    }
    m_impl->watch = g_bus_watch_name_on_connection(m_impl->bus, WATCHER_NAME, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                   Impl::OnAppeared, Impl::OnVanished, m_impl.get(), nullptr);
}

StatusNotifierIcon::~StatusNotifierIcon()
{
    if (m_impl->watch)
        g_bus_unwatch_name(m_impl->watch);
    if (m_impl->indicator) {
        // The indicator may outlive this object by a pending call of its own;
        // an empty menu leaves it nothing that could call back.
        m_impl->ReplaceMenu(gtk_menu_new(), nullptr);
        app_indicator_set_status(m_impl->indicator, APP_INDICATOR_STATUS_PASSIVE);
        g_object_unref(m_impl->indicator);
        gtk_widget_destroy(m_impl->menu);
        g_object_unref(m_impl->menu);
    }
    if (m_impl->bus)
        g_object_unref(m_impl->bus);
}

bool StatusNotifierIcon::HostPresent() const
{
    return m_impl->hostPresent;
}

void StatusNotifierIcon::SetIcon(const wxString& iconDir, const wxString& iconName, const wxString& title,
                                 const wxString& description)
{
    AppIndicator* shown = m_impl->Indicator();
    app_indicator_set_icon_theme_path(shown, Utf8(iconDir).c_str());
    app_indicator_set_icon_full(shown, Utf8(iconName).c_str(), Utf8(description).c_str());
    app_indicator_set_title(shown, Utf8(title).c_str());
}

void StatusNotifierIcon::SetMenu(const wxMenu& menu, bool enabled, int secondaryId)
{
    GtkWidget* secondary = nullptr;
    GtkWidget* built = m_impl->BuildMenu(menu, enabled, secondaryId, secondary);
    m_impl->ReplaceMenu(built, secondary);
}
