#!/usr/bin/env bash
# Runs the README's test command (tools/dev.sh test) in a fresh clone of this repository while a
# CPU load runs beside it (stress-ng --cpu 2), several times in a row, and prints each run's time.
# It shows that the suite holds on a busy machine; CI does not run it.
#   tools/test_under_load.sh [RUNS]     (default 3)
# The clone holds what is committed (HEAD), not changes in the working tree. It stops at the first
# run that fails and keeps the clone and the runs' logs for a look; after runs that all passed
# it removes them. Installs stress-ng if it is missing.
set -euo pipefail

runs=${1:-3}
if ! [[ $runs =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 [RUNS]" >&2
    exit 2
fi
cd "$(dirname "$0")/.."

if ! command -v stress-ng >/dev/null; then
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    echo "Installing: stress-ng"
    "${as_root[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends stress-ng >/dev/null
fi

work=$(mktemp -d -t kreisbahnen-under-load.XXXXXX)
load=
finish() {
    local status=$?
    if [ -n "$load" ]; then
        kill "$load" 2>/dev/null || true
        wait "$load" 2>/dev/null || true
    fi
    if [ "$status" -eq 0 ]; then
        rm -rf "$work"
    else
        echo "The clone and the logs are kept in $work" >&2
    fi
    exit "$status"
}
trap finish EXIT
trap 'exit 143' TERM INT HUP

git clone --quiet "$PWD" "$work/kreisbahnen"
echo "Clone of $(git rev-parse --short HEAD) in $work/kreisbahnen"

stress-ng --cpu 2 --quiet >"$work/stress-ng.log" 2>&1 &
load=$!
echo "CPU load: stress-ng --cpu 2 (pid $load)"

times=()
for run in $(seq "$runs"); do
    started=$SECONDS
    log=$work/run-$run.log
    if ! (cd "$work/kreisbahnen" && tools/dev.sh test) >"$log" 2>&1; then
        tail -n 60 "$log" >&2
        echo "run $run of $runs: FAILED after $((SECONDS - started)) s (log: $log)" >&2
        exit 1
    fi
    times+=("$((SECONDS - started)) s")
    echo "run $run of $runs: passed in $((SECONDS - started)) s"
done
echo "all $runs runs passed under load: ${times[*]}"
