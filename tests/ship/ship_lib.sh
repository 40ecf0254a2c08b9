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
