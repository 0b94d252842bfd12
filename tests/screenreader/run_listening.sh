#!/usr/bin/env bash
# Listens to the real program through a real screen reader: Orca, speech-dispatcher and espeak-ng
# run headless beside it in a private X server and a private session bus, under German settings,
# with their own home and XDG folders; listen_kreisbahnen.py presses the keys and checks what
# was spoken.
#   tests/screenreader/run_listening.sh PATH_TO_KREISBAHNEN
# The logs (speech-dispatcher's, Orca's, the program's) go to $LISTENING_ARTIFACTS (default: a new
# temporary folder, kept).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib/display_servers.sh
source "$here/../lib/display_servers.sh"
binary=$(program_argument "$@")

if [ -z "${LISTENING_IN_PRIVATE_SESSION:-}" ]; then
    LISTENING_ARTIFACTS=${LISTENING_ARTIFACTS:-$(mktemp -d -t kreisbahnen-listening.XXXXXX)}
    mkdir -p "$LISTENING_ARTIFACTS"
    LISTENING_ARTIFACTS=$(realpath "$LISTENING_ARTIFACTS")
    export LISTENING_ARTIFACTS
    # Everything below gets its own home and XDG folders, so nothing of the user's desktop
    # (Orca's settings, a running speech-dispatcher, a sound server) takes part.
    session=$(mktemp -d -t kreisbahnen-listening-session.XXXXXX)
    mkdir -p "$session"/{home,config,data,cache,runtime}
    chmod 0700 "$session/runtime"
    exec env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS -u AT_SPI_BUS_ADDRESS \
        -u SPEECHD_ADDRESS -u LC_ALL -u LC_MESSAGES -u LANGUAGE \
        LISTENING_IN_PRIVATE_SESSION="$session" HOME="$session/home" \
        XDG_CONFIG_HOME="$session/config" XDG_DATA_HOME="$session/data" XDG_CACHE_HOME="$session/cache" \
        XDG_RUNTIME_DIR="$session/runtime" LANG=de_DE.UTF-8 \
        dbus-run-session -- "$0" "$binary" </dev/null
fi

session=$LISTENING_IN_PRIVATE_SESSION
logdir=$LISTENING_ARTIFACTS
created_folders+=("$session")
trap stop_started_processes EXIT
trap 'exit 143' TERM INT HUP

fail() {
    echo "listening: $*" >&2
    echo "listening: 0 passed, 1 failed"
    exit 1
}

# Debian ships no compiled German locale; Orca takes its German texts and voice from it. A private
# one, compiled here, leaves /etc and /usr alone.
export LOCPATH=$session/locales
mkdir -p "$LOCPATH"
localedef -i de_DE -f UTF-8 "$LOCPATH/de_DE.UTF-8" >"$logdir/localedef.log" 2>&1 ||
    [ -e "$LOCPATH/de_DE.UTF-8/LC_CTYPE" ] || fail "localedef failed: $(cat "$logdir/localedef.log")"

start_xvfb "$logdir/xvfb.log" 1280x1024 || fail "no X server after 3 attempts"
start_accessibility_bus "$logdir/at-spi.log" || fail "no accessibility bus"

# No sound card and no sound server: speech-dispatcher's default (pulse) output would stall it, and
# Orca with it. ALSA into a null device needs neither and no real-time pacing.
cat >"$HOME/.asoundrc" <<'EOF'
pcm.!default {
    type file
    slave.pcm "null"
    file "/dev/null"
    format "raw"
}
EOF
speechd_config=$session/speech-dispatcher
cp -r /etc/speech-dispatcher "$speechd_config"
cat >>"$speechd_config/speechd.conf" <<'EOF'
AudioOutputMethod "alsa"
DefaultModule espeak-ng
EOF
# Level 5 logs every text received ("Queueing message |...|"): what the test listens to.
speech-dispatcher -s -t 0 -l 5 -L "$logdir" -C "$speechd_config" </dev/null >"$logdir/speechd.out" 2>&1 &
started_pids+=($!)
for _ in $(seq 300); do
    [ -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" ] && break
    kill -0 "${started_pids[-1]}" 2>/dev/null || fail "speech-dispatcher ended at start: $(cat "$logdir/speechd.out")"
    sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" ] || fail "speech-dispatcher took no clients within 30 s"

# In the background, so that a TERM to this script ends the driver (and Orca and the program) at once.
/usr/bin/python3 "$here/listen_kreisbahnen.py" "$binary" "$logdir/speech-dispatcher.log" &
started_pids+=($!)
wait "${started_pids[-1]}"
