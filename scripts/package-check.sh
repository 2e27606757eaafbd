#!/usr/bin/env bash
# Builds the Debian package in build-deb (Release, no sanitizers), checks its
# files and control fields, runs appstreamcli, desktop-file-validate and lintian on it, installs it,
# starts the installed programs on a private desktop, and removes it again,
# checking that nothing of it is left under /usr.
#   scripts/package-check.sh
# Installing needs root (sudo is used otherwise). A vellumo package installed
# before the check is not touched: the check stops instead.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

log() { echo "package-check: $*" >&2; }
fail() {
    log "FAILED: $*"
    exit 1
}

# --- The installed programs on a private desktop (tests/with-desktop.sh runs this part).

# wait_for SECONDS COMMAND...: polls COMMAND until it succeeds, at most SECONDS long.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.2
    done
}

# windows PID NAME: the ids of PID's visible windows named NAME exactly.
windows() { xdotool search --all --onlyvisible --pid "$1" --name "^$2\$" 2>/dev/null || true; }

# shows PID NAME [COUNT]: true while PID shows at least COUNT (1) windows named NAME.
shows() { (($(windows "$1" "$2" | wc -l) >= ${3:-1})); }

# open_about PID TRAY: opens the About note from the tray icon's menu. A
# loaded machine may show the menu late, so a menu that did not open or an
# item that was not taken is tried again.
open_about() {
    local pid=$1 tray=$2 attempt
    for attempt in 1 2 3; do
        xdotool mousemove --window "$tray" 8 8 click 3
        # The menu's windows carry the program's name, as the tray icon does.
        if wait_for 10 shows "$pid" vellumo 2; then
            sleep 0.3
            xdotool key Down sleep 0.2 key Return
            wait_for 15 shows "$pid" "About Vellumo" && return 0
        fi
        log "the About note did not open from the tray menu (attempt $attempt)"
        xdotool key Escape
    done
    return 1
}

# stops_on_term PID STATUS: true when PID ends within 15 s of a SIGTERM with
# exit status STATUS (143 for a program that leaves SIGTERM to its default action).
stops_on_term() {
    local pid=$1 expected=$2 status=0 deadline=$((SECONDS + 15))
    kill -TERM "$pid"
    while kill -0 "$pid" 2>/dev/null; do
        ((SECONDS < deadline)) || { kill -KILL "$pid"; wait "$pid"; return 1; }
        sleep 0.2
    done
    wait "$pid" || status=$?
    [[ $status -eq $expected ]] || { log "process $pid ended with status $status after SIGTERM, not $expected"; return 1; }
}

# other_windows PID ALLOWED...: names of PID's visible windows that are not ALLOWED,
# such as an error box about a delivered file the program could not read.
other_windows() {
    local pid=$1 id name allowed ok
    shift
    for id in $(xdotool search --all --onlyvisible --pid "$pid" 2>/dev/null); do
        name=$(xdotool getwindowname "$id" 2>/dev/null) || continue
        ok=0
        for allowed in "$@"; do [[ $name == "$allowed" ]] && ok=1; done
        # GTK's 1x1 helper windows have no name.
        ((ok)) || [[ -z $name ]] || echo "$name"
    done
}

