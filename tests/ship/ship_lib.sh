# Shared by the tests/ship/test_*.sh scripts, which CTest runs as
#   bash test_x.sh BUILD_DIR TRELK_BINARY
# with CMAKE and CPACK in the environment. Each script works in a fresh
# temporary directory that it removes on exit.

set -euo pipefail

SHIP_BUILD=$(readlink -f "$1")
SHIP_BIN=$(readlink -f "$2")
SHIP_TMP=$(mktemp -d "${TMPDIR:-/tmp}/trelk-ship.XXXXXX")
trap 'rm -rf "$SHIP_TMP"' EXIT

ship_fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A value of the build tree's cache: ship_cache_value TRELK_GAMES_LAYOUT.
ship_cache_value() {
    sed -n "s/^$1:[A-Z]*=//p" "$SHIP_BUILD/CMakeCache.txt"
}
SHIP_SOURCE=$(ship_cache_value Trelk_SOURCE_DIR)

# Whether a cache value is one of CMake's words for true.
ship_true() {
    case ${1^^} in ON | TRUE | YES | Y | 1) return 0 ;; *) return 1 ;; esac
}

# Renders a manual page (plain or gzipped) with every groff warning on and
# fails on any of them.
ship_expect_man_page_renders() {
    local page=$1 warnings
    if [[ $page == *.gz ]]; then
        warnings=$(zcat "$page" | groff -man -ww -Tutf8 -z 2>&1)
    else
        warnings=$(groff -man -ww -Tutf8 -z "$page" 2>&1)
    fi
    [[ -z $warnings ]] || ship_fail "$page renders with warnings: $warnings"
}
