#!/usr/bin/env bash
# tools/web/assemble_page.sh on a stand-in build: the folder holds the page beside the build's three
# files, the service worker keeps exactly the folder's other files under a cache named by the
# version and the contents, the page knows the program file's size, the zip holds the folder, a
# changed program file renames the cache, and a missing one stops the script with a sentence.
set -euo pipefail

script="$(cd "$(dirname "$0")/../.." && pwd)/tools/web/assemble_page.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$work/build"
head -c 12345 /dev/zero >"$work/build/kreisbahnen.wasm"
echo '// stand-in' >"$work/build/kreisbahnen.js"
echo '// stand-in' >"$work/build/qtloader.js"
"$script" "$work/build" >/dev/null
folder="$work/build/Kreisbahnen-1.0-Web"
[[ -f $folder/index.html && -f $work/build/Kreisbahnen-1.0-Web.zip ]] || fail "no folder or zip: $(ls "$work/build")"

worker=$folder/service-worker.js
expected=$(cd "$folder" && find . -type f ! -name service-worker.js -printf '%P\n' | LC_ALL=C sort)
kept=$(sed -n 's/^const programFiles = \[\(.*\)\];$/\1/p' "$worker" | tr -d '" ' | tr ',' '\n')
[[ $kept == "$expected" ]] || fail "the worker keeps [$kept], the folder holds [$expected]"
for file in index.html kreisbahnen.js kreisbahnen.wasm qtloader.js manifest.webmanifest icons/kreisbahnen-256.png; do
    grep -qx "$file" <<<"$kept" || fail "the worker does not keep $file"
done

version=$(sed -n "s/^const cacheName = cachePrefix + '\(.*\)';$/\1/p" "$worker")
[[ $version =~ ^1\.0-[0-9a-f]{12}$ ]] || fail "cache version '$version'"
grep -q "<meta name=\"kreisbahnen-version\" content=\"$version\">" "$folder/index.html" || fail "page's version"
grep -q "Number('12345')" "$folder/kreisbahnen-page.js" || fail "the page does not know the program file's 12345 bytes"
if grep -l '@[A-Z_]*@' "$folder/index.html" "$folder/kreisbahnen-page.js" "$worker"; then fail "placeholder left"; fi

zipped=$(unzip -Z1 "$work/build/Kreisbahnen-1.0-Web.zip" | grep -v '/$' | LC_ALL=C sort)
[[ $zipped == "$(cd "$work/build" && find Kreisbahnen-1.0-Web -type f | LC_ALL=C sort)" ]] || fail "zip holds [$zipped]"

# One byte more in the program file: pupils' browsers must replace what they keep.
echo >>"$work/build/kreisbahnen.wasm"
"$script" "$work/build" >/dev/null
again=$(sed -n "s/^const cacheName = cachePrefix + '\(.*\)';$/\1/p" "$worker")
[[ $again != "$version" ]] || fail "a changed program file kept the cache name $version"

rm "$work/build/kreisbahnen.wasm"
if message=$("$script" "$work/build" 2>&1); then fail "assembled without kreisbahnen.wasm"; fi
grep -q "kreisbahnen.wasm fehlt" <<<"$message" || fail "missing file reported as: $message"
echo "assemble_page: folder, worker's list, versions, zip and a missing file as expected"
