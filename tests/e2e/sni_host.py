#!/usr/bin/python3
"""A StatusNotifierItem watcher and host on the session bus, as a panel runs one,
and the host's side of the items it knows.

usage: sni_host.py serve          owns org.kde.StatusNotifierWatcher until killed;
                                  prints "ready", then "registered SERVICE PATH"
                                  for each item that registers
       sni_host.py menu           prints the first item's menu (com.canonical.dbusmenu
                                  GetLayout): one line per entry, "-" for a separator,
                                  two spaces per submenu level, " (disabled)" after
                                  a greyed-out label
       sni_host.py click LABEL    chooses the entry whose label, without its mnemonic
                                  marks, is LABEL (Event "clicked")
       sni_host.py secondary      a middle click on the item (SecondaryActivate)
       sni_host.py icon           prints the picture a host shows for the item:
                                  IconThemePath/IconName.png
The commands exit 1 when no item is registered or the entry is not there."""
import sys

from gi.repository import Gio, GLib

WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"

WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""


def serve():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    items = []
    node = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML)

    def on_call(connection, sender, path, interface, method, params, invocation):
        if method == "RegisterStatusNotifierItem":
            arg = params.unpack()[0]
            # An item gives its object path (its service is then the caller) or its bus name.
            service, item_path = (sender, arg) if arg.startswith("/") else (arg, "/StatusNotifierItem")
            entry = service + item_path
            if entry not in items:
                items.append(entry)
            print("registered", service, item_path, flush=True)
            connection.emit_signal(None, WATCHER_PATH, WATCHER, "StatusNotifierItemRegistered",
                                   GLib.Variant("(s)", (entry,)))
        invocation.return_value(None)

    def on_get(connection, sender, path, interface, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", items)
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        return GLib.Variant("i", 0)

    def on_owner_changed(connection, sender, path, interface, signal, params):
        name, _old, new = params.unpack()
        if not new:
            items[:] = [entry for entry in items if not entry.startswith(name + "/")]

    bus.register_object(WATCHER_PATH, node.interfaces[0], on_call, on_get, None)
    bus.signal_subscribe("org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
                         "/org/freedesktop/DBus", None, Gio.DBusSignalFlags.NONE, on_owner_changed)
    loop = GLib.MainLoop()
    Gio.bus_own_name_on_connection(bus, WATCHER, Gio.BusNameOwnerFlags.NONE,
                                   lambda *_: print("ready", flush=True), lambda *_: loop.quit())
    loop.run()
    return 1


def call(bus, service, path, interface, method, args, reply):
    return bus.call_sync(service, path, interface, method, args, GLib.VariantType(reply) if reply else None,
                         Gio.DBusCallFlags.NONE, 10000, None).unpack()


def first_item(bus):
    items = call(bus, WATCHER, WATCHER_PATH, "org.freedesktop.DBus.Properties", "Get",
                 GLib.Variant("(ss)", (WATCHER, "RegisteredStatusNotifierItems")), "(v)")[0]
    if not items:
        sys.exit("no item is registered")
    service, _, path = items[0].partition("/")
    return service, "/" + path


def item_property(bus, service, path, name):
    return call(bus, service, path, "org.freedesktop.DBus.Properties", "Get",
                GLib.Variant("(ss)", (ITEM, name)), "(v)")[0]


def layout(bus, service, path):
    menu_path = item_property(bus, service, path, "Menu")
    return call(bus, service, menu_path, MENU, "GetLayout", GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")[1], menu_path


def entries(node, depth=0):
    """(depth, id, label, enabled) of every entry under node, in menu order; label None for a separator."""
    for child in node[2]:
        item_id, props, _ = child
        if props.get("type") == "separator":
            yield depth, item_id, None, True
        else:
            yield depth, item_id, props.get("label", ""), props.get("enabled", True)
        yield from entries(child, depth + 1)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    command = sys.argv[1]
    if command == "serve":
        return serve()
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    service, path = first_item(bus)
    if command == "icon":
        print("%s/%s.png" % (item_property(bus, service, path, "IconThemePath"),
                             item_property(bus, service, path, "IconName")))
    elif command == "secondary":
        call(bus, service, path, ITEM, "SecondaryActivate", GLib.Variant("(ii)", (0, 0)), None)
    elif command == "menu":
        root, _ = layout(bus, service, path)
        for depth, _, label, enabled in entries(root):
            text = "-" if label is None else label + ("" if enabled else " (disabled)")
            print("  " * depth + text)
    elif command == "click":
        root, menu_path = layout(bus, service, path)
        wanted = sys.argv[2]
        for _, item_id, label, _ in entries(root):
            if label is not None and label.replace("__", "\0").replace("_", "").replace("\0", "_") == wanted:
                call(bus, service, menu_path, MENU, "Event",
                     GLib.Variant("(isvu)", (item_id, "clicked", GLib.Variant("i", 0), 0)), None)
                return 0
        sys.exit("no entry %r" % wanted)
    else:
        sys.exit(__doc__)
    return 0


if __name__ == "__main__":
    sys.exit(main())
