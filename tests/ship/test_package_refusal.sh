# `cpack -G DEB` makes the package only in a tree configured as Debian
# builds it. A default tree (the libraries built into the game), and one
# that shares the libraries but installs into bin/, are refused with a
# one-line reason that names the options, and no package is left.
source "$(dirname "$0")/ship_lib.sh" "$@"

# Refusal comes before anything is built, so a configured tree is enough.
expect_refused() {
    local name=$1 why=$2 tree=$SHIP_TMP/$1 status=0
    shift 2
    "$CMAKE" -S "$SHIP_SOURCE" -B "$tree" -DTRELK_TESTS=OFF "$@" >"$SHIP_TMP/$name.configure.log" 2>&1 ||
        { cat "$SHIP_TMP/$name.configure.log" >&2; ship_fail "$name: the tree does not configure"; }
    "$CPACK" --config "$tree/CPackConfig.cmake" -G DEB -B "$SHIP_TMP/$name.out" >"$SHIP_TMP/$name.log" 2>&1 || status=$?
    [[ $status != 0 ]] || ship_fail "$name: cpack made a package"
    [[ -z $(find "$SHIP_TMP/$name.out" -name '*.deb' 2>/dev/null) ]] || ship_fail "$name: cpack left a package"
    local reason
    reason=$(grep -F -e '-DTRELK_GAMES_LAYOUT=ON -DTRELK_STATIC_LIBRARIES=OFF' "$SHIP_TMP/$name.log") ||
        { cat "$SHIP_TMP/$name.log" >&2; ship_fail "$name: the refusal does not name the options on one line"; }
    [[ $reason == *"this one $why."* ]] || ship_fail "$name: the refusal does not say that the tree $why: $reason"
}
expect_refused default "builds the terminal and C++ libraries into the game"
expect_refused shared-in-bin "installs the game into bin/" -DTRELK_STATIC_LIBRARIES=OFF
expect_refused games-built-in "builds the terminal and C++ libraries into the game" -DTRELK_GAMES_LAYOUT=ON

# The tree under test, unless it is one of Debian's.
if ! ship_true "$(ship_cache_value TRELK_GAMES_LAYOUT)" || ship_true "$(ship_cache_value TRELK_STATIC_LIBRARIES)"; then
    status=0
    "$CPACK" --config "$SHIP_BUILD/CPackConfig.cmake" -G DEB -B "$SHIP_TMP/own" >"$SHIP_TMP/own.log" 2>&1 || status=$?
    [[ $status != 0 ]] || ship_fail "cpack made a package in $SHIP_BUILD"
    grep -qF -e '-DTRELK_GAMES_LAYOUT=ON -DTRELK_STATIC_LIBRARIES=OFF' "$SHIP_TMP/own.log" ||
        { cat "$SHIP_TMP/own.log" >&2; ship_fail "cpack in $SHIP_BUILD does not name the options"; }
fi
echo PASS
