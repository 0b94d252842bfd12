#!/usr/bin/env bash
# Runs the real program under a headless Wayland compositor (weston, with XWayland), with a
# private session bus and accessibility bus, and checks from outside which window system it picks
# and that it works natively on Wayland (drive_wayland.py).
#   tests/wayland/run_wayland.sh PATH_TO_KREISBAHNEN
# Screenshots and the servers' and the program's output go to $WAYLAND_ARTIFACTS (default: a
# new temporary folder, kept).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib/desktop_session.sh
source "$here/../lib/desktop_session.sh"
binary=$(program_argument "$@")
enter_private_session wayland WAYLAND_ARTIFACTS -- "$binary"

# Only the servers started here count.
unset DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET XDG_SESSION_TYPE
start_accessibility_bus "$artifacts/at-spi.log" || fail "no accessibility bus"
# --debug lets weston-screenshooter take the screenshots that show the program really painted.
start_weston "$artifacts/weston.log" 1280 1024 --xwayland --debug || fail "no headless weston"
export KREISBAHNEN_X_DISPLAY=$weston_x_display

run_driver "$here/drive_wayland.py" "$binary"
