#!/usr/bin/env bash
# Runs a command on a private X desktop (Xvfb, openbox, a trayer notification
# area) with a private HOME and XDG directories, then tears it all down.
#   tests/with-desktop.sh COMMAND [ARGS...]
# WITH_DESKTOP_NO_WM=1   skip the window manager and the tray host
# VELLUMO_KEEP_TMP=1     keep the temporary home (and the helpers' logs)
# WITH_DESKTOP_EXIT_LIMIT=SECONDS  how long a test program may take to end once
#                        its tests are over (default 20; see watch_exit)
# WITH_DESKTOP_STOP_LIMIT=SECONDS  how long a process may take to end on TERM
#                        before it gets KILL (default 5)
# The command sees WITH_DESKTOP_XVFB_PID and WITH_DESKTOP_WM_PID (empty without a window manager).
#
# Nothing outlives the run, so a caller that reads the output to its end (ctest
# does) never waits on a leftover that still holds it: the helpers and the
# command each lead a session of their own, and at the end each session is
# ended (TERM, a bounded wait, then KILL), and then every process that still
# carries this run's mark in its environment although it left those sessions
# (a daemon that forked itself away or called setsid).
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
readonly exit_limit=${WITH_DESKTOP_EXIT_LIMIT:-20}
readonly stop_limit=${WITH_DESKTOP_STOP_LIMIT:-5}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/with-desktop.XXXXXX") || exit 1
# The helpers and the command are started through setsid: each pid is also the
# id of the session (and process group) that holds whatever that process starts.
xvfb_pid='' wm_pid='' tray_pid='' cmd_pid='' cmd_ended=0 watch_pid=''
# This run's mark: every process started from here on inherits it.
export WITH_DESKTOP_RUN=$tmp
# A GoogleTest program makes this file once its tests are over
# (tests/support/end_of_tests.cpp); see watch_exit.
export WITH_DESKTOP_TESTS_DONE=$tmp/tests-done

log() { echo "with-desktop: $*" >&2; }

