#!/usr/bin/env bash
# Runs the real program in a private X server under a window manager (openbox, as on a desktop:
# the window is really maximised), with a private session bus and accessibility bus, and drives it
# from outside as a user with a screen reader would.
#   tests/e2e/run_e2e.sh [--screen WIDTHxHEIGHT] [--driver SCRIPT] PATH_TO_KREISBAHNEN
# The screen is 1920x1080 unless given; the driver is drive_kreisbahnen.py unless given (a script
# in this folder). Screenshots and the servers' and the program's output go to $E2E_ARTIFACTS
# (default: a new temporary folder, kept).
set -euo pipefail

usage() {
    echo "usage: $0 [--screen WIDTHxHEIGHT] [--driver SCRIPT] PATH_TO_KREISBAHNEN (an executable)" >&2
    exit 2
}
screen_size=1920x1080
driver=drive_kreisbahnen.py
while [ $# -gt 1 ]; do
    case "$1" in
    --screen) [[ ${2:-} =~ ^[1-9][0-9]{2,4}x[1-9][0-9]{2,4}$ ]] || usage; screen_size=$2; shift 2 ;;
    --driver) [[ ${2:-} =~ ^[a-z_]+\.py$ ]] || usage; driver=$2; shift 2 ;;
    *) usage ;;
    esac
done
[ $# -eq 1 ] && [ -x "$1" ] || usage
binary=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
[ -f "$here/$driver" ] || usage

# Everything below needs its own session bus: start it once and come back in here.
if [ -z "${E2E_IN_PRIVATE_SESSION:-}" ]; then
    E2E_ARTIFACTS=${E2E_ARTIFACTS:-$(mktemp -d -t kreisbahnen-e2e.XXXXXX)}
    mkdir -p "$E2E_ARTIFACTS"
    export E2E_ARTIFACTS
    exec env E2E_IN_PRIVATE_SESSION=1 dbus-run-session -- "$0" --screen "$screen_size" --driver "$driver" "$binary" </dev/null
fi

workdir=$(mktemp -d)
logdir=$E2E_ARTIFACTS
started_pids=()

stop_started_processes() {
    local status=$?
    local index pid
    for ((index = ${#started_pids[@]} - 1; index >= 0; index--)); do
        pid=${started_pids[index]}
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${started_pids[@]}"; do
        # A bounded wait: a process that ignores TERM gets KILL after 5 s.
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$workdir"
    exit "$status"
}
trap stop_started_processes EXIT
trap 'exit 143' TERM INT HUP

fail() {
    echo "e2e: $*" >&2
    echo "e2e: 0 passed, 1 failed"
    exit 1
}

# Xvfb picks a free display itself and writes its number to fd 3 once it accepts clients.
# -noreset: by default it resets whenever its last client leaves (the probe below, say), and
# refuses whoever connects during the reset.
# Returns 1 (and stops it again) when it ends or takes no clients: another X server starting at
# the same moment can win the display it picked, so the caller tries again.
start_x_server() {
    local display_file=$workdir/display.$1 number='' pid
    Xvfb -displayfd 3 -screen 0 "${screen_size}x24" -nolisten tcp -noreset 3>"$display_file" >"$logdir/xvfb.log" 2>&1 &
    pid=$!
    started_pids+=("$pid")
    for _ in $(seq 300); do
        number=$(head -n 1 "$display_file" 2>/dev/null || true)
        [ -n "$number" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ -n "$number" ] && kill -0 "$pid" 2>/dev/null && DISPLAY=":$number" xdpyinfo >/dev/null 2>&1; then
        export DISPLAY=":$number"
        return 0
    fi
    echo "e2e: Xvfb (display '${number:-none}') did not come up: $(cat "$logdir/xvfb.log")" >&2
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    unset 'started_pids[-1]'
    return 1
}
for attempt in 1 2 3; do
    start_x_server "$attempt" && break
    [ "$attempt" -lt 3 ] || fail "no X server after 3 attempts"
done

# The at-spi-bus-launcher starts the accessibility bus and makes it known on the session bus.
/usr/libexec/at-spi-bus-launcher --launch-immediately </dev/null >"$logdir/at-spi.log" 2>&1 &
started_pids+=($!)
accessibility_bus=
for _ in $(seq 300); do
    # Asks whether the name is taken; asking the bus itself would start a second launcher.
    accessibility_bus=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus \
        /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null || true)
    [[ $accessibility_bus == *true* ]] && break
    kill -0 "${started_pids[-1]}" 2>/dev/null || fail "at-spi-bus-launcher ended at start: $(cat "$logdir/at-spi.log")"
    sleep 0.1
done
[[ $accessibility_bus == *true* ]] || fail "the accessibility bus did not come up within 30 s"

# The window manager, with a configuration folder of its own so that no user's settings apply.
# It has taken the display once it has announced itself on the root window; a window mapped
# before that would be neither framed nor maximised.
window_manager_ready() {
    [[ $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *"window id"* ]]
}
mkdir -p "$workdir/config" "$workdir/cache"
XDG_CONFIG_HOME=$workdir/config XDG_CACHE_HOME=$workdir/cache openbox --sm-disable </dev/null \
    >"$logdir/openbox.log" 2>&1 &
started_pids+=($!)
for _ in $(seq 300); do
    window_manager_ready && break
    kill -0 "${started_pids[-1]}" 2>/dev/null || fail "openbox ended at start: $(cat "$logdir/openbox.log")"
    sleep 0.1
done
window_manager_ready || fail "openbox did not take the display within 30 s"

# In the background, so that a TERM to this script ends the driver (and the program) at once.
/usr/bin/python3 "$here/$driver" "$binary" &
started_pids+=($!)
wait "${started_pids[-1]}"
