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
# shellcheck source=../lib/desktop_session.sh
source "$here/../lib/desktop_session.sh"
binary=$(program_argument "$@")

# Orca refuses to start while another screen reader of the same user runs (it looks for one with
# pgrep), and a user's Orca would then spoil the test. The whole test runs in a PID namespace of its
# own, with its own /proc: there Orca sees only this test's processes. (With its own session bus,
# accessibility bus and speech server, no other screen reader hears the program either.) Without
# root, a user namespace that maps the user to itself gives the right to make one. Where the system
# allows neither (some containers), the test runs as before and says so.
if [ -z "${KREISBAHNEN_OWN_PIDS:-}" ] && [ -z "${KREISBAHNEN_SESSION:-}" ]; then
    own_pids=(unshare --pid --fork --mount-proc --kill-child)
    [ "$(id -u)" -eq 0 ] || own_pids=(unshare --user --map-current-user --pid --fork --mount-proc --kill-child)
    if refusal=$("${own_pids[@]}" true 2>&1); then
        KREISBAHNEN_OWN_PIDS=1 exec "${own_pids[@]}" "$0" "$@"
    fi
    echo "listening: no PID namespace of its own (${own_pids[*]}: $refusal): another screen reader of this" \
        "user would keep Orca from starting" >&2
fi
# Its own home and XDG folders, so nothing of the user's desktop (Orca's settings, a running
# speech-dispatcher, a sound server) takes part.
enter_private_session listening LISTENING_ARTIFACTS --own-home -u LC_ALL -u LC_MESSAGES -u LANGUAGE \
    LANG=de_DE.UTF-8 -- "$binary"
session=$session_folder

# Debian ships no compiled German locale; Orca takes its German texts and voice from it. A private
# one, compiled here, leaves /etc and /usr alone.
export LOCPATH=$session/locales
mkdir -p "$LOCPATH"
localedef -i de_DE -f UTF-8 "$LOCPATH/de_DE.UTF-8" >"$artifacts/localedef.log" 2>&1 ||
    [ -e "$LOCPATH/de_DE.UTF-8/LC_CTYPE" ] || fail "localedef failed: $(cat "$artifacts/localedef.log")"

start_xvfb "$artifacts/xvfb.log" 1280x1024 || fail "no X server after 3 attempts"
start_accessibility_bus "$artifacts/at-spi.log" || fail "no accessibility bus"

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
# Level 5 logs every text received ("Queueing message |...|"): what the test listens to. A log
# left by an earlier run in the same folder would be heard as this run's speech.
rm -f "$artifacts/speech-dispatcher.log"
speech-dispatcher -s -t 0 -l 5 -L "$artifacts" -C "$speechd_config" </dev/null >"$artifacts/speechd.out" 2>&1 &
started_pids+=($!)
for _ in $(seq 300); do
    [ -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" ] && break
    kill -0 "${started_pids[-1]}" 2>/dev/null || fail "speech-dispatcher ended at start: $(cat "$artifacts/speechd.out")"
    sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" ] || fail "speech-dispatcher took no clients within 30 s"

status=0
run_driver "$here/listen_kreisbahnen.py" "$binary" "$artifacts/speech-dispatcher.log" || status=$?
# Orca says "Bildschirmleser an" once it runs; where it never did, say so, with what it printed
# and what the speech server last received, rather than only what the first step heard.
if [ "$status" -ne 0 ] && ! grep -q "Bildschirmleser an" "$artifacts/speech-dispatcher.log" 2>/dev/null; then
    orca_said=$(tail -n 5 "$artifacts/orca.log" 2>/dev/null | tr '\n' ' ' || true)
    last_heard=$(grep -o 'Queueing message |[^|]*|' "$artifacts/speech-dispatcher.log" 2>/dev/null | tail -n 3 |
        tr '\n' ' ' || true)
    echo "$test_name: Orca did not start; it printed: '${orca_said:-nothing}'; the speech server last received: '${last_heard:-nothing}'" >&2
fi
exit "$status"
