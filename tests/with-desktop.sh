#!/usr/bin/env bash
# Runs a command on a private X desktop (Xvfb, openbox, a trayer notification
# area) with a private HOME and XDG directories, then tears it all down.
#   tests/with-desktop.sh COMMAND [ARGS...]
# WITH_DESKTOP_NO_WM=1   skip the window manager and the tray host
# VELLUMO_KEEP_TMP=1     keep the temporary home (and the helpers' logs)
# The command sees WITH_DESKTOP_XVFB_PID and WITH_DESKTOP_WM_PID (empty without a window manager).
# shellcheck disable=SC2317  # trap handlers and polled checks are called indirectly
set -uo pipefail

if [[ $# -eq 0 ]]; then
    echo "usage: $0 COMMAND [ARGS...]" >&2
    exit 2
fi

# Listing tests needs no display; gtest discovery calls this for every build.
for arg in "$@"; do
    [[ $arg == --gtest_list_tests ]] && exec "$@"
done

readonly startup_limit=${WITH_DESKTOP_TIMEOUT:-30}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/with-desktop.XXXXXX") || exit 1
xvfb_pid='' wm_pid='' tray_pid='' cmd_pid=''

log() { echo "with-desktop: $*" >&2; }

stop() {
    local pid
    for pid in "$@"; do
        [[ -n $pid ]] && kill -TERM "$pid" 2>/dev/null
    done
    for pid in "$@"; do
        [[ -n $pid ]] && wait "$pid" 2>/dev/null
    done
}

cleanup() {
    local status=$?
    trap - EXIT INT TERM
    # Clients first, so they do not complain about losing the server.
    stop "$cmd_pid"
    stop "$tray_pid" "$wm_pid"
    stop "$xvfb_pid"
    if [[ ${VELLUMO_KEEP_TMP:-0} == 1 ]]; then
        log "kept $tmp"
    else
        rm -rf "$tmp"
    fi
    exit "$status"
}
trap cleanup EXIT

on_signal() {
    # The command runs in the background, where SIGINT is ignored; pass on TERM.
    [[ -n $cmd_pid ]] && kill -TERM "$cmd_pid" 2>/dev/null
    exit $((128 + $1))
}
trap 'on_signal 2' INT
trap 'on_signal 15' TERM

fail() {
    log "$1"
    [[ -s $2 ]] && sed 's/^/    /' "$2" >&2
    exit 1
}

# A sleep without forking: a timed read on a FIFO nobody writes to.
mkfifo "$tmp/nap"
exec {nap_fd}<>"$tmp/nap"
nap() { read -r -t "$1" -u "$nap_fd" _ || true; }

# wait_until SECONDS COMMAND...: polls COMMAND until it succeeds.
wait_until() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || return 1
        nap 0.01
    done
}

# wait_while_alive PID SECONDS COMMAND...: as wait_until, but gives up as soon
# as the process PID has exited instead of waiting out the limit.
wait_while_alive() {
    local pid=$1 deadline=$((SECONDS + $2))
    shift 2
    until "$@" >/dev/null 2>&1; do
        kill -0 "$pid" 2>/dev/null || return 1
        ((SECONDS < deadline)) || return 1
        nap 0.01
    done
}

# True once the root window's property names a window: openbox starts with an
# empty client list, which xprop prints as "window id # " and nothing after.
root_names_window() { [[ $(xprop -root "$1" 2>/dev/null) == *"window id # 0x"* ]]; }

export HOME=$tmp/home
export XDG_DATA_HOME=$HOME/.local/share
export XDG_CONFIG_HOME=$HOME/.config
export XDG_CACHE_HOME=$HOME/.cache
export XDG_RUNTIME_DIR=$tmp/runtime
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME/openbox" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 0700 "$XDG_RUNTIME_DIR"

# Nothing may reach the caller's session: no session bus, session manager,
# Wayland compositor or X cookie. GTK then runs without a bus, quietly.
unset DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER WAYLAND_DISPLAY XAUTHORITY \
      DESKTOP_SESSION XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP GTK_MODULES
export NO_AT_BRIDGE=1 GDK_BACKEND=x11 XDG_SESSION_TYPE=x11

# A loaded machine now and then loses a helper during start-up; a failed
# attempt is torn down and the whole desktop started again.
attempt_failed() {
    log "$1"
    [[ -s $2 ]] && sed 's/^/    /' "$2" >&2
    stop "$tray_pid" "$wm_pid"
    stop "$xvfb_pid"
    xvfb_pid='' wm_pid='' tray_pid=''
}

start_desktop() {
    # Xvfb picks a free display itself and writes its number to fd 3 once it
    # accepts connections, so parallel runs never race for a display. A plain file
    # rather than a pipe: a timed-out `read -t` on a pipe can drop the newline.
    : >"$tmp/display"
    # -noreset: by default the server resets when its last client leaves, and a
    # client connecting during that reset (openbox, right after the xdpyinfo
    # probe below) is refused with "Failed to open the display".
    Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset \
        3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 {nap_fd}>&- &
    xvfb_pid=$!
    display=''
    deadline=$((SECONDS + startup_limit))
    # read succeeds only on a whole line, i.e. once the number is complete.
    until read -r display <"$tmp/display"; do
        kill -0 "$xvfb_pid" 2>/dev/null || { xvfb_pid=''; attempt_failed "Xvfb did not start" "$tmp/xvfb.log"; return 1; }
        ((SECONDS < deadline)) || { attempt_failed "Xvfb gave no display within ${startup_limit}s" "$tmp/xvfb.log"; return 1; }
        nap 0.01
    done
    [[ $display =~ ^[0-9]+$ ]] || { attempt_failed "Xvfb reported display '$display'" "$tmp/xvfb.log"; return 1; }
    export DISPLAY=:$display
    wait_until "$startup_limit" xdpyinfo || { attempt_failed "display $DISPLAY does not answer" "$tmp/xvfb.log"; return 1; }

    if [[ ${WITH_DESKTOP_NO_WM:-0} != 1 ]]; then
        cat >"$XDG_CONFIG_HOME/openbox/menu.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_menu xmlns="http://openbox.org/3.4/menu"/>
XML
        # A plain click-to-focus desktop: new windows take focus, the mouse does not
        # move it, and no desktop menus or key bindings get in the tests' way.
        cat >"$XDG_CONFIG_HOME/openbox/rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse><focusLast>yes</focusLast></focus>
  <placement><policy>Smart</policy><center>yes</center></placement>
  <theme><name>Clearlooks</name><animateIconify>no</animateIconify></theme>
  <desktops><number>1</number></desktops>
  <menu><file>menu.xml</file></menu>
  <keyboard>
    <keybind key="A-F4"><action name="Close"/></keybind>
  </keyboard>
  <mouse>
    <dragThreshold>1</dragThreshold>
    <context name="Frame">
      <mousebind button="A-Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="A-Left" action="Drag"><action name="Move"/></mousebind>
    </context>
    <context name="Titlebar">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Left" action="Drag"><action name="Move"/></mousebind>
    </context>
    <context name="Top Bottom Left Right TLCorner TRCorner BLCorner BRCorner">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Left" action="Drag"><action name="Resize"/></mousebind>
    </context>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Middle" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Right" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
    <context name="Close">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Left" action="Click"><action name="Close"/></mousebind>
    </context>
    <context name="Iconify">
      <mousebind button="Left" action="Click"><action name="Iconify"/></mousebind>
    </context>
    <context name="Maximize">
      <mousebind button="Left" action="Click"><action name="ToggleMaximize"/></mousebind>
    </context>
  </mouse>
</openbox_config>
XML
        openbox --config-file "$XDG_CONFIG_HOME/openbox/rc.xml" \
            >"$tmp/openbox.log" 2>&1 {nap_fd}>&- &
        wm_pid=$!
        wait_while_alive "$wm_pid" "$startup_limit" root_names_window _NET_SUPPORTING_WM_CHECK ||
            { attempt_failed "openbox did not take the screen" "$tmp/openbox.log"; return 1; }

        trayer --edge top --align right --widthtype pixel --width 100 --height 24 \
            >"$tmp/trayer.log" 2>&1 {nap_fd}>&- &
        tray_pid=$!
        # trayer claims the tray selection before it maps its panel, so once the
        # window manager lists the panel as a client, tray icons can dock.
        wait_while_alive "$tray_pid" "$startup_limit" root_names_window _NET_CLIENT_LIST ||
            { attempt_failed "trayer did not start" "$tmp/trayer.log"; return 1; }
    fi
}

started=0
for attempt in 1 2 3; do
    if start_desktop; then
        started=1
        break
    fi
    log "desktop start-up attempt $attempt failed"
done
((started)) || exit 1

exec {nap_fd}>&-
# Benchmarks read the server's and the window manager's CPU time through these.
export WITH_DESKTOP_XVFB_PID=$xvfb_pid WITH_DESKTOP_WM_PID=$wm_pid
"$@" <&0 &
cmd_pid=$!
wait "$cmd_pid"
status=$?
cmd_pid=''
exit "$status"
