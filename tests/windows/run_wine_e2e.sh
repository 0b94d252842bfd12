#!/usr/bin/env bash
# The Windows packages end to end under Wine, as a school's PC gets them:
#   tests/windows/run_wine_e2e.sh SETUP.exe PORTABLE.zip
# In a fresh Wine prefix on a private X server under a window manager: the installer silently
# (/S) into Program Files, with its Start-menu entry and "Apps & Features" entry; the installed
# program started, 400 km typed, Start pressed, the readouts read back through the clipboard
# (Ctrl+Insert; Wine hands the Windows clipboard to X's), Ende pressed and exit code 0; the silent uninstaller
# then leaves neither the folder nor the entries; installed with /D= into a folder holding a file of
# its own, the uninstaller leaves that file alone. The portable zip's program likewise, from an
# unpacked folder in which it must leave nothing new. Logs and screenshots go to
# $WINE_E2E_ARTIFACTS (default: a new temporary folder, kept).
set -euo pipefail

if [ $# -ne 2 ] || [ ! -f "$1" ] || [ ! -f "$2" ]; then
    echo "usage: $0 SETUP.exe PORTABLE.zip" >&2
    exit 2
fi
setup=$(realpath "$1")
portable=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
test_name=wine-e2e
# shellcheck source=../lib/desktop_session.sh
source "$here/../lib/desktop_session.sh"
trap stop_started_processes EXIT
trap 'exit 143' TERM INT HUP

artifacts=${WINE_E2E_ARTIFACTS:-$(mktemp -d -t kreisbahnen-wine-e2e.XXXXXX)}
mkdir -p "$artifacts"
artifacts=$(realpath "$artifacts")
scratch=$(mktemp -d -t kreisbahnen-wine-e2e-scratch.XXXXXX)
created_folders+=("$scratch")
passed=0

export WINEPREFIX=$scratch/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export HOME=$scratch/home LANG=de_DE.UTF-8
mkdir -p "$HOME"
# A German PC: Wine takes the Windows locale from the C library's, which Debian does not
# generate for German by default.
export LOCPATH=$scratch/locales
mkdir -p "$LOCPATH"
localedef -i de_DE -f UTF-8 "$LOCPATH/de_DE.UTF-8" || fail "no German locale (localedef)"

# One display for the whole prefix, from the first Wine process on: a wineserver started without
# one leaves later windows invisible.
start_xvfb "$artifacts/xvfb.log" 1920x1080 || fail "no X server after 3 attempts"
start_openbox "$artifacts/openbox.log" || fail "no window manager"

# wine_quietly COMMAND...: a Wine command with its output in the log, bounded to 300 s, and
# then every process of the prefix finished.
wine_quietly() {
    timeout 300 wine "$@" >>"$artifacts/wine.log" 2>&1 || fail "wine $* failed (status $?); see $artifacts/wine.log"
    timeout 300 wineserver -w || fail "the prefix's processes did not end within 300 s after wine $*"
}

echo "$test_name: making a fresh Wine prefix" >&2
timeout 300 wineboot -i >>"$artifacts/wine.log" 2>&1 || fail "wineboot -i failed; see $artifacts/wine.log"
timeout 300 wineserver -w || fail "wineboot did not finish within 300 s"

program_files="$WINEPREFIX/drive_c/Program Files/Kreisbahnen"
start_menu_entry="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Kreisbahnen.lnk"
uninstall_key='\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kreisbahnen]'

# clipboard_after KEYS...: presses the keys, then gives what the clipboard holds.
clipboard_after() {
    xdotool key --clearmodifiers --delay 100 "$@"
    sleep 0.3
    timeout 10 xclip -selection clipboard -o 2>/dev/null || true
}

# read_until EXPECTED WHAT KEYS...: copies with KEYS until the clipboard holds EXPECTED, for up to
# 120 s (a flight under Wine takes seconds); fails with what it last read.
read_until() {
    local expected=$1 what=$2 seen=
    shift 2
    for _ in $(seq 120); do
        seen=$(clipboard_after "$@")
        [ "$seen" = "$expected" ] && return 0
        sleep 0.7
    done
    import -window root "$artifacts/$what.png" 2>/dev/null || true
    fail "$what: expected '$expected' on the clipboard, last read '$seen'"
}

# fly_400_km NAME WINDOWS_PROGRAM: starts the program, flies 400 km, checks the readouts, ends it
# with Ende and checks its exit code.
fly_400_km() {
    local name=$1 program=$2 pid window='' status=0
    wine "$program" >>"$artifacts/$name.log" 2>&1 &
    pid=$!
    started_pids+=("$pid")
    for _ in $(seq 1200); do
        window=$(xdotool search --onlyvisible --name '^Kreisbahnen um die Erde' 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && break
        kill -0 "$pid" 2>/dev/null || fail "$name: the program ended before its window appeared; see $artifacts/$name.log"
        sleep 0.1
    done
    [ -n "$window" ] || fail "$name: no window named 'Kreisbahnen um die Erde' within 120 s: $(xdotool search --name . getwindowname %@ 2>&1 | head -n 5)"
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    sleep 1
    import -window root "$artifacts/$name-started.png" 2>/dev/null || true

    # The focus starts on the altitude slider, the first in the tab order; the field comes next.
    xdotool key --clearmodifiers --delay 100 Tab End shift+Home
    xdotool type --delay 100 400
    read_until 400 "$name-altitude" End shift+Home ctrl+Insert
    xdotool key --clearmodifiers --delay 100 Tab space
    # Speed, then period: each read until the run has shown it.
    xdotool key --clearmodifiers Tab
    read_until " 7.669 m/s  =  27.607 km/h" "$name-speed" End shift+Home ctrl+Insert
    xdotool key --clearmodifiers Tab
    read_until "1 : 32 : 33" "$name-period" End shift+Home ctrl+Insert
    import -window root "$artifacts/$name-after-run.png" 2>/dev/null || true
    xdotool key --clearmodifiers --delay 100 Tab space
    for _ in $(seq 600); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "$name: still running 60 s after Ende"
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "$name: exit code $status after Ende, not 0"
    timeout 300 wineserver -w || fail "$name: the prefix's processes did not end within 300 s"
    echo "$test_name: $name: 400 km flown, readouts exact, ended with 0" >&2
    passed=$((passed + 1))
}

echo "$test_name: installing $(basename "$setup") silently" >&2
wine_quietly "$setup" /S
[ -f "$program_files/Kreisbahnen.exe" ] || fail "no Kreisbahnen.exe in Program Files after /S: $(ls "$WINEPREFIX/drive_c/Program Files")"
[ -f "$start_menu_entry" ] || fail "no Start-menu entry Kreisbahnen after /S"
grep -qF "$uninstall_key" "$WINEPREFIX/system.reg" || fail "no uninstall entry for Apps & Features after /S"
passed=$((passed + 1))

fly_400_km installed 'C:\Program Files\Kreisbahnen\Kreisbahnen.exe'

echo "$test_name: uninstalling silently" >&2
wine_quietly 'C:\Program Files\Kreisbahnen\Deinstallieren.exe' /S
[ ! -e "$program_files" ] || fail "the uninstaller left: $(find "$program_files" | head -n 10)"
[ ! -e "$start_menu_entry" ] || fail "the uninstaller left the Start-menu entry"
! grep -qF "$uninstall_key" "$WINEPREFIX/system.reg" || fail "the uninstaller left the entry in Apps & Features"
passed=$((passed + 1))

# /D= as a school's distribution gives it, into a folder that holds a file of its own: the
# uninstaller removes exactly what it installed and leaves that file (and so the folder).
echo "$test_name: installing silently into a chosen folder, and uninstalling" >&2
chosen="$WINEPREFIX/drive_c/Schule/Kreisbahnen"
mkdir -p "$chosen"
echo "Notizen der Lehrkraft" >"$chosen/Notizen.txt"
wine_quietly "$setup" /S '/D=C:\Schule\Kreisbahnen'
[ -f "$chosen/Kreisbahnen.exe" ] || fail "no Kreisbahnen.exe in the folder /D= named: $(ls "$chosen")"
wine_quietly 'C:\Schule\Kreisbahnen\Deinstallieren.exe' /S
left=$(cd "$chosen" && find . -mindepth 1)
[ "$left" = ./Notizen.txt ] || fail "after uninstalling from the chosen folder, expected only ./Notizen.txt there, found: $left"
! grep -qF "$uninstall_key" "$WINEPREFIX/system.reg" || fail "the uninstaller left the entry in Apps & Features (/D=)"
passed=$((passed + 1))

echo "$test_name: the portable folder" >&2
mkdir -p "$scratch/stick"
unzip -q "$portable" -d "$scratch/stick"
(cd "$scratch/stick" && find . | sort) >"$scratch/before.txt"
fly_400_km portable "Z:${scratch//\//\\}\\stick\\Kreisbahnen\\Kreisbahnen.exe"
(cd "$scratch/stick" && find . | sort) >"$scratch/after.txt"
diff "$scratch/before.txt" "$scratch/after.txt" >"$artifacts/portable-changes.txt" ||
    fail "the portable program wrote into its folder: $(head -n 5 "$artifacts/portable-changes.txt")"
passed=$((passed + 1))

echo "$test_name: $passed passed, 0 failed"
