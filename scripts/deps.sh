#!/usr/bin/env bash
# Installs the Debian 12 packages Vellumo needs, if any are missing.
#   scripts/deps.sh run    to build and run the programs
#   scripts/deps.sh test   also the test suite, benchmarks, fuzzers and the package check
set -euo pipefail

run_packages=(
    build-essential cmake ninja-build pkg-config
    libwxgtk3.2-dev libgtk-3-dev libx11-dev libpng-dev libcanberra-dev libcanberra-pulse
    libayatana-appindicator3-dev libxxhash-dev
)
test_packages=(
    libgtest-dev libgmock-dev googletest libbenchmark-dev libcap-dev
    clang libclang-rt-14-dev
    libxtst-dev xvfb openbox trayer x11-utils x11-xserver-utils xauth xdotool imagemagick weston
    dpkg-dev file lintian appstream desktop-file-utils librsvg2-bin ccache
    dbus at-spi2-core python3-pyatspi python3-gi procps gdb dunst
    syncthing
)

case "${1:-}" in
    run) wanted=("${run_packages[@]}") ;;
    test) wanted=("${run_packages[@]}" "${test_packages[@]}") ;;
    *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

missing=()
for pkg in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
    [[ $status == installed ]] || missing+=("$pkg")
done
if [[ ${#missing[@]} -eq 0 ]]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "$0: need root or sudo to install packages" >&2; exit 1; }
    sudo=(sudo)
fi
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q "${missing[@]}" </dev/null
