#!/usr/bin/env bash
# Builds the Debian package and tries it as a teacher would: installs it with
# apt-get install ./….deb, starts the installed program in a private X server and waits for its
# window, validates the installed desktop entry and app-store data, then purges the package and
# checks that none of its files are left. Whatever happens, the package (and any dependency it
# pulled in) is purged on the way out, so the machine is left as it was.
#   tests/package/check_package.sh
# Needs root, or sudo without a password; without either it says so and skips.
# tools/dev.sh test runs it after the CTest tests, not as one of them: it changes the machine's
# installed packages for a while and builds a tree of its own, which a developer's ctest run,
# or the sanitizer tree's, should not do.
set -euo pipefail

cd "$(dirname "$0")/../.."
id=io.github.kreisbahnen.Kreisbahnen
title="Kreisbahnen um die Erde"

test_name=package
# shellcheck source=../lib/desktop_session.sh
source tests/lib/desktop_session.sh
say() { echo "package test: $*"; }

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif sudo -n true 2>/dev/null; then
    as_root=(sudo -n)
else
    say "skipped: installing a package needs root or sudo without a password"
    exit 0
fi
apt_get() {
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"
}

# Two runs at once on one machine would install and purge the same package under each other.
lock=/tmp/kreisbahnen-package-test.lock
: >>"$lock" 2>/dev/null || true
exec 9<"$lock"
flock --wait 1800 9 || fail "another package test held $lock for 30 minutes"

status=$(dpkg-query -W -f='${db:Status-Status}' kreisbahnen 2>/dev/null || true)
if [ -n "$status" ] && [ "$status" != not-installed ]; then
    say "skipped: kreisbahnen is on this machine already ($status), and this test would replace and purge it"
    exit 0
fi

work=$(mktemp -d)
# apt reads the .deb as its own unprivileged user.
chmod 755 "$work"
purge_on_exit=()
cleanup() {
    local exit_status=$?
    end_started_processes
    if [ ${#purge_on_exit[@]} -gt 0 ]; then
        say "purging ${purge_on_exit[*]}"
        apt_get purge -y -qq "${purge_on_exit[@]}" >/dev/null || say "could not purge ${purge_on_exit[*]}" >&2
    fi
    rm -rf "$work"
    exit "$exit_status"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

started=$SECONDS
tools/build_package.sh "$work/deb" || fail "the package did not build, or lintian found errors in it"
deb=$(ls "$work"/deb/kreisbahnen_*_*.deb)

# What the install will add: the package and any dependency not yet there. All of it is
# purged again, also when a step below fails.
mapfile -t purge_on_exit < <(apt-get install -s --no-install-recommends "$deb" | awk '/^Inst /{print $2}')
[ ${#purge_on_exit[@]} -gt 0 ] || fail "apt-get would install nothing from $deb"
say "installing ${purge_on_exit[*]}"
apt_get install -y -qq --no-install-recommends "$deb" >"$work/install.log" 2>&1 ||
    fail "apt-get install failed: $(cat "$work/install.log")"

dpkg-query -L kreisbahnen >"$work/files"
expected=(/usr/bin/kreisbahnen "/usr/share/applications/$id.desktop" "/usr/share/metainfo/$id.metainfo.xml"
          "/usr/share/icons/hicolor/scalable/apps/$id.svg" /usr/share/man/man1/kreisbahnen.1.gz
          /usr/share/man/de/man1/kreisbahnen.1.gz /usr/share/doc/kreisbahnen/Anleitung.md
          /usr/share/doc/kreisbahnen/messreihe.png)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("/usr/share/icons/hicolor/${size}x$size/apps/$id.png")
done
for file in "${expected[@]}"; do
    grep -qxF "$file" "$work/files" || fail "the package does not hold $file"
    [ -f "$file" ] || fail "$file is not installed"
done
[ -x /usr/bin/kreisbahnen ] || fail "/usr/bin/kreisbahnen is not executable"
say "installed: ${#expected[@]} files checked"

# Hints count as failures: a hint such as two main categories puts the entry twice into some menus.
entry_report=$(desktop-file-validate "/usr/share/applications/$id.desktop" 2>&1) ||
    fail "desktop-file-validate: $entry_report"
[ -z "$entry_report" ] || fail "desktop-file-validate: $entry_report"
appstreamcli validate --no-net "/usr/share/metainfo/$id.metainfo.xml" >"$work/appstream.log" 2>&1 ||
    fail "appstreamcli validate: $(cat "$work/appstream.log")"
say "desktop entry and app-store data valid ($(grep -o 'Validation was successful.*' "$work/appstream.log"))"

# The installed program in a private X server.
start_xvfb "$work/xvfb.log" 1280x1024 || fail "no X server after 3 attempts"
mkdir -m 700 "$work/home" "$work/runtime"
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
    /usr/bin/kreisbahnen </dev/null >"$work/program.log" 2>&1 &
started_pids+=($!)
program=$!
windows=$(timeout 120 xdotool search --sync --onlyvisible --name "$title") ||
    fail "no window named \"$title\" within 120 s: $(cat "$work/program.log")"
window=${windows%%$'\n'*}
kill -0 "$program" 2>/dev/null || fail "the program ended: $(cat "$work/program.log")"
# The window carries the icon and the class by which docks match it to its desktop entry.
xprop -id "$window" WM_CLASS | grep -q '"kreisbahnen"' || fail "WM_CLASS: $(xprop -id "$window" WM_CLASS)"
grep -qx "StartupWMClass=kreisbahnen" "/usr/share/applications/$id.desktop" ||
    fail "the desktop entry does not name the window's class"
# The icon comes once the window has first been painted. Without -len, xprop cuts the property
# (every size of the icon, 350 kB) short.
icon_sizes=
for _ in $(seq 600); do
    icon_sizes=$(xprop -len 100000000 -id "$window" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
    [ -n "$icon_sizes" ] && break
    sleep 0.1
done
for size in 16 32 48; do
    [[ $icon_sizes == *"Icon ($size x $size)"* ]] || fail "the window's icon lacks $size x $size: $icon_sizes"
done
say "the installed program shows its window \"$title\" with its icon: $icon_sizes"
kill "$program"
wait "$program" 2>/dev/null || true

apt_get purge -y -qq "${purge_on_exit[@]}" >"$work/purge.log" 2>&1 || fail "apt-get purge failed: $(cat "$work/purge.log")"
purge_on_exit=()
status=$(dpkg-query -W -f='${db:Status-Status}' kreisbahnen 2>/dev/null || true)
[ -z "$status" ] || [ "$status" = not-installed ] || fail "after purging, dpkg still has kreisbahnen as $status"
# Every file must be gone; a folder may stay only while another package owns it or it holds
# something else.
while IFS= read -r path; do
    if [ -d "$path" ] && [ ! -L "$path" ]; then
        [ -n "$(ls -A "$path")" ] || dpkg-query -S "$path" >/dev/null 2>&1 ||
            fail "purging left the empty folder $path"
    elif [ -e "$path" ] || [ -L "$path" ]; then
        fail "purging left $path"
    fi
done <"$work/files"
say "purged: none of its $(wc -l <"$work/files") paths left behind"
say "done in $((SECONDS - started)) s"
echo "package: 1 passed, 0 failed"
