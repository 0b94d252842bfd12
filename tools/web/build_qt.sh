#!/usr/bin/env bash
# Cross-builds Qt for WebAssembly (static, no threads) and Zstandard from Debian's own source
# packages with Debian's emscripten, once, into a cache outside the clone. Prints the cache's
# prefix on its last line; a second run with the same versions, options and patches finds it
# there and builds nothing.
#   tools/web/build_qt.sh
# The sources come through a private apt configuration (tools/debian_sources.sh); the
# project's mends to Qt are the patches in tools/web/patches/, each with its reason.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
jobs=${KREISBAHNEN_WEB_JOBS:-$(nproc)}
qt_version=6.4.2
zstd_version=1.5.4

# What the program uses and nothing more: Core, Gui (with OpenGL, which Qt 6.4's wasm compositor
# draws with), Widgets and Test, PNG, the PDF writer. No threads (they would need the page to be
# cross-origin isolated, which a plain static server does not give).
qt_options=(
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_BUILD_TYPE=Release -DQT_QMAKE_TARGET_MKSPEC=wasm-emscripten
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_thread=OFF -DFEATURE_zstd=OFF -DFEATURE_dbus=OFF -DFEATURE_sql=OFF
    -DFEATURE_network=OFF -DFEATURE_xml=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF
    -DFEATURE_icu=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_ico=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_freetype=OFF
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF
    # Left out, since the program has none of them: widgets and dialogs it never shows,
    # documents it never reads or writes, pictures in formats other than PNG (but XPM, without
    # which Qt 6.4 leaves out drag and drop, and its widgets then do not build).
    -DFEATURE_calendarwidget=OFF -DFEATURE_datetimeedit=OFF -DFEATURE_colordialog=OFF
    -DFEATURE_fontdialog=OFF -DFEATURE_fontcombobox=OFF -DFEATURE_wizard=OFF -DFEATURE_mdiarea=OFF
    -DFEATURE_lcdnumber=OFF -DFEATURE_dial=OFF -DFEATURE_splashscreen=OFF
    -DFEATURE_textodfwriter=OFF -DFEATURE_textmarkdownreader=OFF -DFEATURE_textmarkdownwriter=OFF
    -DFEATURE_movie=OFF -DFEATURE_imageformat_bmp=OFF -DFEATURE_imageformat_ppm=OFF
    -DFEATURE_imageformat_xbm=OFF
)
zstd_options=(-DCMAKE_BUILD_TYPE=MinSizeRel -DZSTD_BUILD_PROGRAMS=OFF -DZSTD_BUILD_TESTS=OFF
              -DZSTD_BUILD_STATIC=ON -DZSTD_BUILD_SHARED=OFF -DZSTD_MULTITHREAD_SUPPORT=OFF
              -DZSTD_LEGACY_SUPPORT=OFF)

# emcc needs Debian's Node modules (acorn) on Node's path.
export NODE_PATH=/usr/share/nodejs

# The cache's name changes with every version, option and patch that shapes what is built.
compiler_version=$(dpkg-query -W -f='${Version}' emscripten)
key=$(cat "$here"/patches/*.patch | sha256sum | cut -c1-12)
key=$(printf '%s\n' "$compiler_version" "${qt_options[@]}" "${zstd_options[@]}" "$key" |
    sha256sum | cut -c1-12)
cache_root=${KREISBAHNEN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kreisbahnen}
prefix="$cache_root/wasm-qt$qt_version-zstd$zstd_version-$key"

stage() { echo "[web] $*" >&2; }

# Runs a command with its output in a log; shows the log's end when it fails.
logged() {
    local log=$1
    shift
    if ! "$@" >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        stage "failed; the whole log: $log"
        return 1
    fi
}

if [ -f "$prefix/complete" ]; then
    stage "Qt $qt_version for WebAssembly: cached in $prefix"
    echo "$prefix"
    exit 0
fi

work="$cache_root/work-wasm-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work"
# shellcheck source=../debian_sources.sh
source "$here/../debian_sources.sh"
stage "fetching the sources of qt6-base and libzstd"
fetch_debian_sources "$work" qt6-base libzstd
qt_src=$(find "$work/src" -maxdepth 1 -type d -name "qt6-base-$qt_version*" | head -n1)
zstd_src=$(find "$work/src" -maxdepth 1 -type d -name "libzstd-$zstd_version*" | head -n1)
if [ -z "$qt_src" ] || [ -z "$zstd_src" ]; then
    stage "expected qt6-base $qt_version and libzstd $zstd_version; found: $(ls "$work/src")"
    exit 1
fi
for patch in "$here"/patches/*.patch; do
    logged "$work/patch.log" patch -d "$qt_src" -p1 --forward --input="$patch"
done

# Qt's build looks for an Emscripten SDK's layout (a .emscripten file naming the root, emcc and
# the CMake toolchain beneath it); Debian's emscripten is laid out differently, so a small folder
# of links gives it that layout. It stays in the prefix: Qt's CMake files name it.
emsdk="$prefix/emsdk"
mkdir -p "$emsdk/upstream/emscripten"
echo "EMSCRIPTEN_ROOT = 'upstream/emscripten'" >"$emsdk/.emscripten"
ln -s /usr/bin/emcc /usr/bin/em++ /usr/bin/emar /usr/bin/emranlib /usr/share/emscripten/cmake \
    "$emsdk/upstream/emscripten/"
toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
export EMSDK="$emsdk"

stage "building Zstandard $zstd_version for WebAssembly"
logged "$work/zstd.log" cmake -S "$zstd_src/build/cmake" -B "$work/zstd-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" "${zstd_options[@]}"
logged "$work/zstd-build.log" cmake --build "$work/zstd-build" --parallel "$jobs" --target install

stage "configuring Qt $qt_version for WebAssembly"
logged "$work/qt-configure.log" cmake -S "$qt_src" -B "$work/qt-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    "${qt_options[@]}"
stage "building Qt $qt_version for WebAssembly with $jobs jobs"
logged "$work/qt-build.log" cmake --build "$work/qt-build" --parallel "$jobs"
logged "$work/qt-install.log" cmake --install "$work/qt-build"

touch "$prefix/complete"
rm -rf "$work"
stage "Qt for WebAssembly is in $prefix"
echo "$prefix"
