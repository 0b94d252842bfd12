#!/usr/bin/env bash
# Runs the real program under a headless Wayland compositor (weston, with XWayland), with a
# private session bus and accessibility bus, and checks from outside which window system it picks
# and that it works natively on Wayland (drive_wayland.py).
#   tests/wayland/run_wayland.sh PATH_TO_KREISBAHNEN
# Screenshots and the servers' and the program's output go to $WAYLAND_ARTIFACTS (default: a
# new temporary folder, kept).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib/display_servers.sh
source "$here/../lib/display_servers.sh"
binary=$(program_argument "$@")

# Everything below needs its own session bus: start it once and come back in here.
if [ -z "${WAYLAND_TEST_IN_PRIVATE_SESSION:-}" ]; then
    WAYLAND_ARTIFACTS=${WAYLAND_ARTIFACTS:-$(mktemp -d -t kreisbahnen-wayland.XXXXXX)}
    mkdir -p "$WAYLAND_ARTIFACTS"
    export WAYLAND_ARTIFACTS
    exec env WAYLAND_TEST_IN_PRIVATE_SESSION=1 dbus-run-session -- "$0" "$binary" </dev/null
fi

trap stop_started_processes EXIT
trap 'exit 143' TERM INT HUP

fail() {
    echo "wayland: $*" >&2
    echo "wayland: 0 passed, 1 failed"
    exit 1
}

# Only the servers started here count.
unset DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET XDG_SESSION_TYPE
logdir=$WAYLAND_ARTIFACTS
start_accessibility_bus "$logdir/at-spi.log" || fail "no accessibility bus"
# --debug lets weston-screenshooter take the screenshots that show the program really painted.
start_weston "$logdir/weston.log" 1280 1024 --xwayland --debug || fail "no headless weston"
export KREISBAHNEN_X_DISPLAY=$weston_x_display

# In the background, so that a TERM to this script ends the driver (and the program) at once.
/usr/bin/python3 "$here/drive_wayland.py" "$binary" &
started_pids+=($!)
wait "${started_pids[-1]}"
