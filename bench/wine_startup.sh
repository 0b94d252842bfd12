#!/usr/bin/env bash
# Start-up of the Windows program under Wine against a minimal Qt window cross-built the same
# way, and the sizes of the installer and the portable zip:
#   bench/wine_startup.sh [Windows build directory, default build-windows] [runs, default 11]
# Each start is timed from the moment wine is spawned to the first painted window: the window
# mapped under openbox on Xvfb and its top-left client pixel no longer the black of a window
# nothing has been painted into yet (both programs paint it in their grey panel colour). Both
# programs take turns after an unmeasured start each; the medians and their ratio are printed.
# Wine is not Windows: the figures say how the two programs compare under Wine, not how fast
# either starts on a school's PC.
set -euo pipefail

cd "$(dirname "$0")/.."
build_dir=${1:-build-windows}
runs=${2:-11}
program=$build_dir/Kreisbahnen/Kreisbahnen.exe
minimal=$(find "$build_dir" -maxdepth 2 -name minimal_window.exe | head -n 1)
if [ ! -f "$program" ] || [ -z "$minimal" ]; then
    echo "No $program or minimal_window.exe: run tools/windows/build_windows.sh first." >&2
    exit 1
fi

# shellcheck source=../tests/lib/desktop_session.sh
source tests/lib/desktop_session.sh
trap stop_started_processes EXIT
trap 'exit 143' TERM INT HUP
scratch=$(mktemp -d -t kreisbahnen-wine-bench.XXXXXX)
created_folders+=("$scratch")
export WINEPREFIX=$scratch/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=de_DE.UTF-8
start_xvfb "$scratch/xvfb.log" 1920x1080 || fail "no X server"
start_openbox "$scratch/openbox.log" || fail "no window manager"
timeout 300 wineboot -i >"$scratch/wine.log" 2>&1 || fail "wineboot failed"
timeout 300 wineserver -w
# The minimal window beside its Qt, as the program's folder has it.
cp "$minimal" "$build_dir/Kreisbahnen/"
created_minimal=$build_dir/Kreisbahnen/minimal_window.exe
# A wineserver kept for the whole benchmark, as a Windows session is always there; ended with it.
trap 'wineserver -k 2>/dev/null || true; rm -f "$created_minimal"; stop_started_processes' EXIT
wineserver -p

# start_to_painted PROGRAM TITLE: milliseconds from spawning wine to the painted window.
start_to_painted() {
    local exe=$1 title=$2 start window='' pixel pid now
    start=$(date +%s%N)
    wine "$exe" >>"$scratch/wine.log" 2>&1 &
    pid=$!
    local deadline=$((start + 60 * 1000000000))
    while [ "$(date +%s%N)" -lt "$deadline" ]; do
        window=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n 1 || true)
        if [ -n "$window" ]; then
            pixel=$(import -window "$window" -crop 1x1+4+4 -depth 8 txt:- 2>/dev/null | tail -n 1 || true)
            if [[ -n $pixel && $pixel != *"#000000"* ]]; then
                now=$(date +%s%N)
                break
            fi
        fi
        sleep 0.01
    done
    [ -n "${now:-}" ] || { echo "no painted window '$title' within 60 s (last pixel: ${pixel:-none})" >&2; exit 1; }
    # Ended at once: the next start must not find this window.
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name "$title" >/dev/null 2>&1 || break
        sleep 0.1
    done
    echo $(((now - start) / 1000000))
}

median_of() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

start_to_painted "$program" '^Kreisbahnen um die Erde' >/dev/null
start_to_painted "$created_minimal" '^minimal_window' >/dev/null
: >"$scratch/program.txt"
: >"$scratch/minimal.txt"
for _ in $(seq "$runs"); do
    start_to_painted "$program" '^Kreisbahnen um die Erde' >>"$scratch/program.txt"
    start_to_painted "$created_minimal" '^minimal_window' >>"$scratch/minimal.txt"
done
program_ms=$(median_of <"$scratch/program.txt")
minimal_ms=$(median_of <"$scratch/minimal.txt")
echo "Wine $(wine --version), Xvfb + openbox, median of $runs starts each (start to painted window):"
echo "  Kreisbahnen.exe     $program_ms ms   (all: $(tr '\n' ' ' <"$scratch/program.txt"))"
echo "  minimal_window.exe  $minimal_ms ms   (all: $(tr '\n' ' ' <"$scratch/minimal.txt"))"
echo "  ratio               $(awk -v a="$program_ms" -v b="$minimal_ms" 'BEGIN { printf "%.2f", a / b }') (goal: at most 1.3)"
for file in "$build_dir"/Kreisbahnen-*-Setup.exe "$build_dir"/Kreisbahnen-*-Windows.zip; do
    echo "  $(basename "$file")  $(stat -c %s "$file") bytes ($(du -h "$file" | cut -f1))"
done
echo "  the program's folder unpacked: $(du -sh "$build_dir/Kreisbahnen" | cut -f1)"
echo "Wine is not Windows: these figures compare the two programs under Wine only."
