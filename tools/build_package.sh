#!/usr/bin/env bash
# Builds the Debian package the Debian way (dpkg-buildpackage, debhelper's CMake support) in a
# copy of the source tree, so that the build leaves nothing in it, then checks it with lintian.
#   tools/build_package.sh [OUTPUT_DIR]
# The .deb, with its .buildinfo and .changes, goes to OUTPUT_DIR (default: build-package/).
# Needs the build dependencies in debian/control, dpkg-dev, debhelper and lintian.
set -euo pipefail

cd "$(dirname "$0")/.."
output=$(realpath -m "${1:-build-package}")
version=$(dpkg-parsechangelog --show-field Version)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source_tree=$work/kreisbahnen-$version
mkdir -p "$source_tree"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    # The files as they stand, new ones too, but nothing that git ignores (build trees).
    git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do
            [ -e "$file" ] && printf '%s\0' "$file"
        done |
        xargs -0 cp --parents --no-dereference -t "$source_tree"
else
    tar --exclude='./build*' --exclude='./obj-*' -cf - . | tar -xf - -C "$source_tree"
fi

echo "Building the package in $source_tree"
log=$work/build.log
if ! (cd "$source_tree" &&
      DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-} parallel=$(nproc)" dpkg-buildpackage -b -us -uc) >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "dpkg-buildpackage failed (the last 60 lines of its output are above)" >&2
    exit 1
fi

mkdir -p "$output"
for file in "$work"/*.deb "$work"/*.buildinfo "$work"/*.changes; do
    mv -f "$file" "$output/"
done
changes=$(ls "$output"/kreisbahnen_"$version"_*.changes)
echo "Built into $output/:"
(cd "$output" && ls -1 kreisbahnen*_"$version"_*)

# Errors fail the build; warnings and notes are shown (README, "Installing the package").
echo "lintian:"
lintian --fail-on error --display-info "$changes"
