#!/usr/bin/env bash
# The browser build end to end, in Chromium and in WebKit (the engine of Safari on iPads), each
# through its own WebDriver; WebKit's browser needs a display, so it gets a virtual one.
#
#   tests/web/e2e/run_web_e2e.sh FOLDER [ARTIFACTS]
#
# FOLDER is the assembled browser folder (build-web/Kreisbahnen-1.0-Web). Exit status 1 if any
# check failed in either browser.
set -euo pipefail

if [[ $# -lt 1 || ! -f $1/index.html ]]; then
    echo "usage: $0 FOLDER [ARTIFACTS] (FOLDER: the assembled browser folder with index.html)" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
folder=$(cd "$1" && pwd)
artifacts=${2:-$(mktemp -d)}
mkdir -p "$artifacts"
export LANG=de_DE.UTF-8 LANGUAGE=de
# WebKit takes the page's language (and so the program's separators) from the C library's locale;
# where the system has no German one, a private one serves, built once.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8'; then
    export LOCPATH="${XDG_CACHE_HOME:-$HOME/.cache}/kreisbahnen/locales"
    if [[ ! -d $LOCPATH/de_DE.UTF-8 ]]; then
        mkdir -p "$LOCPATH"
        localedef -i de_DE -f UTF-8 "$LOCPATH/de_DE.UTF-8"
    fi
fi

status=0
/usr/bin/python3 "$here/web_e2e.py" chromium "$folder" "$artifacts" || status=1
xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" \
    /usr/bin/python3 "$here/web_e2e.py" webkit "$folder" "$artifacts" || status=1
echo "screenshots and the console's log: $artifacts"
exit "$status"
