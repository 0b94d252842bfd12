#!/usr/bin/env bash
# Cross-builds Qt and Zstandard for 64-bit Windows from Debian's own source packages, once,
# into a cache outside the clone. Prints the cache's prefix on its last line; a second run
# with the same versions and options finds it there and builds nothing.
#   tools/windows/build_dependencies.sh
# The sources come from the archive the machine's own apt sources name, through a private apt
# configuration (tools/debian_sources.sh): apt-get source checks them against the archive's
# signature, and the machine's own apt sources stay as they are.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
jobs=${KREISBAHNEN_WINDOWS_JOBS:-$(nproc)}
qt_version=6.4.2
zstd_version=1.5.4

# As small as the program allows: Core, Gui, Widgets and Test, the windows and offscreen
# platforms, the Windows styles, PNG and ICO. OpenGL must be switched off by its input (the
# feature alone leaves the windows plugin uncompilable); tablet events need wintab headers,
# which Debian's source leaves out; Direct2D stays, as the windows plugin needs it to link.
qt_options=(
    -DBUILD_SHARED_LIBS=ON -DCMAKE_BUILD_TYPE=Release
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DINPUT_opengl=no -DFEATURE_tabletevent=OFF -DFEATURE_zstd=OFF
    -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_xml=OFF
    -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_vulkan=OFF -DFEATURE_icu=OFF
    -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_freetype=OFF
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF
)
zstd_options=(-DCMAKE_BUILD_TYPE=Release -DZSTD_BUILD_PROGRAMS=OFF -DZSTD_BUILD_TESTS=OFF
              -DZSTD_BUILD_STATIC=OFF -DZSTD_BUILD_SHARED=ON -DZSTD_MULTITHREAD_SUPPORT=OFF)

# The cache's name changes with every version and option that shapes what is built.
compiler_version=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)
key=$(printf '%s\n' "$compiler_version" "${qt_options[@]}" "${zstd_options[@]}" \
    "$(cat "$here/mingw-w64-x86_64.cmake")" | sha256sum | cut -c1-12)
cache_root=${KREISBAHNEN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kreisbahnen}
prefix="$cache_root/windows-qt$qt_version-zstd$zstd_version-$key"

stage() { echo "[windows] $*" >&2; }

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
    stage "Qt $qt_version and Zstandard $zstd_version for Windows: cached in $prefix"
    echo "$prefix"
    exit 0
fi

work="$cache_root/work-$key"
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

stage "building Zstandard $zstd_version for Windows"
logged "$work/zstd.log" cmake -S "$zstd_src/build/cmake" -B "$work/zstd-build" \
    -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64-x86_64.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" \
    "${zstd_options[@]}"
logged "$work/zstd-build.log" cmake --build "$work/zstd-build" --parallel "$jobs" --target install

stage "configuring Qt $qt_version for Windows"
logged "$work/qt-configure.log" cmake -S "$qt_src" -B "$work/qt-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64-x86_64.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    "${qt_options[@]}"
stage "building Qt $qt_version for Windows with $jobs jobs (the long part: about 35 minutes of one core)"
logged "$work/qt-build.log" cmake --build "$work/qt-build" --parallel "$jobs"
logged "$work/qt-install.log" cmake --install "$work/qt-build"
# Qt's own texts in German (buttons, context menus) where this Qt looks for them, so that the
# tests under Wine see what the program's folder has: Debian's qt6-translations-l10n.
mkdir -p "$prefix/translations"
cp /usr/share/qt6/translations/qtbase_de.qm "$prefix/translations/"

touch "$prefix/complete"
rm -rf "$work"
stage "Qt and Zstandard for Windows are in $prefix"
echo "$prefix"
