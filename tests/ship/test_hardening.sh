# The binary carries the hardening of a Debian package build: a
# position-independent executable, full RELRO with immediate binding, a
# non-executable stack, the stack protector and, where the build is
# optimised without sanitizers, fortified libc calls.
#   bash test_hardening.sh BUILD_DIR TRELK_BINARY FORTIFIED(ON/OFF) STATIC_PIE(ON/OFF)
# The default build links the game -static-pie: no loader and no library at
# all, so the checks read its own symbol table instead of the dynamic one
# (which is empty), and look for the protector's and the fortified calls in
# the game's own functions (the C library's archive brings __stack_chk_fail
# along whether or not the game's code calls it). Its relocations are
# applied by the C library's start before main and then made read-only
# (RELRO); the linker still marks it BIND_NOW, which is checked as before.
source "$(dirname "$0")/ship_lib.sh" "$@"
fortified=$3
static_pie=${4:-OFF}

headers=$(readelf -W --file-header --program-headers --dynamic "$SHIP_BIN")
grep -Eq 'Type: +DYN' <<<"$headers" || ship_fail "not a position-independent executable"
grep -q 'Flags:.*PIE' <<<"$headers" || ship_fail "no PIE flag"
grep -q 'GNU_RELRO' <<<"$headers" || ship_fail "no RELRO segment"
grep -Eq '\(BIND_NOW\)|Flags:.*\bNOW\b' <<<"$headers" || ship_fail "no immediate binding (BIND_NOW)"
grep -E 'GNU_STACK' <<<"$headers" | grep -q ' RW ' || ship_fail "the stack is executable"
if [[ $static_pie == ON ]]; then
    ! grep -q 'INTERP' <<<"$headers" || ship_fail "a static-pie build asks for a loader"
    ! grep -q '(NEEDED)' <<<"$headers" || ship_fail "a static-pie build needs a library: $(grep NEEDED <<<"$headers")"
    [[ $(ldd "$SHIP_BIN" 2>&1) == *"statically linked"* ]] || ship_fail "ldd: $(ldd "$SHIP_BIN" 2>&1)"
    # The calls made from the game's own functions (and main).
    calls=$(objdump -d --no-show-raw-insn -C "$SHIP_BIN" |
        awk '/^[0-9a-f]+ <(trelk::|main>)/ { ours = 1; next } /^[0-9a-f]+ </ { ours = 0 } ours && /call/')
    grep -q '<__stack_chk_fail>' <<<"$calls" || ship_fail "no stack protector in the game's code"
    if [[ $fortified == ON ]]; then
        grep -Eq '<__[a-z_]+_chk>' <<<"$calls" || ship_fail "no fortified libc call in the game's code"
    fi
else
    symbols=$(readelf -W --dyn-syms "$SHIP_BIN")
    grep -q '__stack_chk_fail' <<<"$symbols" || ship_fail "no stack protector"
    if [[ $fortified == ON ]]; then
        grep -Eq '__[a-z_]+_chk@' <<<"$symbols" || ship_fail "no fortified libc call"
    fi
fi
echo PASS
