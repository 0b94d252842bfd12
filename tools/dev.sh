#!/usr/bin/env bash
# Sets up a fresh Debian machine for Kreisbahnen, builds it, and then runs it or its tests.
#   tools/dev.sh run    install what is missing, build, start the program
#   tools/dev.sh test   install what is missing, build, run every test; then the same in a
#                       Clang tree with the sanitizers, which also runs the fuzzers briefly
#   tools/dev.sh package  build the Debian package into build-package/
#   tools/dev.sh windows  build the Windows installer and portable zip into build-windows/
#                       (Qt and Zstandard cross-built once into ~/.cache/kreisbahnen)
#   tools/dev.sh web    build the program for the browser into build-web/ (Qt for WebAssembly
#                       cross-built once into ~/.cache/kreisbahnen, like the Windows Qt)
set -euo pipefail

cd "$(dirname "$0")/.."
mode=${1:-}
build_dir=${KREISBAHNEN_BUILD_DIR:-build}

# What the build needs is declared once, in debian/control: its Build-Depends, with the
# compiler and make of build-essential, which every Debian build takes for granted; what the
# program uses when it runs (its fonts, Qt's translations), in the package's Recommends. Only
# the tools of the tests and of the package check are listed here.
test_packages=(xvfb xauth x11-utils xdotool xclip imagemagick dbus at-spi2-core python3-pyatspi
               libbenchmark-dev clang-14 libclang-rt-14-dev desktop-file-utils appstream)
test_packages+=(fonts-dejavu-core)  # the window's second font, as on most desktops
test_packages+=(openbox)  # the end-to-end tests run the window under a window manager, as on a desktop
package_packages=(lintian)  # tools/dev.sh package checks the package it builds
test_packages+=("${package_packages[@]}")
test_packages+=(ninja-build)  # the build test with a multi-configuration generator
test_packages+=(orca speech-dispatcher espeak-ng speech-dispatcher-espeak-ng locales)  # the listening test
test_packages+=(weston xwayland qt6-wayland)  # Wayland tests and the window-system benchmark
test_packages+=(clang-format-14 shellcheck)  # the layout of the sources and the scripts' lint
test_packages+=(man-db)  # the manual pages rendered as man shows them
test_packages+=(qt6-gtk-platformtheme)  # an end-to-end test under a dark GTK theme
test_packages+=(poppler-utils)  # pdftotext reads the worksheet's texts back

# The Windows build: MinGW-w64's posix compilers, Debian's host Qt tools (moc, rcc, uic) and Qt's
# German texts, the source packages' tools, NSIS and zip; Wine and a desktop for its tests.
windows_packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
                  ninja-build dpkg-dev qt6-base-dev-tools qt6-translations-l10n nsis zip)
windows_test_packages=(wine wine64 xvfb xauth x11-utils xdotool xclip openbox unzip imagemagick locales)

# The browser build: Debian's emscripten (with binaryen's wasm-opt) and Node, the source packages'
# tools, Debian's host Qt tools, and what the program bundles there: Liberation Sans and Qt's
# German texts; zip for the folder's zip. Its tests: headless Chromium, WebKit's browser under Xvfb
# (in German: locales), both through WebDriver, and the compressors its size is measured with.
web_packages=(emscripten binaryen nodejs ninja-build dpkg-dev qt6-base-dev-tools qt6-translations-l10n
              fonts-liberation2 zip)
web_test_packages=(chromium chromium-driver webkit2gtk-driver python3-selenium brotli xvfb xauth unzip locales)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

lists_updated=0
apt_get_as_root() {
    if [ "$lists_updated" -eq 0 ]; then
        as_root apt-get update -qq
        lists_updated=1
    fi
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -y -qq --no-install-recommends "$@" >/dev/null
}

# install_missing PACKAGE...: installs those of them that are not installed yet.
install_missing() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return
    echo "Installing: ${missing[*]}"
    apt_get_as_root install "${missing[@]}"
}

# The build dependencies of debian/control and build-essential, through apt, when any is missing.
# apt resolves them as a package build would (versions, virtual packages such as debhelper-compat);
# its simulation needs neither root nor the network while nothing is missing.
install_build_dependencies() {
    local plan
    if plan=$(apt-get -s build-dep ./ 2>/dev/null) && ! grep -q '^Inst ' <<<"$plan"; then
        return
    fi
    echo "Installing the build dependencies of debian/control"
    apt_get_as_root build-dep ./
}

