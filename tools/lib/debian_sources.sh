# shellcheck shell=bash
# Shared by the cross-builds of Qt (tools/windows, tools/web): fetching Debian's own source
# packages through a private apt configuration. apt-get source checks them against Debian's
# signed archive, and the machine's own apt sources stay as they are. Sourced, not run.

# fetch_debian_sources WORK_DIR LOG_DIR PACKAGE...: unpacks the packages' sources into
# WORK_DIR/src, with apt's state in WORK_DIR/apt and its output in LOG_DIR/fetch*.log.
# Needs a function logged LOG COMMAND... from the caller, which shows a failing log's end.
fetch_debian_sources() {
    local work=$1 logs=$2
    shift 2
    mkdir -p "$work/apt/lists/partial" "$work/apt/archives/partial" "$work/src"
    # Debian's archive as the machine's own sources name it, as a source entry.
    local archive suite
    # shellcheck disable=SC2016 # apt's own placeholder, not the shell's
    archive=$(apt-get indextargets --format '$(REPO_URI)' 'Created-By: Packages' 2>/dev/null |
        grep -m1 '/debian/$' || echo 'http://deb.debian.org/debian/')
    suite=$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release)
    printf 'deb-src %s %s main\n' "$archive" "$suite" >"$work/apt/sources.list"
    local apt_private=(-o "Dir::Etc::SourceList=$work/apt/sources.list" -o "Dir::Etc::SourceParts=-"
                       -o "Dir::State=$work/apt" -o "Dir::State::Lists=$work/apt/lists"
                       -o "Dir::Cache=$work/apt" -o "Debug::NoLocking=1")
    stage "fetching the sources of $* from $archive ($suite)"
    logged "$logs/fetch.log" apt-get "${apt_private[@]}" update
    (cd "$work/src" && logged "$logs/fetch-source.log" apt-get "${apt_private[@]}" source "$@")
}

# unpacked_source WORK_DIR PACKAGE VERSION: the folder of that source, or nothing.
unpacked_source() {
    find "$1/src" -maxdepth 1 -type d -name "$2-$3*" | head -n1
}
