#!/usr/bin/env bash
# Runs every benchmark program of an existing build (it builds nothing) and prints the figures:
# the window programs once on the offscreen platform and once on xcb under an Xvfb of their own;
# then the run loop with the window maximised on native Wayland, through XWayland and on Xvfb
# with a window manager, side by side.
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

# shellcheck source=../tests/lib/desktop_session.sh
source tests/lib/desktop_session.sh
trap stop_started_processes EXIT
trap 'exit 143' TERM INT HUP
logdir=$(mktemp -d -t kreisbahnen-bench.XXXXXX)
created_folders+=("$logdir")

# The model alone draws nothing, so it runs once.
run bench_orbit

echo "### platform offscreen"
export QT_QPA_PLATFORM=offscreen
run bench_runloop
run bench_memory
run bench_paste

echo "### platform xcb (Xvfb)"
start_xvfb "$logdir/xvfb.log" 1280x1024
export QT_QPA_PLATFORM=xcb
run bench_runloop
run bench_memory
run bench_paste
run bench_startup

# The same run on each window system a user may have, on a 1920 x 1080 screen with the window
# maximised: Qt 6.4 on native Wayland copies the whole window buffer at every step.
echo "### window systems, the window maximised on 1920 x 1080"
if [ ! -x "$bench_dir/bench_runloop" ]; then
    echo "== bench_runloop: not built, skipped"
    exit 0
fi
for tool in weston Xwayland openbox; do
    if ! command -v "$tool" >/dev/null; then
        echo "== skipped: no $tool (tools/dev.sh test installs it)"
        exit 0
    fi
done
unset DISPLAY
start_weston "$logdir/weston.log" 1920 1080 --xwayland
start_xvfb "$logdir/xvfb-openbox.log" 1920x1080
start_openbox "$logdir/openbox.log"
xvfb_display=$DISPLAY
unset DISPLAY
# The machine's load drifts: the window systems take turns, a few runs each, round after round,
# and the table gives the median of the rounds.
rounds=3
summaries=()
for round in $(seq "$rounds"); do
    for window_system in "native Wayland" "XWayland" "Xvfb with openbox"; do
        case "$window_system" in
        # The headless compositor renders in software on a shared machine and can leave a frame
        # unanswered for longer than Qt's 100 ms; Qt then stops painting. A desktop compositor
        # answers within a frame or two; bench_runloop discards any run that lost its exposure.
        "native Wayland") environment=(QT_QPA_PLATFORM=wayland QT_WAYLAND_FRAME_CALLBACK_TIMEOUT=2000) ;;
        XWayland) environment=(QT_QPA_PLATFORM=xcb DISPLAY="$weston_x_display") ;;
        *) environment=(-u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb DISPLAY="$xvfb_display") ;;
        esac
        echo "## $window_system, round $round"
        if output=$(env "${environment[@]}" "$bench_dir/bench_runloop" --maximized 2); then
            summaries+=("$window_system|$(sed -n 's/^summary: //p' <<<"$output")")
        fi
        echo "$output"
    done
done
# column_of WINDOW_SYSTEM N: the median over the rounds of the Nth figure of its summaries.
column_of() {
    local summary
    for summary in "${summaries[@]}"; do
        if [ "${summary%%|*}" = "$1" ]; then
            awk -v n="$2" '{ print $n }' <<<"${summary#*|}"
        fi
    done | sort -g | awk '{ values[NR] = $1 } END { print NR ? values[int((NR + 1) / 2)] : "-" }'
}
echo "### window systems side by side: median of $rounds rounds, the window maximised on 1920 x 1080"
printf '  %-18s %14s %14s %12s %16s\n' "" "us/step (wall)" "us/step (CPU)" "800 km run" "35,786 km run"
for window_system in "native Wayland" "XWayland" "Xvfb with openbox"; do
    printf '  %-18s %14s %14s %12s %16s\n' "$window_system" "$(column_of "$window_system" 1)" \
        "$(column_of "$window_system" 2)" "$(column_of "$window_system" 3) s" "about $(column_of "$window_system" 4) s"
done