run_installed() {
    # The installed programs must find their files where the package put them.
    unset WX_VELLUMO_DATA_DIR
    local user=$XDG_DATA_HOME/Vellumo tray unexpected
    # A failed check must not leave a program running on the desktop being torn down.
    pid='' manager_pid=''
    trap 'kill -KILL $pid $manager_pid 2>/dev/null || true' EXIT

    # The first start writes the settings and runs on.
    /usr/bin/vellumo &
    pid=$!
    wait_for 30 shows "$pid" vellumo || fail "no tray icon of /usr/bin/vellumo"
    # The icon may be on screen before the start has written the settings.
    wait_for 10 test -s "$user/configs.dat" || fail "the first start wrote no $user/configs.dat"
    tray=$(windows "$pid" vellumo | awk 'NR == 1')
    # The About note comes from the help notes in /usr/share/Vellumo: it opens only
    # when the installed program reads its delivered files.
    open_about "$pid" "$tray" || fail "the tray menu's About item showed no note"
    sleep 1
    unexpected=$(other_windows "$pid" vellumo "About Vellumo")
    [[ -z $unexpected ]] || fail "/usr/bin/vellumo shows windows it should not: $unexpected"
    # The note program saves its notes on SIGTERM and ends normally.
    stops_on_term "$pid" 0 || fail "/usr/bin/vellumo did not end cleanly on SIGTERM"
    pid=''
    log "the installed vellumo started, showed its tray icon and the About note, and ended on SIGTERM"

    /usr/bin/vellumo-manager &
    manager_pid=$!
    wait_for 30 shows "$manager_pid" "Vellumo Manager" || fail "no window of /usr/bin/vellumo-manager"
    sleep 1
    unexpected=$(other_windows "$manager_pid" "Vellumo Manager")
    [[ -z $unexpected ]] || fail "/usr/bin/vellumo-manager shows windows it should not: $unexpected"
    stops_on_term "$manager_pid" 143 || fail "/usr/bin/vellumo-manager did not end on SIGTERM"
    manager_pid=''
    log "the installed vellumo-manager started, showed its window and ended on SIGTERM"
}

if [[ ${1:-} == --run-installed ]]; then
    run_installed
    exit 0
fi

# --- Build.

sudo=()
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || fail "installing the package needs root or sudo"
    sudo=(sudo)
fi

build="build-deb"
# Debian's hardening flags (stack protector, fortified functions, read-only
# relocations, bound at start-up), without -g: the package carries stripped programs only.
flags() {
    DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CFLAGS_MAINT_STRIP=-g DEB_CXXFLAGS_MAINT_STRIP=-g \
        dpkg-buildflags --get "$1"
}
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
generator=()
[[ -f $build/CMakeCache.txt ]] || generator=(-G Ninja)
cmake -S . -B "$build" "${generator[@]}" "${launcher[@]}" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DVELLUMO_SANITIZE=OFF -DVELLUMO_TESTS=OFF -DVELLUMO_BENCH=OFF \
    "-DCMAKE_C_FLAGS=$(flags CFLAGS) $(flags CPPFLAGS)" \
    "-DCMAKE_CXX_FLAGS=$(flags CXXFLAGS) $(flags CPPFLAGS)" \
    "-DCMAKE_EXE_LINKER_FLAGS=$(flags LDFLAGS)"
cmake --build "$build"

arch=$(dpkg --print-architecture)
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[[ -n $version ]] || fail "no CPACK_PACKAGE_VERSION in $build/CPackConfig.cmake"
deb=$PWD/$build/vellumo_${version}_${arch}.deb
rm -f "$build"/vellumo_*.deb
(cd "$build" && cpack -G DEB)
[[ -f $deb ]] || fail "cpack made no $(basename "$deb")"
log "built $deb"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/package-check.XXXXXX")
installed=0
cleanup() {
    local status=$?
    trap - EXIT
    if ((installed)); then
        log "removing the package after a failed check"
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q vellumo </dev/null >&2 || true
    fi
    rm -rf "$tmp"
    exit "$status"
}
trap cleanup EXIT

