#!/usr/bin/env bash
# Runs the real program in a private X server under a window manager (openbox, as on a desktop:
# the window is really maximised), with a private session bus and accessibility bus, and drives it
# from outside as a user with a screen reader would.
#   tests/e2e/run_e2e.sh [--screen WIDTHxHEIGHT] [--driver SCRIPT] PATH_TO_KREISBAHNEN
# The screen is 1920x1080 unless given; the driver is drive_real_window.py unless given (a script
# in this folder). Screenshots and the servers' and the program's output go to $E2E_ARTIFACTS
# (default: a new temporary folder, kept).
set -euo pipefail

usage() {
    echo "usage: $0 [--screen WIDTHxHEIGHT] [--driver SCRIPT] PATH_TO_KREISBAHNEN (an executable)" >&2
    exit 2
}
screen_size=1920x1080
driver=drive_real_window.py
while [ $# -gt 1 ]; do
    case "$1" in
    --screen) [[ ${2:-} =~ ^[1-9][0-9]{2,4}x[1-9][0-9]{2,4}$ ]] || usage; screen_size=$2; shift 2 ;;
    --driver) [[ ${2:-} =~ ^[a-z_]+\.py$ ]] || usage; driver=$2; shift 2 ;;
    *) usage ;;
    esac
done
if [ $# -ne 1 ] || [ ! -x "$1" ]; then
    usage
fi
binary=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
[ -f "$here/$driver" ] || usage

# shellcheck source=../lib/desktop_session.sh
source "$here/../lib/desktop_session.sh"
enter_private_session e2e E2E_ARTIFACTS -- --screen "$screen_size" --driver "$driver" "$binary"

start_xvfb "$artifacts/xvfb.log" "$screen_size" || fail "no X server after 3 attempts"
start_accessibility_bus "$artifacts/at-spi.log" || fail "no accessibility bus"
# As on a desktop: a window mapped before the window manager is up would be neither framed nor
# maximised.
start_openbox "$artifacts/openbox.log" || fail "no window manager"

run_driver "$here/$driver" "$binary"
