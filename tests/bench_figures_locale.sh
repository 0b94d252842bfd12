#!/usr/bin/env bash
# A benchmark's figures under a German locale, where the C library writes "0,4919": bench_paste's
# child must still write them with a full stop, or its parent reads each as 0.
#   tests/bench_figures_locale.sh BENCH_PASTE
set -euo pipefail

program=$1
# Debian compiles no German locale by default: one of its own, in a private folder.
LOCPATH=$(mktemp -d -t kreisbahnen-locale.XXXXXX)
export LOCPATH
trap 'rm -rf "$LOCPATH"' EXIT
if ! localedef -i de_DE -f UTF-8 "$LOCPATH/de_DE.UTF-8" >/dev/null 2>&1 &&
    [ ! -e "$LOCPATH/de_DE.UTF-8/LC_NUMERIC" ]; then
    echo "localedef could not compile de_DE.UTF-8" >&2
    exit 1
fi

figures=$(LC_ALL=de_DE.UTF-8 QT_QPA_PLATFORM=offscreen "$program" --child 3 2>/dev/null)
if ! grep -Eqx '[0-9]+\.[0-9]+ [0-9]+\.[0-9]+' <<<"$figures"; then
    echo "bench_paste --child 3 wrote \"$figures\" under de_DE.UTF-8, not two figures with a full stop" >&2
    exit 1
fi
echo "figures under de_DE.UTF-8: $figures"
