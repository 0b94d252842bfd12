#!/usr/bin/env bash
# Renders the program's icon at every size a desktop asks for, from its one SVG, into the
# hicolor theme layout under resources/icons. The PNGs are committed, so a build needs no
# renderer; run this again after changing the SVG. Needs rsvg-convert (Debian's librsvg2-bin).
set -euo pipefail

cd "$(dirname "$0")/.."
id=io.github.kreisbahnen.Kreisbahnen
theme=resources/icons/hicolor

for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "$theme/${size}x$size/apps"
    rsvg-convert --width "$size" --height "$size" --output "$theme/${size}x$size/apps/$id.png" \
        "$theme/scalable/apps/$id.svg"
done

# The Windows icon: the sizes Explorer and the taskbar use, in one .ico (ImageMagick's convert).
convert "$theme"/{16x16,24x24,32x32,48x48,64x64,256x256}/apps/$id.png resources/windows/kreisbahnen.ico
