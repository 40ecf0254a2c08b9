# Where the save lock cannot be had at all (every flock and fcntl lock
# refused with ENOLCK by a preloaded shim, as on a file system without
# locks), the table is still saved, whole and merged, and the farewell's
# last row and standard error say that it was saved without the lock.
source "$(dirname "$0")/tmux_lib.sh"
# The shim needs a game the dynamic loader starts.
tl_init "${TRELK_PRELOADABLE:-$1}"
TL_TIMEOUT=60
shim=$TL_DIR/no_lock_shim.so
cc -O2 -shared -fPIC "$TL_LIB_DIR/../reliability/no_lock_shim.c" -o "$shim" -ldl
# A sanitizer's runtime must come first among the preloaded libraries; it
# is told not to mind the shim.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

tl_write_config AB 000000000001000000000000 N M M
theirs=$(printf 'XY\r\n 7 \r\n 9000 \r\n'; for i in $(seq 2 10); do printf '<Empty>\r\n 0 \r\n 0 \r\n'; done)
printf '%s' "$theirs" >"$TL_DIR/work/trelk.HIS"
TL_BEFORE="export LD_PRELOAD=$(printf %q "$shim")" tl_start
tl_play_to_the_table ab
# Another run's save meanwhile: this run's save merges with the file as it stands.
printf '%s' "${theirs/XY/XZ}" >"$TL_DIR/work/new" && mv "$TL_DIR/work/new" "$TL_DIR/work/trelk.HIS"
tl_keys n
tl_wait_row 1 "Thank you for playing Trelk."
tl_wait_row 25 "Saved without the table's lock: No locks available"
tl_keys q
tl_expect_status 0
tl_expect_one_error_line "the scores table was saved without its lock (No locks available)"
places=$(tr -d '\r' <"$TL_DIR/work/trelk.HIS" | paste -d' ' - - -)
grep -q "^XZ  7   9000 $" <<<"$places" || tl_fail "the other run's entry was lost: $places"
grep -q "^AB  3 " <<<"$places" || tl_fail "this run's entry is missing: $places"
[[ $(wc -l <<<"$places") == 10 ]] || tl_fail "the table is not whole: $places"
echo PASS
