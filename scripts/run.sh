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
exec build/bin/vellumo "$@"
