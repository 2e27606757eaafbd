#!/usr/bin/env bash
# Runs a command with busy CPUs beside it, the way the GUI and end-to-end tests
# must hold up on a loaded machine.
#
#   scripts/under-load.sh [-h HOGS] [-r RUNS] COMMAND [ARGS...]
#
# HOGS processes (2) spin at normal priority for the whole time; COMMAND runs
# RUNS times (1) in a row. Each run's verdict is printed, and the script fails
# when any run failed.
set -uo pipefail

hogs=2 runs=1
while getopts "h:r:" opt; do
    case $opt in
        h) hogs=$OPTARG ;;
        r) runs=$OPTARG ;;
        *) echo "usage: $0 [-h HOGS] [-r RUNS] COMMAND [ARGS...]" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
if (($# == 0)); then
    echo "usage: $0 [-h HOGS] [-r RUNS] COMMAND [ARGS...]" >&2
    exit 2
fi

hog_pids=() cmd_pid=
stop_all() {
    [[ -n $cmd_pid ]] && kill "$cmd_pid" 2>/dev/null
    ((${#hog_pids[@]})) && kill "${hog_pids[@]}" 2>/dev/null
    wait 2>/dev/null
}
trap stop_all EXIT
trap 'exit 130' INT TERM

for ((i = 0; i < hogs; i++)); do
    (trap - INT TERM; while :; do :; done) &
    hog_pids+=($!)
done

passed=0
for ((run = 1; run <= runs; run++)); do
    # In the background, so that a signal to this script is handled at once.
    "$@" &
    cmd_pid=$!
    wait "$cmd_pid"
    status=$?
    cmd_pid=
    if ((status == 0)); then
        passed=$((passed + 1))
        echo "under-load: run $run/$runs passed ($hogs hogs)"
    else
        echo "under-load: run $run/$runs FAILED ($hogs hogs)"
    fi
done
echo "under-load: $passed of $runs runs passed beside $hogs CPU hogs"
((passed == runs))
