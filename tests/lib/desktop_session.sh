# shellcheck shell=bash
# A private desktop session for scripts that run the real program: display servers, an
# accessibility bus, a session bus of its own, and the driver that works the program from
# outside. Sourced by the scripts under tests/ that start the program and by
# bench/run_benchmarks.sh. Every process a helper starts goes into started_pids, and
# stop_started_processes (the caller's EXIT trap) ends them, newest first. A caller adds its own
# processes and temporary folders to started_pids and created_folders. Helpers report on stderr
# and return 1 when something does not come up.

started_pids=()
created_folders=()

# program_argument "$@": the script's one argument, the program to run, as an absolute path;
# anything else ends the script with its usage and status 2.
program_argument() {
    if [ $# -ne 1 ] || [ ! -x "$1" ]; then
        echo "usage: $0 PATH_TO_KREISBAHNEN (an executable)" >&2
        exit 2
    fi
    realpath "$1"
}

# Where this library and the Python one beside it (driving.py) live.
library_folder=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# The name that starts every line the script reports ("e2e", "wayland", ...).
test_name=${test_name:-$(basename "$0" .sh)}

# fail MESSAGE: ends the script as one failed test, with the closing count every driver prints.
fail() {
    echo "$test_name: $*" >&2
    echo "$test_name: 0 passed, 1 failed"
    exit 1
}

# enter_private_session NAME ARTIFACTS_VARIABLE [--own-home] [-u VARIABLE | VARIABLE=VALUE ...] -- ARGUMENT ...
# Runs the calling script again with the ARGUMENTs under a session bus of its own
# (dbus-run-session) and returns only in that second run, with test_name set to NAME, the EXIT
# trap set and TERM, INT and HUP ending the script. The artifacts go to the folder that
# ARTIFACTS_VARIABLE names (default: a new temporary folder, kept); the second run has its
# absolute path in $artifacts, and drivers in KREISBAHNEN_ARTIFACTS. The -u and VARIABLE=VALUE
# arguments change the second run's environment. With --own-home it also gets its own home and
# XDG folders (their parent in $session_folder, removed at the end) and none of the user's
# display, session bus or speech server, so that nothing of the user's desktop takes part.
# shellcheck disable=SC2034 # artifacts and session_folder are for the script that calls it
enter_private_session() {
    test_name=$1
    local variable=$2 own_home=0 unset_variables=() assignments=()
    shift 2
    if [ "${1:-}" = --own-home ]; then
        own_home=1
        shift
    fi
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        if [ "$1" = -u ]; then
            unset_variables+=(-u "$2")
            shift 2
        else
            assignments+=("$1")
            shift
        fi
    done
    shift
    if [ -n "${KREISBAHNEN_SESSION:-}" ]; then
        session_folder=$KREISBAHNEN_SESSION
        artifacts=$KREISBAHNEN_ARTIFACTS
        unset KREISBAHNEN_SESSION
        if [ "$session_folder" = shared ]; then
            session_folder=
        else
            created_folders+=("$session_folder")
        fi
        trap stop_started_processes EXIT
        trap 'exit 143' TERM INT HUP
        return 0
    fi
    local folder=${!variable:-} session=shared
    folder=${folder:-$(mktemp -d -t "kreisbahnen-$test_name.XXXXXX")}
    mkdir -p "$folder"
    if [ "$own_home" -eq 1 ]; then
        session=$(mktemp -d -t "kreisbahnen-$test_name-session.XXXXXX")
        mkdir -p "$session"/{home,config,data,cache,runtime}
        chmod 0700 "$session/runtime"
        unset_variables+=(-u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS -u AT_SPI_BUS_ADDRESS
                          -u SPEECHD_ADDRESS)
        assignments=(HOME="$session/home" XDG_CONFIG_HOME="$session/config" XDG_DATA_HOME="$session/data"
                     XDG_CACHE_HOME="$session/cache" XDG_RUNTIME_DIR="$session/runtime" "${assignments[@]}")
    fi
    exec env "${unset_variables[@]}" "${assignments[@]}" KREISBAHNEN_SESSION="$session" \
        KREISBAHNEN_ARTIFACTS="$(realpath "$folder")" dbus-run-session -- "$0" "$@" </dev/null
}

# run_driver SCRIPT ARGUMENT ...: a Python driver, with the shared library on its path. In the
# background, so that a TERM to the script ends the driver (and the program) at once; returns
# the driver's status.
run_driver() {
    PYTHONPATH=$library_folder /usr/bin/python3 "$@" &
    started_pids+=($!)
    wait "${started_pids[-1]}"
}

# stop_started_processes: the EXIT trap; ends what was started, removes the folders, keeps the status.
stop_started_processes() {
    local status=$?
    end_started_processes
    exit "$status"
}

# end_started_processes: for a trap that has more to undo; ends the processes, removes the folders.
end_started_processes() {
    local index pid
    for ((index = ${#started_pids[@]} - 1; index >= 0; index--)); do
        kill "${started_pids[index]}" 2>/dev/null || true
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
    rm -rf "${created_folders[@]}"
}

# start_weston LOG_FILE WIDTH HEIGHT [weston option ...]
# A headless weston that really paints: with a renderer (GL, else pixman) and no idle timeout.
# Without either, frame callbacks stop, Qt takes its window for unexposed, nothing is painted and
# a run "finishes" in milliseconds. Sets XDG_RUNTIME_DIR (a new private folder) and
# WAYLAND_DISPLAY; with --xwayland among the options also weston_x_display (":N"), once that
# X server answers.
start_weston() {
    local log=$1 width=$2 height=$3
    shift 3
    local renderer pid
    XDG_RUNTIME_DIR=$(mktemp -d -t kreisbahnen-runtime.XXXXXX)
    chmod 0700 "$XDG_RUNTIME_DIR"
    created_folders+=("$XDG_RUNTIME_DIR")
    export XDG_RUNTIME_DIR WAYLAND_DISPLAY=wayland-kreisbahnen
    weston_x_display=
    for renderer in --use-gl --use-pixman; do
        # weston appends to its log, and an earlier run's lines would pass for this one's.
        : >"$log"
        weston --backend=headless-backend.so "$renderer" --idle-time=0 --socket="$WAYLAND_DISPLAY" \
            --width="$width" --height="$height" --log="$log" "$@" </dev/null >/dev/null 2>&1 &
        pid=$!
        started_pids+=("$pid")
        if wait_for_weston "$pid" "$log" "$@"; then
            echo "weston: $renderer, ${width}x$height${weston_x_display:+, XWayland on $weston_x_display}" >&2
            return 0
        fi
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        unset 'started_pids[-1]'
        echo "weston with $renderer did not come up; its log: $(tail -n 20 "$log")" >&2
    done
    return 1
}

wait_for_weston() {
    local pid=$1 log=$2
    shift 2
    local want_x=0 option number
    for option in "$@"; do
        [ "$option" = --xwayland ] && want_x=1
    done
    for _ in $(seq 300); do
        kill -0 "$pid" 2>/dev/null || return 1
        # The shell client comes last: once weston launches it, outputs and renderer are up.
        if grep -q "launching '.*weston-desktop-shell'" "$log" 2>/dev/null; then
            [ "$want_x" -eq 1 ] || return 0
            number=$(sed -n 's/.*xserver listening on display :\([0-9]*\).*/\1/p' "$log" | head -n 1)
            # XWayland starts with its first client: this one.
            if [ -n "$number" ] && DISPLAY=":$number" timeout 30 xdpyinfo >/dev/null 2>&1; then
                weston_x_display=:$number
                return 0
            fi
        fi
        sleep 0.1
    done
    return 1
}

# start_xvfb LOG_FILE WIDTHxHEIGHT: an X server on a free display; sets DISPLAY.
# -noreset: by default it resets whenever its last client leaves, and refuses whoever connects
# during the reset. Another X server starting at the same moment can win the display it picked:
# it tries three times.
start_xvfb() {
    local log=$1 size=$2 display_file number pid attempt
    display_file=$(mktemp)
    for attempt in 1 2 3; do
        : >"$display_file"
        Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$display_file" >"$log" 2>&1 &
        pid=$!
        started_pids+=("$pid")
        number=
        for _ in $(seq 300); do
            number=$(head -n 1 "$display_file" 2>/dev/null || true)
            [ -n "$number" ] && break
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        if [ -n "$number" ] && kill -0 "$pid" 2>/dev/null && DISPLAY=":$number" xdpyinfo >/dev/null 2>&1; then
            export DISPLAY=":$number"
            rm -f "$display_file"
            return 0
        fi
        echo "Xvfb (display '${number:-none}', attempt $attempt) did not come up: $(cat "$log")" >&2
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        unset 'started_pids[-1]'
    done
    rm -f "$display_file"
    return 1
}

# start_openbox LOG_FILE: a window manager on $DISPLAY, so that a maximised window fills the screen.
# It gets configuration and cache folders of its own, so that no user's settings apply.
start_openbox() {
    local log=$1 home
    home=$(mktemp -d -t kreisbahnen-openbox.XXXXXX)
    created_folders+=("$home")
    XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache openbox --sm-disable </dev/null >"$log" 2>&1 &
    started_pids+=($!)
    # It has taken the display once it has announced itself on the root window. (No pipe into
    # grep -q here: under pipefail, xprop cut off by grep's early exit would count as a failure.)
    for _ in $(seq 300); do
        [[ $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *"window id"* ]] && return 0
        kill -0 "${started_pids[-1]}" 2>/dev/null || break
        sleep 0.1
    done
    echo "openbox did not come up: $(cat "$log")" >&2
    return 1
}

# start_accessibility_bus LOG_FILE: the at-spi-bus-launcher on the session bus (which the caller
# must own, e.g. through dbus-run-session).
start_accessibility_bus() {
    local log=$1 answer=
    /usr/libexec/at-spi-bus-launcher --launch-immediately </dev/null >"$log" 2>&1 &
    started_pids+=($!)
    for _ in $(seq 300); do
        # Asks whether the name is taken; asking the bus itself would start a second launcher.
        answer=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus \
            /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null || true)
        [[ $answer == *true* ]] && return 0
        kill -0 "${started_pids[-1]}" 2>/dev/null || break
        sleep 0.1
    done
    echo "the accessibility bus did not come up: $(cat "$log")" >&2
    return 1
}
