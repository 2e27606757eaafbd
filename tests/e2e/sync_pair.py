#!/usr/bin/python3
"""Two Syncthing instances that keep two folders in sync over 127.0.0.1 only,
and bounded waits on their REST interface.

usage:
  sync_pair.py setup BASE FOLDER_A FOLDER_B [B_RECEIVE_KBPS]
      Makes the engines' homes BASE/a and BASE/b (keys, config.xml) and prints
      one line per engine: "NAME DEVICE_ID GUI_ADDRESS API_KEY". Each shares
      its folder as "notes" with the other; no discovery, relays, NAT, usage
      reports or upgrades. B_RECEIVE_KBPS limits what B receives (0: no limit).
  sync_pair.py wait-connected TIMEOUT GUI KEY PEER_ID
      Until the engine at GUI is connected to PEER_ID.
  sync_pair.py wait-settled TIMEOUT GUI_A KEY_A ID_A GUI_B KEY_B ID_B
      Until both engines are idle with nothing left to pull and each has all
      of the other's files.
Start an engine with: syncthing serve --home=BASE/a --no-browser --no-restart --no-upgrade
A wait exits 1, saying what it last saw, when its condition does not hold in time."""
import json
import os
import socket
import subprocess
import sys
import time
import urllib.request
import xml.etree.ElementTree as ET


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def generate(home):
    os.makedirs(home, exist_ok=True)
    out = subprocess.run(["syncthing", "generate", "--home=" + home, "--no-default-folder", "--skip-port-probing"],
                         capture_output=True, text=True, check=True)
    for line in (out.stdout + out.stderr).splitlines():
        if "Device ID:" in line:
            return line.split("Device ID:")[1].strip()
    raise RuntimeError("syncthing generate gave no device id:\n" + out.stdout + out.stderr)


def set_option(parent, tag, value):
    element = parent.find(tag)
    if element is None:
        element = ET.SubElement(parent, tag)
    element.text = value


def configure(home, me, peer, peer_port, my_port, gui_port, folder, apikey, receive_kbps):
    path = os.path.join(home, "config.xml")
    tree = ET.parse(path)
    root = tree.getroot()
    options = root.find("options")
    for tag, value in [("listenAddress", "tcp://127.0.0.1:%d" % my_port), ("globalAnnounceEnabled", "false"),
                       ("localAnnounceEnabled", "false"), ("relaysEnabled", "false"), ("natEnabled", "false"),
                       ("urAccepted", "-1"), ("crashReportingEnabled", "false"), ("autoUpgradeIntervalH", "0"),
                       ("startBrowser", "false"), ("reconnectionIntervalS", "1"), ("setLowPriority", "false"),
                       ("maxRecvKbps", str(receive_kbps)), ("limitBandwidthInLan", "true" if receive_kbps else "false")]:
        set_option(options, tag, value)
    gui = root.find("gui")
    gui.find("address").text = "127.0.0.1:%d" % gui_port
    gui.find("apikey").text = apikey
    device = ET.SubElement(root, "device", id=peer, name="peer", compression="metadata", introducer="false")
    ET.SubElement(device, "address").text = "tcp://127.0.0.1:%d" % peer_port
    shared = ET.Element("folder", id="notes", label="notes", path=folder, type="sendreceive",
                        rescanIntervalS="3600", fsWatcherEnabled="true", fsWatcherDelayS="1",
                        ignorePerms="false", autoNormalize="true")
    for d in (me, peer):
        ET.SubElement(shared, "device", id=d)
    # A folder written by hand takes no defaults: without this the engine
    # makes no conflict copies, and the older of two concurrent versions is lost.
    ET.SubElement(shared, "maxConflicts").text = "10"
    root.insert(0, shared)
    tree.write(path)


def setup(base, folder_a, folder_b, b_receive_kbps=0):
    home_a, home_b = os.path.join(base, "a"), os.path.join(base, "b")
    id_a, id_b = generate(home_a), generate(home_b)
    port_a, port_b, gui_a, gui_b = free_port(), free_port(), free_port(), free_port()
    configure(home_a, id_a, id_b, port_b, port_a, gui_a, folder_a, "keyA", 0)
    configure(home_b, id_b, id_a, port_a, port_b, gui_b, folder_b, "keyB", b_receive_kbps)
    print("a %s 127.0.0.1:%d keyA" % (id_a, gui_a))
    print("b %s 127.0.0.1:%d keyB" % (id_b, gui_b))


def get(gui, key, path):
    request = urllib.request.Request("http://%s%s" % (gui, path), headers={"X-API-Key": key})
    with urllib.request.urlopen(request, timeout=5) as response:
        return json.load(response)


def wait(timeout, check):
    """Polls check() (True, or a description of what is not yet so) until True."""
    deadline = time.monotonic() + timeout
    seen = "nothing yet"
    while True:
        try:
            result = check()
        except (OSError, ValueError) as error:  # the engine is not up (yet) or restarting
            result = "no answer: %s" % error
        if result is True:
            return 0
        seen = result
        if time.monotonic() >= deadline:
            print("not within %gs: %s" % (timeout, seen), file=sys.stderr)
            return 1
        time.sleep(0.05)


def connected(gui, key, peer):
    connection = get(gui, key, "/rest/system/connections")["connections"].get(peer, {})
    return True if connection.get("connected") else "%s not connected to %s" % (gui, peer)


def settled(gui, key, other_id):
    status = get(gui, key, "/rest/db/status?folder=notes")
    completion = get(gui, key, "/rest/db/completion?folder=notes&device=" + other_id)
    if status["state"] == "idle" and status["needTotalItems"] == 0 and completion["completion"] == 100:
        return True
    return "%s: state %s, need %d, peer completion %s" % (gui, status["state"], status["needTotalItems"],
                                                         completion["completion"])


def main(argv):
    command = argv[1]
    if command == "setup":
        setup(argv[2], argv[3], argv[4], int(argv[5]) if len(argv) > 5 else 0)
        return 0
    timeout = float(argv[2])
    if command == "wait-connected":
        return wait(timeout, lambda: connected(*argv[3:6]))
    if command == "wait-settled":
        gui_a, key_a, id_a, gui_b, key_b, id_b = argv[3:9]

        def both():
            a = settled(gui_a, key_a, id_b)
            b = settled(gui_b, key_b, id_a)
            return True if a is True and b is True else "; ".join(s for s in (a, b) if s is not True)
        return wait(timeout, both)
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