# The packages the program recommends (debian/control), for running it as a user would.
recommended_packages() {
    sed -n '/^Recommends:/,/^[^ ]/{s/^Recommends://;/^[^ ]/!p;}' debian/control | tr ',' '\n' |
        sed 's/|.*//; s/(.*)//; s/^ *//; s/ *$//' | grep -v -e '^$' -e '\$'
}

# Extra options for the configure step; the tests' builds fail on any compiler warning.
configure_options=()
configure_and_build() {
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${configure_options[@]}" >/dev/null &&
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
# timings under the sanitizers mean nothing. The leak check stays on for the program's own code;
# what libraries leave behind at exit is suppressed by tests/lsan-suppressions.txt, library by
# library.
sanitize_dir="$build_dir-sanitize"
test_with_sanitizers() {
    echo "Building $sanitize_dir/ with clang-14, ASan, UBSan and the fuzzers"
    quietly env CC=clang-14 CXX=clang++-14 cmake -S . -B "$sanitize_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKREISBAHNEN_SANITIZE=ON -DKREISBAHNEN_FUZZ=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
        -DKREISBAHNEN_WARNINGS_AS_ERRORS=ON
    quietly cmake --build "$sanitize_dir" --parallel "$(nproc)"
    ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/tests/lsan-suppressions.txt" \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --test-dir "$sanitize_dir" --output-on-failure
}

# Builds the Windows installer and zip (tools/windows/build_windows.sh) and runs their tests
# under Wine.
windows_build_dir=${KREISBAHNEN_WINDOWS_BUILD_DIR:-build-windows}
build_and_test_windows() {
    KREISBAHNEN_WINDOWS_BUILD_DIR=$windows_build_dir tools/windows/build_windows.sh
    echo "Testing $windows_build_dir/ under Wine"
    ctest --test-dir "$windows_build_dir" --output-on-failure
}

# Builds the program for the browser (tools/web/build_web.sh) and runs its tests: under Node those
# that need no window, in headless Chromium the window's.
web_build_dir=${KREISBAHNEN_WEB_BUILD_DIR:-build-web}
build_and_test_web() {
    KREISBAHNEN_WEB_BUILD_DIR=$web_build_dir tools/web/build_web.sh
    echo "Testing $web_build_dir/ under Node and in headless Chromium"
    ctest --test-dir "$web_build_dir" --output-on-failure
}

case "$mode" in
run)
    install_build_dependencies
    mapfile -t recommended < <(recommended_packages)
    install_missing "${recommended[@]}"
    # The program alone, so that the first start is quick; "test" builds the tests and benchmarks.
    build_target=kreisbahnen configure_and_build
    exec "$build_dir/kreisbahnen"
    ;;
test)
    install_build_dependencies
    mapfile -t recommended < <(recommended_packages)
    install_missing "${recommended[@]}" "${test_packages[@]}" "${windows_packages[@]}" "${windows_test_packages[@]}" \
        "${web_packages[@]}" "${web_test_packages[@]}"
    # Qt for Windows and for the browser are the longest builds by far and need nothing of the
    # Linux trees: they start first, one after the other, at the lowest priority, so that they take
    # what the Linux tests leave of the machine. In a process group of their own, so that a
    # failing Linux test ends those builds too.
    deps_log=$(mktemp)
    setsid nice -n 19 sh -c 'tools/windows/build_dependencies.sh && tools/web/build_qt.sh' >"$deps_log" 2>&1 &
    deps_pid=$!
    trap 'kill -- "-$deps_pid" 2>/dev/null || true' EXIT
    echo "Building $build_dir/"
    configure_options=(-DKREISBAHNEN_WARNINGS_AS_ERRORS=ON)
    quietly configure_and_build
    ctest --test-dir "$build_dir" --output-on-failure
    tests/package/check_package.sh
    test_with_sanitizers
    if ! wait "$deps_pid"; then
        cat "$deps_log" >&2
        exit 1
    fi
    trap - EXIT
    cat "$deps_log"
    rm -f "$deps_log"
    build_and_test_windows
    build_and_test_web
    ;;
web)
    install_build_dependencies
    install_missing "${web_packages[@]}"
    tools/web/build_web.sh
    ;;
windows)
    install_build_dependencies
    install_missing "${windows_packages[@]}" "${windows_test_packages[@]}"
    tools/windows/build_windows.sh
    ;;
package)
    install_build_dependencies
    install_missing "${package_packages[@]}"
    exec tools/build_package.sh
    ;;
*)
    echo "usage: tools/dev.sh run|test|package|windows|web" >&2
    exit 2
    ;;
esac
