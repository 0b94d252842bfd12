#!/usr/bin/env bash
# Sets up a fresh Debian machine for Kreisbahnen, builds it, and then runs it or its tests.
#   tools/dev.sh run    install what is missing, build, start the program
#   tools/dev.sh test   install what is missing, build, run every test; then the same in a
#                       Clang tree with the sanitizers, which also runs the fuzzers briefly
#   tools/dev.sh package  build the Debian package into build-package/
set -euo pipefail

cd "$(dirname "$0")/.."
mode=${1:-}
build_dir=${KREISBAHNEN_BUILD_DIR:-build}

build_packages=(cmake g++ make qt6-base-dev libgl-dev fonts-dejavu-core fonts-liberation2)
test_packages=(xvfb xauth x11-utils xdotool xclip imagemagick dbus at-spi2-core python3-pyatspi
               libbenchmark-dev clang-14 libclang-rt-14-dev desktop-file-utils)
test_packages+=(openbox)  # the end-to-end tests run the window under a window manager, as on a desktop
package_packages=(debhelper dpkg-dev lintian appstream)  # tools/dev.sh package, and the tests of what it installs
test_packages+=("${package_packages[@]}")
build_packages+=(qt6-translations-l10n)  # Qt's own texts (context menus, buttons) in the user's language
build_packages+=(libxcb1-dev)  # X11: whether the X server answers at start, and the window manager's frame
test_packages+=(ninja-build)  # the build test with a multi-configuration generator
test_packages+=(orca speech-dispatcher espeak-ng speech-dispatcher-espeak-ng locales)  # the listening test
test_packages+=(weston xwayland qt6-wayland)  # Wayland tests and the window-system benchmark
test_packages+=(clang-format-14 shellcheck)  # the layout of the sources and the scripts' lint
test_packages+=(qt6-gtk-platformtheme)  # an end-to-end test under a dark GTK theme

install_missing() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

configure_and_build() {
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
        cmake --build "$build_dir" --parallel "$(nproc)" ${build_target:+--target "$build_target"}
}

# Runs a command with its output held back; the output is shown only when it fails.
quietly() {
    local log status=0
    log=$(mktemp)
    "$@" >"$log" 2>&1 || status=$?
    [ "$status" -eq 0 ] || cat "$log" >&2
    rm -f "$log"
    return "$status"
}

# Every test again in a second tree built by Clang with AddressSanitizer and
# UndefinedBehaviorSanitizer, where the fuzzers also get a bounded run. No benchmarks there:
# timings under the sanitizers mean nothing.
sanitize_dir="$build_dir-sanitize"
test_with_sanitizers() {
    echo "Building $sanitize_dir/ with clang-14, ASan, UBSan and the fuzzers"
    quietly env CC=clang-14 CXX=clang++-14 cmake -S . -B "$sanitize_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKREISBAHNEN_SANITIZE=ON -DKREISBAHNEN_FUZZ=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
    quietly cmake --build "$sanitize_dir" --parallel "$(nproc)"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir "$sanitize_dir" --output-on-failure
}

case "$mode" in
run)
    install_missing "${build_packages[@]}"
    # The program alone, so that the first start is quick; "test" builds the tests and benchmarks.
    build_target=kreisbahnen configure_and_build
    exec "$build_dir/kreisbahnen"
    ;;
test)
    install_missing "${build_packages[@]}" "${test_packages[@]}"
    echo "Building $build_dir/"
    quietly configure_and_build
    ctest --test-dir "$build_dir" --output-on-failure
    tests/package/check_package.sh
    test_with_sanitizers
    ;;
package)
    install_missing "${build_packages[@]}" "${package_packages[@]}"
    exec tools/build_package.sh
    ;;
*)
    echo "usage: tools/dev.sh run|test|package" >&2
    exit 2
    ;;
esac
