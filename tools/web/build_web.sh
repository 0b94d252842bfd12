#!/usr/bin/env bash
# Builds Kreisbahnen for the browser into build-web/ (KREISBAHNEN_WEB_BUILD_DIR): kreisbahnen.js,
# kreisbahnen.wasm and qtloader.js, with the page beside them where tools/web/assemble_page.sh
# exists, and the tests that run in Node and in headless Chromium. Qt for WebAssembly comes from
# tools/web/build_qt.sh (built once, cached outside the clone).
#   tools/web/build_web.sh
set -euo pipefail

cd "$(dirname "$0")/../.."
build_dir=${KREISBAHNEN_WEB_BUILD_DIR:-build-web}
jobs=${KREISBAHNEN_WEB_JOBS:-$(nproc)}

prefix=$(tools/web/build_qt.sh | tail -n1)
# emcc needs Debian's Node modules (acorn); Qt's CMake files look for the SDK's layout, and the
# toolchain file they load from there for emscripten's own folder.
export NODE_PATH=/usr/share/nodejs
# wasm-opt, run by the link, takes every core unless told.
export BINARYEN_CORES=$jobs
export EMSDK="$prefix/emsdk"
export EMSCRIPTEN=/usr/share/emscripten

echo "[web] building $build_dir/ with Qt from $prefix" >&2
# A tree configured with another Qt keeps that Qt's paths in its cache: it starts afresh.
if [ -f "$build_dir/CMakeCache.txt" ] && ! grep -qF "$prefix/" "$build_dir/CMakeCache.txt"; then
    rm -rf "$build_dir"
fi
"$prefix/bin/qt-cmake" -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DKREISBAHNEN_WARNINGS_AS_ERRORS=ON
cmake --build "$build_dir" --parallel "$jobs"

if [ -x tools/web/assemble_page.sh ]; then
    tools/web/assemble_page.sh "$build_dir"
fi
echo "[web] the program for the browser is in $build_dir/" >&2
