#!/usr/bin/env bash
# Runs every benchmark program of an existing build (it builds nothing) and prints the figures:
# the window programs once on the offscreen platform and once on xcb under an Xvfb of their own;
# a run on screens scaled to 100, 125 and 150 %; then the run loop with the window maximised on
# native Wayland, through XWayland and on Xvfb with a window manager, side by side.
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
run bench_series

echo "### platform xcb (Xvfb)"
start_xvfb "$logdir/xvfb.log" 1280x1024
export QT_QPA_PLATFORM=xcb
run bench_runloop
run bench_memory
run bench_paste
run bench_series
run bench_startup

# The figures pass as text with a full stop, whatever the locale the programs run in: sort and awk
# read and write them in the C locale. read_summary TEXT PREFIX sets summary to the figures of the
# line of TEXT that starts with PREFIX; a missing line or a figure that is no plain number (such as
# "0,49") ends the benchmarks.
read_summary() {
    summary=$(sed -n "s/^$2//p" <<<"$1")
    if ! grep -Eqx -- '-?[0-9]+(\.[0-9]+)?( -?[0-9]+(\.[0-9]+)?)*' <<<"$summary"; then
        echo "run_benchmarks.sh: cannot read the figures after \"$2\": \"$summary\"" >&2
        exit 1
    fi
}

# median_of: the median of the numbers on standard input, one a line.
median_of() {
    LC_ALL=C sort -g | LC_ALL=C awk '{ values[NR] = $1 } END { print NR ? values[int((NR + 1) / 2)] : "-" }'
}

# The same run on screens scaled as a desktop's scaling sets them (QT_SCALE_FACTOR), on a screen
# large enough for the window at 150 %; the scales take turns, round after round.
echo "### scaled screens (xcb, Xvfb 2560 x 1600): Start at 800 km"
if [ -x "$bench_dir/bench_runloop" ]; then
    start_xvfb "$logdir/xvfb-scaled.log" 2560x1600
    scales=(1 1.25 1.5)
    scaled=()
    for round in 1 2 3; do
        for scale in "${scales[@]}"; do
            if output=$(QT_SCALE_FACTOR=$scale "$bench_dir/bench_runloop" --start-only 3); then
                read_summary "$output" "summary: "
                scaled+=("$scale $summary")
            fi
            echo "round $round: $(head -n 1 <<<"$output")"
        done
    done
    per_step() {
        for entry in "${scaled[@]}"; do
            read -r scale wall _ <<<"$entry"
            if [ "$scale" = "$1" ]; then echo "$wall"; fi
        done | median_of
    }
    reference=$(per_step 1)
    printf '  %-6s %14s %18s\n' "scale" "us/step (wall)" "against 100 %"
    for scale in "${scales[@]}"; do
        figure=$(per_step "$scale")
        printf '  %-6s %14s %18s\n' "$scale" "$figure" "$(LC_ALL=C awk -v a="$figure" -v b="$reference" 'BEGIN { printf "%.2f", a / b }')"
    done
    echo "  (goal: at most 1.3 against 100 %)"
else
    echo "== bench_runloop: not built, skipped"
fi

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
            read_summary "$output" "summary: "
            summaries+=("$window_system|$summary")
        fi
        echo "$output"
    done
done
# median_column ARRAY KEY N: the median over the rounds of the Nth figure of the entries
# "KEY|figures ..." in the named array.
median_column() {
    local -n entries=$1
    local entry
    for entry in "${entries[@]}"; do
        if [ "${entry%%|*}" = "$2" ]; then
            LC_ALL=C awk -v n="$3" '{ print $n }' <<<"${entry#*|}"
        fi
    done | median_of
}
column_of() {
    median_column summaries "$@"
}
echo "### window systems side by side: median of $rounds rounds, the window maximised on 1920 x 1080"
printf '  %-18s %14s %14s %12s %16s\n' "" "800 km: us/step" "(CPU)" "800 km run" "35,786 km run"
for window_system in "native Wayland" "XWayland" "Xvfb with openbox"; do
    printf '  %-18s %14s %14s %12s %16s\n' "$window_system" "$(column_of "$window_system" 1)" \
        "$(column_of "$window_system" 2)" "$(column_of "$window_system" 3) s" "$(column_of "$window_system" 4) s"
done

# Paced flights as a class watches them, on the same window systems and at 150 % on X11: how
# closely each keeps 12,000 steps a second, and what the waiting costs. Each round flies 800 km
# and 35,786 km (about 31 s); the window systems take turns.
echo "### paced flights, the window maximised on 1920 x 1080"
if [ ! -x "$bench_dir/bench_pace" ]; then
    echo "== bench_pace: not built, skipped"
    exit 0
fi
paced=()
for round in $(seq "$rounds"); do
    for window_system in "native Wayland" "XWayland" "Xvfb with openbox" "Xvfb with openbox, 150 %"; do
        case "$window_system" in
        "native Wayland") environment=(QT_QPA_PLATFORM=wayland QT_WAYLAND_FRAME_CALLBACK_TIMEOUT=2000) ;;
        XWayland) environment=(QT_QPA_PLATFORM=xcb DISPLAY="$weston_x_display") ;;
        "Xvfb with openbox") environment=(-u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb DISPLAY="$xvfb_display") ;;
        *) environment=(-u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb DISPLAY="$xvfb_display" QT_SCALE_FACTOR=1.5) ;;
        esac
        echo "## $window_system, round $round"
        if output=$(env "${environment[@]}" "$bench_dir/bench_pace" 1); then
            for altitude in 800 35786; do
                read_summary "$output" "summary $altitude: "
                paced+=("$window_system/$altitude|$summary")
            done
        fi
        echo "$output"
    done
done
paced_column() {
    median_column paced "$@"
}
echo "### paced flights side by side: median of $rounds rounds, 12,000 steps a second"
printf '  %-26s %-10s %11s %8s %13s %18s\n' "" "flight" "wall ratio" "CPU %" "longest gap" "99 % steps/frame"
for window_system in "native Wayland" "XWayland" "Xvfb with openbox" "Xvfb with openbox, 150 %"; do
    for altitude in 800 35786; do
        key="$window_system/$altitude"
        printf '  %-26s %-10s %11s %8s %10s ms %18s\n' "$window_system" "$altitude km" "$(paced_column "$key" 1)" \
            "$(paced_column "$key" 2)" "$(paced_column "$key" 3)" "$(paced_column "$key" 4)"
    done
done
echo "  (goals: wall ratio <= 1.03; CPU <= 15 % on X11 and XWayland, <= 30 % on native Wayland;"
echo "   longest gap <= 20 ms; at most 250 steps in a 60 Hz frame)"
