#!/usr/bin/env bash
# Builds and runs the whole test suite: unit, GUI and end-to-end tests under
# ASan+UBSan (GUI ones on a private Xvfb desktop, see tests/with-desktop.sh),
# the benchmarks built, then the fuzzers in a separate clang build, then the
# Debian package (scripts/package-check.sh: built, checked, installed, run, removed).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

scripts/deps.sh test

failed=()

# configure DIR CMAKE-ARGS...: a build tree made by hand may use another
# generator, so only a fresh one gets Ninja.
configure() {
    local dir=$1 generator=()
    shift
    [[ -f $dir/CMakeCache.txt ]] || generator=(-G Ninja)
    cmake -S . -B "$dir" "${generator[@]}" "$@"
}

# suite NAME DIR CMAKE-ARGS...: configures, builds and tests one build tree;
# a failure is noted and the next suite still runs.
suite() {
    local name=$1 dir=$2
    shift 2
    echo "=== $name: $dir"
    if ! configure "$dir" "$@" || ! cmake --build "$dir"; then
        failed+=("$name (build)")
        return
    fi
    ctest --test-dir "$dir" --output-on-failure --no-tests=error -j2 || failed+=("$name")
}

suite tests build-test -DCMAKE_BUILD_TYPE=Debug -DVELLUMO_SANITIZE=ON -DVELLUMO_BENCH=ON
suite fuzz build-fuzz -DVELLUMO_FUZZ_ONLY=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
echo "=== package: build-deb"
scripts/package-check.sh || failed+=(package)

if ((${#failed[@]})); then
    echo "FAILED: ${failed[*]}" >&2
    exit 1
fi
echo "All test suites passed."