# alive PID: the process exists and has not ended. Zombies count as ended: no
# signal reaches them, and under an init that does not reap they stay for good.
alive() {
    local line
    read -r line 2>/dev/null <"/proc/$1/stat" && [[ ${line##*) } != [ZX]* ]]
}

# session_members SID: sets members to the processes of session SID that have
# not ended, its leader among them even if it has not yet called setsid.
session_members() {
    local stat line
    local -a fields
    members=()
    for stat in /proc/[0-9]*/stat; do
        read -r line 2>/dev/null <"$stat" || continue
        # After the command name, which may hold spaces: state ppid pgrp session ...
        # shellcheck disable=SC2206  # numbers and a state letter: nothing to glob
        fields=(${line##*) })
        [[ ${fields[0]} != [ZX] ]] || continue
        [[ ${fields[3]} == "$1" || $stat == "/proc/$1/stat" ]] && members+=("${stat//[^0-9]/}")
    done
    return 0
}

# marked_processes: sets members to the live processes that carry this run's
# mark, this shell and its watcher aside.
marked_processes() {
    local file pid
    members=()
    # The glob is expanded before grep starts, so grep never finds itself.
    # shellcheck disable=SC2013  # the names are /proc/PID/environ
    for file in $(grep -lsFxz "WITH_DESKTOP_RUN=$tmp" /proc/[0-9]*/environ); do
        pid=${file//[^0-9]/}
        [[ $pid != "$$" && $pid != "$watch_pid" ]] && alive "$pid" && members+=("$pid")
    done
    return 0
}

# describe PID...: one line for each process: pid, parent, state, age, command line.
describe() {
    (($#)) || return 0
    local IFS=,
    ps -o pid=,ppid=,stat=,etime=,args= -p "$*" 2>/dev/null | sed 's/^/    /' >&2
}

# end_all LISTER [ARG]: ends the processes that LISTER ARG puts in members: TERM,
# up to stop_limit seconds for them to go, then KILL and as long again. Fails,
# naming them, if some outlive even that (a process stuck in the kernel).
end_all() {
    local deadline signal
    "$@"
    for signal in TERM KILL; do
        ((${#members[@]})) || return 0
        if [[ $signal == KILL ]]; then
            log "still running ${stop_limit}s after TERM; killing:"
            describe "${members[@]}"
        fi
        kill "-$signal" "${members[@]}" 2>/dev/null
        deadline=$((SECONDS + stop_limit))
        while nap 0.02 && "$@" && ((${#members[@]})); do
            ((SECONDS < deadline)) || break
        done
    done
    ((${#members[@]})) || return 0
    log "still running after KILL:"
    describe "${members[@]}"
    return 1
}

# settle LISTER [ARG]: gives what LISTER ARG puts in members a moment to end by
# itself: a daemon whose bus or display has just closed is on its way out.
settle() {
    local deadline=$((SECONDS + 2))
    "$@"
    while ((${#members[@]})) && ((SECONDS < deadline)); do
        nap 0.05
        "$@"
    done
}

# end_session SID: ends the session of a helper or of the command, and reaps its
# leader once it is gone.
end_session() {
    [[ -n $1 ]] || return 0
    end_all session_members "$1" && wait "$1" 2>/dev/null
    return 0
}

cleanup() {
    local status=$?
    trap - EXIT INT TERM
    if [[ -n $watch_pid ]]; then
        kill -TERM "$watch_pid" 2>/dev/null
        wait "$watch_pid" 2>/dev/null
        watch_pid=''
    fi
    # Clients first, so they do not complain about losing the server.
    if [[ -n $cmd_pid ]]; then
        if ((cmd_ended)); then
            settle session_members "$cmd_pid"
        else
            members=()
        fi
        if ((${#members[@]})); then
            log "the command has ended, but these processes it started have not; ending them:"
            describe "${members[@]}"
        fi
        end_session "$cmd_pid"
    fi
    end_session "$tray_pid"
    end_session "$wm_pid"
    end_session "$xvfb_pid"
    settle marked_processes
    if ((${#members[@]})); then
        log "these processes of the run left its sessions and are still running; ending them:"
        describe "${members[@]}"
        end_all marked_processes
    fi
    if [[ ${VELLUMO_KEEP_TMP:-0} == 1 ]]; then
        log "kept $tmp"
    else
        rm -rf "$tmp"
    fi
    exit "$status"
}
trap cleanup EXIT

# The command is ended in cleanup, with the rest.
trap 'exit 130' INT
trap 'exit 143' TERM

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

# panel_listed: true once openbox lists trayer's panel. openbox can go to sleep
# at the end of its start-up with requests that came in meanwhile (the panel's
# map request among them) read from the display but not yet handled; it handles
# them only when its next event arrives, and on this quiet desktop none would.
# So while the panel is missing, every tenth check changes a root window property:
# openbox watches the root's properties, wakes up, and catches up.
panel_listed() {
    root_names_window _NET_CLIENT_LIST && return 0
    ((nudges++ % 10)) || xprop -root -f _WITH_DESKTOP_NUDGE 32c -set _WITH_DESKTOP_NUDGE "$nudges"
    return 1
}

export HOME=$tmp/home
export XDG_DATA_HOME=$HOME/.local/share
export XDG_CONFIG_HOME=$HOME/.config
export XDG_CACHE_HOME=$HOME/.cache
export XDG_RUNTIME_DIR=$tmp/runtime
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME/openbox" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 0700 "$XDG_RUNTIME_DIR"

# Nothing may reach the caller's session: no session bus, session manager,
# Wayland compositor or X cookie.
unset SESSION_MANAGER WAYLAND_DISPLAY XAUTHORITY \
      DESKTOP_SESSION XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP GTK_MODULES
export NO_AT_BRIDGE=1 GDK_BACKEND=x11 XDG_SESSION_TYPE=x11
# No session bus of our own either. Without an address GLib would start one
# through dbus-launch the first time something asks (the file chooser does),
# a daemon pair that leaves the command's session and lives on until the X
# server goes. An address where nothing listens makes such a request fail at
# once; settings then stay in memory rather than going to dconf over that bus.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$tmp/no-session-bus GSETTINGS_BACKEND=memory

# A loaded machine now and then loses a helper during start-up; a failed
# attempt is torn down and the whole desktop started again.
attempt_failed() {
    log "$1"
    [[ -s $2 ]] && sed 's/^/    /' "$2" >&2
    end_session "$tray_pid"
    end_session "$wm_pid"
    end_session "$xvfb_pid"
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
    setsid Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset \
        3>"$tmp/display" </dev/null >"$tmp/xvfb.log" 2>&1 {nap_fd}>&- &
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
        setsid openbox --config-file "$XDG_CONFIG_HOME/openbox/rc.xml" \
            </dev/null >"$tmp/openbox.log" 2>&1 {nap_fd}>&- &
        wm_pid=$!
        wait_while_alive "$wm_pid" "$startup_limit" root_names_window _NET_SUPPORTING_WM_CHECK ||
            { attempt_failed "openbox did not take the screen" "$tmp/openbox.log"; return 1; }

        setsid trayer --edge top --align right --widthtype pixel --width 100 --height 24 \
            </dev/null >"$tmp/trayer.log" 2>&1 {nap_fd}>&- &
        tray_pid=$!
        # trayer claims the tray selection before it maps its panel, so once the
        # window manager lists the panel as a client, tray icons can dock.
        nudges=0
        wait_while_alive "$tray_pid" "$startup_limit" panel_listed ||
            { attempt_failed "trayer did not start" "$tmp/trayer.log"; return 1; }
        xprop -root -remove _WITH_DESKTOP_NUDGE 2>/dev/null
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

# watch_exit: a test program that has not ended exit_limit seconds after its
# tests are over is hung in its exit (a thread, an atexit handler, a child it
# waits for). It is named on stderr with what it still runs, and ended: the
# run then fails instead of waiting for the caller's time limit.
watch_exit() {
    local deadline pid task name wchan
    until [[ -e $WITH_DESKTOP_TESTS_DONE ]]; do
        alive "$cmd_pid" || return 0
        nap 0.2
    done
    deadline=$((SECONDS + exit_limit))
    while alive "$cmd_pid"; do
        ((SECONDS < deadline)) || break
        nap 0.1
    done
    alive "$cmd_pid" || return 0
    session_members "$cmd_pid"
    log "the tests are over, but the command has not ended ${exit_limit}s later; still running:"
    describe "${members[@]}"
    for pid in "${members[@]}"; do
        echo "    threads of $pid (name: kernel wait channel):" >&2
        for task in /proc/"$pid"/task/*; do
            # wchan has no newline at its end, which read would count as a failure.
            { read -r name <"$task/comm" && wchan=$(<"$task/wchan"); } 2>/dev/null &&
                echo "      $name: $wchan" >&2
        done
    done
    if command -v gdb >/dev/null; then
        timeout 60 gdb -batch -nx -p "$cmd_pid" -ex 'thread apply all bt' 2>&1 | sed 's/^/    /' >&2
    fi
    end_all session_members "$cmd_pid"
}

# Benchmarks read the server's and the window manager's CPU time through these.
export WITH_DESKTOP_XVFB_PID=$xvfb_pid WITH_DESKTOP_WM_PID=$wm_pid
# Its own session: whatever the command starts and leaves behind can be found and
# ended. No background job here leads a process group, so setsid does not fork
# and $! is the command itself.
setsid "$@" <&0 {nap_fd}>&- &
cmd_pid=$!
watch_exit &
watch_pid=$!
wait "$cmd_pid"
status=$?
cmd_ended=1
exit "$status"
