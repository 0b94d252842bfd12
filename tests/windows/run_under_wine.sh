#!/usr/bin/env bash
# Runs a Windows Qt Test program under Wine, as ctest's emulator for the Windows build:
#   tests/windows/run_under_wine.sh PROGRAM.exe [ARGUMENT ...]
# Wine hands no Unix variable starting with QT_ to a Windows program, but passes WINEQT_x on as
# QT_x: the test's QT_ variables go across that way. (Their file names stay Unix paths: Windows
# takes them on the current drive, Z:, which is Wine's root; "Z:" would end the value for Qt's
# platform arguments, which a colon separates.) A Qt Test
# program without a console writes its log to the debugger, so the log goes to a file that is
# shown afterwards. The exit code is the program's. The Wine prefix is $KREISBAHNEN_WINEPREFIX,
# made on first use; the Qt and MinGW DLLs come from the
# folders in $KREISBAHNEN_DLL_PATH (separated by colons).
set -euo pipefail

program=$1
shift
export WINEPREFIX=${KREISBAHNEN_WINEPREFIX:?the Wine prefix for the tests}
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The DLLs' folders, given as a Unix search path, as Windows names them.
dll_folders=()
IFS=: read -r -a unix_folders <<<"${KREISBAHNEN_DLL_PATH:-}"
for folder in "${unix_folders[@]}"; do
    dll_folders+=("Z:$folder")
done
WINEPATH=$(IFS=';' && echo "${dll_folders[*]}")
export WINEPATH

# Wine takes the Windows locale from the C library's: a test under German settings needs a
# German locale, which Debian does not generate by default. It is made beside the prefix.
locales=$WINEPREFIX.locales
export LOCPATH=$locales

# One prefix for all tests; the first one to come makes it, the others wait for it.
mkdir -p "$(dirname "$WINEPREFIX")"
(
    flock 9
    if [ ! -d "$locales/de_DE.UTF-8" ]; then
        mkdir -p "$locales"
        localedef -i de_DE -f UTF-8 "$locales/de_DE.UTF-8"
        localedef -i en_US -f UTF-8 "$locales/en_US.UTF-8"
    fi
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineboot -i >/dev/null 2>&1
        wineserver -w
    fi
) 9>"$WINEPREFIX.lock"

while IFS='=' read -r name value; do
    export "WINE$name=$value"
done < <(env | grep '^QT_[A-Z_]*=')

log=$(mktemp -t kreisbahnen-wine-test.XXXXXX.txt)
trap 'rm -f "$log"' EXIT
status=0
wine "$program" "$@" -o "Z:$log,txt" </dev/null || status=$?
# The prefix's server lingers a few seconds after its last program; the next test starts only
# once it is gone, so that it never connects to a server on its way out.
timeout 60 wineserver -w || echo "run_under_wine: the prefix's server was still running 60 s after the test" >&2
cat "$log"
if [ "$status" -ne 0 ] && [ ! -s "$log" ]; then
    echo "run_under_wine: wine $(basename "$program") ended with status $status and wrote no test log" >&2
fi
exit "$status"
