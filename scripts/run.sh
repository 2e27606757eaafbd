#!/usr/bin/env bash
# Builds Vellumo in build/ and starts it; arguments go to the program.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

scripts/deps.sh run

# A build tree made by hand may use another generator; keep what it has.
generator=()
[[ -f build/CMakeCache.txt ]] || generator=(-G Ninja)
# The test suite needs packages the run set does not install.
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLUMO_TESTS=OFF
cmake --build build
# The very first start only writes the settings and ends (it says so on
# stderr); the second one is the program itself.
data_home=${XDG_DATA_HOME:-}
[[ $data_home == /* ]] || data_home=$HOME/.local/share
if [[ ! -f $data_home/Vellumo/configs.dat ]]; then
    build/bin/vellumo "$@" || true
fi
exec build/bin/vellumo "$@"
