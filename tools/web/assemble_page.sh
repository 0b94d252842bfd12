#!/usr/bin/env bash
# Puts the browser build's folder together: the start page, its script and style, the web
# manifest, the service worker and the icon beside the build's kreisbahnen.js, kreisbahnen.wasm
# and qtloader.js, with the build's version and the list of files the worker keeps filled in; then
# the same folder as a zip, for a learning platform's file area or a USB stick.
#
#   tools/web/assemble_page.sh BUILD_WEB_DIR
#
# Makes BUILD_WEB_DIR/Kreisbahnen-VERSION-Web/ and BUILD_WEB_DIR/Kreisbahnen-VERSION-Web.zip.
set -euo pipefail

if [[ $# -ne 1 || ! -d $1 ]]; then
    echo "Aufruf: $0 BUILD_WEB_DIR (der Ordner mit kreisbahnen.js, kreisbahnen.wasm und qtloader.js)" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
page="$source_dir/resources/web"
icons="$source_dir/resources/icons/hicolor"

version=$(sed -n 's/^project(Kreisbahnen VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
if [[ -z $version ]]; then
    echo "Keine Version in $source_dir/CMakeLists.txt gefunden." >&2
    exit 1
fi
for file in kreisbahnen.js kreisbahnen.wasm qtloader.js; do
    if [[ ! -s $build/$file ]]; then
        echo "$build/$file fehlt: erst das Programm für den Browser bauen (tools/dev.sh web)." >&2
        exit 1
    fi
done

name="Kreisbahnen-$version-Web"
folder="$build/$name"
rm -rf "$folder" "$folder.zip"
mkdir -p "$folder/icons"

cp "$build"/{kreisbahnen.js,kreisbahnen.wasm,qtloader.js} "$folder/"
cp "$page"/{index.html,kreisbahnen-page.js,kreisbahnen-page.css,manifest.webmanifest} "$folder/"
cp "$icons/256x256/apps/io.github.kreisbahnen.Kreisbahnen.png" "$folder/icons/kreisbahnen-256.png"
cp "$icons/scalable/apps/io.github.kreisbahnen.Kreisbahnen.svg" "$folder/icons/kreisbahnen.svg"

# The page shows the download's share from the program file's real size.
wasm_bytes=$(stat -c %s "$folder/kreisbahnen.wasm")
sed -i "s/@WASM_BYTES@/$wasm_bytes/" "$folder/kreisbahnen-page.js"

# Everything but the worker itself, which the browser checks for a newer build on every visit.
mapfile -t files < <(cd "$folder" && find . -type f -printf '%P\n' | LC_ALL=C sort)
# The cache's name changes with any file's contents, so that a rebuilt folder under the same
# version still replaces what pupils' browsers keep.
contents=$(cd "$folder" && sha256sum "${files[@]}" | sha256sum | cut -c1-12)
build_version="$version-$contents"
sed -i "s/@VERSION@/$build_version/" "$folder/index.html"

file_list=$(printf '"%s", ' "${files[@]}")
file_list="[${file_list%, }]"
sed -e "s/@VERSION@/$build_version/" -e "s|@FILES@|$file_list|" "$page/service-worker.js" >"$folder/service-worker.js"

if unfilled=$(cd "$folder" && grep -l '@[A-Z_]*@' index.html kreisbahnen-page.js service-worker.js); then
    echo "Ein Platzhalter blieb ungefüllt in: $unfilled" >&2
    exit 1
fi

# Same dates inside the zip for the same files, so that two builds of one source compare equal.
find "$folder" -exec touch -h -d '2000-01-01 00:00:00 UTC' {} +
(cd "$build" && LC_ALL=C zip -q -X -r "$name.zip" "$name")
echo "$folder"
echo "$folder.zip"