# --- Control fields.

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == vellumo ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', not $version"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture is '$(field Architecture)'"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer is '$(field Maintainer)'"
[[ $(field Section) == utils ]] || fail "Section is '$(field Section)'"
[[ $(field Homepage) == https://* ]] || fail "Homepage is '$(field Homepage)'"
description=$(field Description)
[[ $(wc -l <<<"$description") -gt 1 ]] || fail "the Description has no long text: '$description'"

# Every library a program loads must come from a package in Depends: that is
# what dpkg-shlibdeps is there for.
depends=$(field Depends)
[[ -n $depends ]] || fail "the package has no Depends"
dpkg-deb -x "$deb" "$tmp/root"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for program in vellumo vellumo-manager; do
    for soname in $(objdump -p "$tmp/root/usr/bin/$program" | awk '$1 == "NEEDED" { print $2 }'); do
        owner=$(dpkg -S "*/$multiarch/$soname" 2>/dev/null | awk -F: 'NR == 1 { print $1 }') || true
        [[ -n $owner ]] || fail "no installed package has $soname, which $program needs"
        [[ ", $depends," == *", $owner"[\ ,]* ]] ||
            fail "$program needs $soname from $owner, which Depends lacks: $depends"
    done
done

# No maintainer scripts: installing writes only the package's own files, and
# removing it leaves nothing of theirs.
control_files=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort | tr '\n' ' ')
[[ $control_files == "control md5sums " ]] || fail "the control archive holds $control_files"

# --- Files.

dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | grep -v '^$' | sort >"$tmp/files"
expected=(
    /usr/bin/vellumo /usr/bin/vellumo-manager
    /usr/share/applications/vellumo.desktop /usr/share/applications/vellumo-manager.desktop
    /usr/share/metainfo/org.example.vellumo.metainfo.xml
    /usr/share/icons/hicolor/scalable/apps/vellumo.svg
    /usr/share/man/man1/vellumo.1.gz /usr/share/man/man1/vellumo-manager.1.gz
    /usr/share/doc/vellumo/copyright /usr/share/doc/vellumo/changelog.gz
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/vellumo.png")
done
# The delivered files, exactly as the build tree's share/Vellumo holds them.
delivered=$(cd "$build/share/Vellumo" && find . -type f | sed 's|^\./||')
[[ -n $delivered ]] || fail "$build/share/Vellumo holds no delivered files"
while IFS= read -r file; do
    expected+=("/usr/share/Vellumo/$file")
done <<<"$delivered"
for file in "${expected[@]}"; do
    grep -qxF "$file" "$tmp/files" || fail "the package lacks $file"
done
bad=$(grep -v '^/usr\(/\|$\)' "$tmp/files" || true)
[[ -z $bad ]] || fail "the package installs outside /usr: $bad"
programs=$(grep '^/usr/bin/.' "$tmp/files" | tr '\n' ' ')
[[ $programs == "/usr/bin/vellumo /usr/bin/vellumo-manager " ]] || fail "/usr/bin gets $programs"
log "$(wc -l <"$tmp/files") paths in the package, control fields and dependencies as expected"

# --- AppStream, the desktop entries and lintian.

metainfo=$tmp/root/usr/share/metainfo/org.example.vellumo.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the metainfo file"
for entry in "$tmp"/root/usr/share/applications/*.desktop; do
    desktop-file-validate "$entry" || fail "desktop-file-validate rejects $(basename "$entry")"
done
grep -qx 'Actions=new-note;show-all;hide-all;manager;' "$tmp/root/usr/share/applications/vellumo.desktop" ||
    fail "vellumo.desktop does not offer its actions"
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | awk 'NR == 1')
[[ $release == "$version" ]] || fail "the metainfo's newest release is '$release', not $version"

# Errors fail the check; warnings and notes are shown for whoever reads the log.
lintian --fail-on error --display-info "$deb" || fail "lintian reports errors"
log "appstreamcli, desktop-file-validate and lintian accept the package"

# --- Install, run, remove.

if dpkg-query -W -f='${db:Status-Status}' vellumo 2>/dev/null | grep -qx installed; then
    fail "a vellumo package is installed already; remove it (apt-get remove vellumo) and run the check again"
fi
installed=1
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" </dev/null ||
    fail "apt-get install $deb failed"
dpkg -L vellumo | sort >"$tmp/installed"
grep -qx /usr/bin/vellumo "$tmp/installed" || fail "dpkg -L vellumo does not list /usr/bin/vellumo"

tests/with-desktop.sh "$0" --run-installed || fail "the installed programs did not run as expected"

"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q vellumo </dev/null ||
    fail "apt-get purge vellumo failed"
installed=0
! dpkg-query -W -f='${db:Status-Status}' vellumo 2>/dev/null | grep -qx installed ||
    fail "vellumo is still installed after the purge"
# Files go with the package; a folder may stay only when another package owns it too.
left=()
while IFS= read -r path; do
    [[ $path == /usr/* ]] || continue
    if [[ -d $path && ! -L $path ]]; then
        dpkg -S "$path" >/dev/null 2>&1 || left+=("$path/")
    elif [[ -e $path || -L $path ]]; then
        left+=("$path")
    fi
done <"$tmp/installed"
((${#left[@]} == 0)) || fail "left behind after the purge: ${left[*]}"
log "installed, ran and removed; nothing of it is left under /usr"
echo "package-check: all checks passed for $(basename "$deb")"
