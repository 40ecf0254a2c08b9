# Every CTest name of the tree is a short identifier that names its test and
# row ("Wells/PlayScreen.DrawsWallsFloorAndAnEmptyWell/Narrow"), the same in
# every build tree: no printed value of a row (whose bytes and pointers
# differ from one build to the next), no row known only by its number, no
# name twice.
source "$(dirname "$0")/ship_lib.sh" "$@"

"${CTEST:-ctest}" --test-dir "$SHIP_BUILD" -N >"$SHIP_TMP/list" 2>&1 ||
    { cat "$SHIP_TMP/list" >&2; ship_fail "ctest -N failed"; }
sed -n 's/^ *Test *#[0-9]*: //p' "$SHIP_TMP/list" >"$SHIP_TMP/names"
count=$(wc -l <"$SHIP_TMP/names")
((count > 0)) || ship_fail "ctest -N lists no test"

word='[A-Za-z_][A-Za-z0-9_]*'
row='[A-Za-z0-9_]*[A-Za-z_][A-Za-z0-9_]*'
bad=$(grep -vxE "$word(/$word)?(\\.$word(/$row)?)?" "$SHIP_TMP/names" || true)
[[ -z $bad ]] || ship_fail "$(wc -l <<<"$bad") of $count names are not identifiers of a test and its row, e.g.: $(head -n 3 <<<"$bad")"
! grep -q 'byte object' "$SHIP_TMP/names" || ship_fail "a name holds a row's bytes"
twice=$(sort "$SHIP_TMP/names" | uniq -d)
[[ -z $twice ]] || ship_fail "names given twice: $twice"
echo "PASS ($count names)"
