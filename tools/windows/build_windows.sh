#!/usr/bin/env bash
# Builds Kreisbahnen for 64-bit Windows (Release) on Debian and packs it twice, into
# build-windows/ (or $KREISBAHNEN_WINDOWS_BUILD_DIR):
#   Kreisbahnen-<version>-Setup.exe    the installer (NSIS)
#   Kreisbahnen-<version>-Windows.zip  the portable folder
# Both carry the program with exactly the DLLs and plugins it needs. Qt and Zstandard for
# Windows come from build_dependencies.sh's cache. The build's tests run under Wine:
#   ctest --test-dir build-windows
set -euo pipefail

cd "$(dirname "$0")/../.."
source_dir=$PWD
build_dir=${KREISBAHNEN_WINDOWS_BUILD_DIR:-build-windows}
jobs=${KREISBAHNEN_WINDOWS_JOBS:-$(nproc)}
target=x86_64-w64-mingw32

stage() { echo "[windows] $*" >&2; }

prefix=$(tools/windows/build_dependencies.sh | tail -n 1)

stage "building Kreisbahnen for Windows in $build_dir/"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! {
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
        -DQT_CHAINLOAD_TOOLCHAIN_FILE="$source_dir/tools/windows/mingw-w64-x86_64.cmake" \
        -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$source_dir/tests/windows/run_under_wine.sh" \
        -DKREISBAHNEN_WARNINGS_AS_ERRORS=ON &&
        cmake --build "$build_dir" --parallel "$jobs"
} >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    exit 1
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")

stage "collecting the program's folder"
folder=$build_dir/Kreisbahnen
rm -rf "$folder"
cmake --install "$build_dir" --prefix "$folder" >/dev/null
mingw_dll() { "$target-g++-posix" -print-file-name="$1"; }
cp "$prefix"/bin/{Qt6Core,Qt6Gui,Qt6Widgets}.dll "$prefix/bin/libzstd.dll" "$folder/"
cp "$(mingw_dll libstdc++-6.dll)" "$(mingw_dll libgcc_s_seh-1.dll)" "$(mingw_dll libwinpthread-1.dll)" "$folder/"
mkdir -p "$folder"/plugins/{platforms,styles,imageformats} "$folder/translations"
cp "$prefix/plugins/platforms/qwindows.dll" "$folder/plugins/platforms/"
cp "$prefix/plugins/styles/qwindowsvistastyle.dll" "$folder/plugins/styles/"
cp "$prefix/plugins/imageformats/qico.dll" "$folder/plugins/imageformats/"
# Qt's own texts (buttons, context menus) in German, from Debian's qt6-translations-l10n.
cp /usr/share/qt6/translations/qtbase_de.qm "$folder/translations/"
# Qt finds its plugins and translations beside the program, wherever the folder is.
printf '[Paths]\r\nPrefix=.\r\n' >"$folder/qt.conf"
find "$folder" \( -name '*.exe' -o -name '*.dll' \) -exec "$target-strip" --strip-unneeded {} +

stage "packing $build_dir/Kreisbahnen-$version-Windows.zip"
zip_file=$build_dir/Kreisbahnen-$version-Windows.zip
rm -f "$zip_file"
(cd "$build_dir" && zip -q -r -9 -X "Kreisbahnen-$version-Windows.zip" Kreisbahnen)

stage "making $build_dir/Kreisbahnen-$version-Setup.exe"
# Each file by name, for the installer and, in reverse, for the uninstaller.
# shellcheck disable=SC2016 # the installer's variable, not the shell's
instdir='$INSTDIR'
files=$build_dir/installer-files.nsh
unfiles=$build_dir/installer-unfiles.nsh
: >"$files"
: >"$unfiles"
while IFS= read -r dir; do
    windows_dir=${dir//\//\\}
    printf 'SetOutPath "%s%s"\n' "$instdir" "${windows_dir:+\\$windows_dir}" >>"$files"
    while IFS= read -r file; do
        printf 'File "%s"\n' "$(realpath "$folder/$dir/$file")" >>"$files"
        printf 'Delete "%s%s\\%s"\n' "$instdir" "${windows_dir:+\\$windows_dir}" "$file" >>"$unfiles"
    done < <(find "$folder/$dir" -maxdepth 1 -type f -printf '%f\n' | sort)
done < <(cd "$folder" && find . -type d -printf '%P\n' | sort)
# The folders deepest first, each only if empty.
(cd "$folder" && find . -mindepth 1 -type d -printf '%P\n' | sort -r) | while IFS= read -r dir; do
    printf 'RMDir "%s\\%s"\n' "$instdir" "${dir//\//\\}" >>"$unfiles"
done
size_kb=$(du -sk "$folder" | cut -f1)
makensis -V2 -DVERSION="$version" -DOUTFILE="$(realpath "$build_dir")/Kreisbahnen-$version-Setup.exe" \
    -DFILES="$(realpath "$files")" -DUNFILES="$(realpath "$unfiles")" -DSIZE_KB="$size_kb" \
    -DICON="$source_dir/resources/windows/kreisbahnen.ico" tools/windows/Kreisbahnen.nsi >"$log" 2>&1 ||
    { cat "$log" >&2; exit 1; }
stage "done: $(du -h "$build_dir/Kreisbahnen-$version-Setup.exe" "$zip_file" | tr '\t\n' ' ')"
