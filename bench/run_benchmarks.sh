#!/usr/bin/env bash
# Runs every benchmark program of an existing build (it builds nothing) and prints the figures:
# the window programs once on the offscreen platform and once on xcb under an Xvfb of their own.
#   bench/run_benchmarks.sh [build directory, default build]
set -euo pipefail

cd "$(dirname "$0")/.."
bench_dir=${1:-build}/bench
if [ ! -d "$bench_dir" ]; then
    echo "No $bench_dir: build first (cmake -S . -B build && cmake --build build)." >&2
    exit 1
fi

# Only the programs this build has: without Google Benchmark or X11 some are left out.
run() {
    local program=$bench_dir/$1
    shift
    if [ -x "$program" ]; then
        echo "== $(basename "$program") $*"
        "$program" "$@"
    else
        echo "== $(basename "$program"): not built, skipped"
    fi
}

xvfb_pid=
stop_xvfb() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
}
trap stop_xvfb EXIT

# The model alone draws nothing, so it runs once.
run bench_orbit

echo "### platform offscreen"
export QT_QPA_PLATFORM=offscreen
run bench_runloop
run bench_memory

echo "### platform xcb (Xvfb)"
display_file=$(mktemp)
# -displayfd: Xvfb picks a free display and writes its number once it accepts clients.
# -noreset: without it the server resets between two programs and refuses the next one for a moment.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
done
if [ ! -s "$display_file" ]; then
    echo "Xvfb did not start." >&2
    exit 1
fi
export DISPLAY=:$(head -n1 "$display_file")
rm -f "$display_file"
export QT_QPA_PLATFORM=xcb
run bench_runloop
run bench_memory
run bench_startup
