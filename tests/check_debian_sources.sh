#!/usr/bin/env bash
# The archive the source builds fetch from is the one this machine's apt configuration names, and
# none is built in: debian_archive (tools/debian_sources.sh) against apt configurations of its own
# (APT_CONFIG), and the project's files searched for an archive's host.
#   tests/check_debian_sources.sh SOURCE_DIR
set -euo pipefail

source_dir=$1
# shellcheck source=../tools/debian_sources.sh
source "$source_dir/tools/debian_sources.sh"
codename=$(debian_codename)
[ -n "$codename" ] || { echo "FAIL: /etc/os-release names no VERSION_CODENAME"; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# with_sources NAME: an apt configuration whose sources are the files written into
# $scratch/NAME/sources.list.d, with lists of its own, none fetched.
with_sources() {
    local folder=$scratch/$1
    mkdir -p "$folder/sources.list.d" "$folder/lists"
    cat >"$folder/apt.conf" <<CONF
Dir::Etc::SourceList "$folder/sources.list";
Dir::Etc::SourceParts "$folder/sources.list.d";
Dir::State::Lists "$folder/lists";
CONF
    : >"$folder/sources.list"
    echo "$folder"
}

# expect NAME ADDRESS: debian_archive under NAME's configuration prints ADDRESS, or, where ADDRESS
# is empty, fails with the sentence naming the release and what to configure.
expect() {
    local name=$1 expected=$2 printed said status=0
    printed=$(APT_CONFIG=$scratch/$name/apt.conf debian_archive 2>"$scratch/$name.err") || status=$?
    said=$(cat "$scratch/$name.err")
    if [ -n "$expected" ]; then
        if [ "$status" -ne 0 ] || [ "$printed" != "$expected" ]; then
            echo "FAIL: $name: expected '$expected', got '$printed' (status $status; said '$said')"
            failures=$((failures + 1))
        fi
    elif [ "$status" -eq 0 ] || [[ "$said" != *"name no archive for $codename"* ]] ||
        [[ "$said" != *"/etc/apt/sources.list.d/"* ]]; then
        echo "FAIL: $name: expected a refusal naming $codename, got '$printed' (status $status; said '$said')"
        failures=$((failures + 1))
    fi
}

# A school's mirror in a deb822 file, beside a third party's archive of another suite.
folder=$(with_sources deb822_mirror)
cat >"$folder/sources.list.d/school.sources" <<SOURCES
Types: deb
URIs: http://mirror.school.example/pub/linux/os/
Suites: $codename $codename-updates
Components: main contrib
SOURCES
echo "deb https://vendor.example/apt vendor-$codename main" >"$folder/sources.list.d/vendor.list"
expect deb822_mirror "http://mirror.school.example/pub/linux/os/"

# A one-line list of a local cache, its address taken as written (apt adds the final slash).
folder=$(with_sources one_line_cache)
echo "deb [arch=amd64] http://cache.school.example:3142/debian $codename main" >"$folder/sources.list"
expect one_line_cache "http://cache.school.example:3142/debian/"

# Only other suites, or the release without its main component: nothing to fetch from.
folder=$(with_sources other_suites)
echo "deb https://vendor.example/apt vendor-$codename main" >"$folder/sources.list"
echo "deb http://mirror.school.example/debian $codename contrib" >>"$folder/sources.list"
expect other_suites ""

with_sources nothing >/dev/null
expect nothing ""

# No archive's host anywhere in the project's files.
hosts='(deb|ftp[.a-z0-9]*|security|snapshot|httpredir|cdn-fastly)\.debian\.org|archive\.ubuntu\.com'
if named=$(git -C "$source_dir" grep -nIE "$hosts" -- . 2>/dev/null); then
    echo "FAIL: an archive's host is named:"
    echo "$named"
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "debian_archive: every case as expected"
exit "$failures"
