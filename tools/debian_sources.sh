# shellcheck shell=bash
# Debian's source packages, fetched from the archive this machine's own apt configuration names,
# for builds that compile Debian's sources for another platform (Windows, the browser).
# Sourced, not run:
#   source tools/debian_sources.sh
#   debian_archive                      prints the archive's address, or says what to configure
#   fetch_debian_sources WORK PACKAGE…  unpacks the packages' sources into WORK/src
# No address is built in: a school's mirror or cache is what apt already uses, and a machine
# without one is told how to add it rather than sent elsewhere.

# The machine's release, as /etc/os-release names it (bookworm on Debian 12).
debian_codename() {
    sed -n 's/^VERSION_CODENAME=//p' /etc/os-release
}

# The address of the archive that carries this release's main component, as apt's own sources
# name it (one-line lists and deb822 .sources alike); one whose Release file says it is Debian's
# comes first. Fails with a sentence on what to configure where apt names none.
debian_archive() {
    local codename archive
    codename=$(debian_codename)
    if [ -z "$codename" ]; then
        echo "debian_sources: /etc/os-release names no VERSION_CODENAME, so the release to fetch is unknown" >&2
        return 1
    fi
    # Where apt has fetched an archive's Release file, it tells the release's codename (a source
    # may name it "stable") and whose archive it is; before any update, the suite as written.
    # shellcheck disable=SC2016 # apt's own placeholders, not the shell's
    archive=$({
        apt-get indextargets --format '$(ORIGIN)|$(CODENAME)|$(RELEASE)|$(COMPONENT)|$(REPO_URI)' \
            'Created-By: Packages' 2>/dev/null
        apt-get indextargets --no-release-info --format '||$(RELEASE)|$(COMPONENT)|$(REPO_URI)' \
            'Created-By: Packages' 2>/dev/null
    } | awk -F'|' -v codename="$codename" '
            $4 == "main" && ($2 == codename || $3 == codename) { print ($1 == "Debian" ? 0 : 1) "|" $5 }' |
        sort -t'|' -k1,1 -s | head -n 1 | cut -d'|' -f2-)
    if [ -z "$archive" ]; then
        echo "debian_sources: this machine's apt sources name no archive for $codename with its main" \
            "component; add your Debian mirror to /etc/apt/sources.list.d/ (for example a debian.sources" \
            "with 'Types: deb', 'URIs: <your mirror>', 'Suites: $codename', 'Components: main')," \
            "run 'apt-get update' and start again" >&2
        return 1
    fi
    echo "$archive"
}

# Fetches the packages' sources through a private apt configuration (its own sources list and
# state under WORK/apt), so that the machine's apt stays as it was; apt-get source checks them
# against the archive's signature with the machine's trusted keys. Logs: WORK/fetch*.log.
fetch_debian_sources() {
    local work=$1
    shift
    local archive codename
    archive=$(debian_archive) || return 1
    codename=$(debian_codename)
    mkdir -p "$work/apt/lists/partial" "$work/apt/archives/partial" "$work/src"
    printf 'deb-src %s %s main\n' "$archive" "$codename" >"$work/apt/sources.list"
    local apt_private=(-o "Dir::Etc::SourceList=$work/apt/sources.list" -o "Dir::Etc::SourceParts=-"
                       -o "Dir::State=$work/apt" -o "Dir::State::Lists=$work/apt/lists"
                       -o "Dir::Cache=$work/apt" -o "Debug::NoLocking=1")
    echo "[debian_sources] fetching the sources of $* from $archive ($codename)" >&2
    if ! apt-get "${apt_private[@]}" update >"$work/fetch.log" 2>&1; then
        tail -n 40 "$work/fetch.log" >&2
        echo "[debian_sources] apt-get update failed; the whole log: $work/fetch.log" >&2
        return 1
    fi
    if ! (cd "$work/src" && apt-get "${apt_private[@]}" source "$@") >"$work/fetch-source.log" 2>&1; then
        tail -n 40 "$work/fetch-source.log" >&2
        echo "[debian_sources] apt-get source failed; the whole log: $work/fetch-source.log" >&2
        return 1
    fi
}
