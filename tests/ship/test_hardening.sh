# The binary carries the hardening of a Debian package build: a
# position-independent executable, full RELRO with immediate binding, a
# non-executable stack, the stack protector and, where the build is
# optimised without sanitizers, fortified libc calls.
#   bash test_hardening.sh BUILD_DIR TRELK_BINARY FORTIFIED(ON/OFF)
source "$(dirname "$0")/ship_lib.sh" "$@"
fortified=$3

headers=$(readelf -W --file-header --program-headers --dynamic "$SHIP_BIN")
symbols=$(readelf -W --dyn-syms "$SHIP_BIN")
grep -Eq 'Type: +DYN' <<<"$headers" || ship_fail "not a position-independent executable"
grep -q 'Flags:.*PIE' <<<"$headers" || ship_fail "no PIE flag"
grep -q 'GNU_RELRO' <<<"$headers" || ship_fail "no RELRO segment"
grep -Eq '\(BIND_NOW\)|Flags:.*\bNOW\b' <<<"$headers" || ship_fail "no immediate binding (BIND_NOW)"
grep -E 'GNU_STACK' <<<"$headers" | grep -q ' RW ' || ship_fail "the stack is executable"
grep -q '__stack_chk_fail' <<<"$symbols" || ship_fail "no stack protector"
if [[ $fortified == ON ]]; then
    grep -Eq '__[a-z_]+_chk@' <<<"$symbols" || ship_fail "no fortified libc call"
fi
echo PASS
