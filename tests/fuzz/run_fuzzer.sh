#!/bin/sh
# One reproducible fuzz run: for each seed, FUZZER runs RUNS inputs from a fresh
# copy of the committed CORPUS, so every run starts from the same inputs and what
# it finds is thrown away with the copy. A crash input is written beside PREFIX.
# Usage: run_fuzzer.sh FUZZER CORPUS PREFIX RUNS "SEED..." [libFuzzer options...]
set -eu
fuzzer=$1 corpus=$2 prefix=$3 runs=$4 seeds=$5
shift 5
work=$(mktemp -d "${TMPDIR:-/tmp}/vellumo-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 143' INT TERM
for seed in $seeds; do
    find "$work" -mindepth 1 -delete
    cp -- "$corpus"/* "$work"/
    echo "=== $(basename "$fuzzer") -seed=$seed -runs=$runs"
    "$fuzzer" -seed="$seed" -runs="$runs" -artifact_prefix="$prefix" "$@" "$work"
done
