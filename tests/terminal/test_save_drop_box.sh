# Two runs saving at once into a folder that may be written but not read
# (mode 0333, a drop box), both as uid 65534 so that the mode holds them,
# each save slowed down by a preloaded shim (every write, fsync, link and
# rename a quarter of a second late) so that the two overlap: both new
# entries are kept.
source "$(dirname "$0")/tmux_lib.sh"
# The shim needs a game the dynamic loader starts.
tl_init "${TRELK_PRELOADABLE:-$1}"
TL_TIMEOUT=60
user=65534

real=$TL_BIN
shim=$TL_DIR/slow_save_shim.so
cc -O2 -shared -fPIC "$TL_LIB_DIR/../reliability/slow_save_shim.c" -o "$shim" -ldl
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
export TRELK_SHIM_DELAY_US=250000
mkdir "$TL_DIR/as-user"
printf '#!/bin/sh\nexec setpriv --reuid=%s --regid=%s --clear-groups %q "$@"\n' "$user" "$user" "$real" \
    >"$TL_DIR/as-user/trelk"
chmod 755 "$TL_DIR/as-user/trelk" "$TL_DIR"
chmod 777 "$TL_DIR/reports"
TL_BIN=$TL_DIR/as-user/trelk

first_socket=$TL_SOCKET first_dir=$TL_DIR first_path=$TL_SOCKET_PATH
second_socket="$TL_SOCKET-2" second_path="$TL_SOCKET_PATH-2"
second_dir=$(mktemp -d "${TMPDIR:-/tmp}/trelk-tmux.XXXXXX")
mkdir "$second_dir/reports"
chmod 755 "$second_dir"
chmod 777 "$second_dir/reports"
ln -s "$first_dir/work" "$second_dir/work"
cleanup_both() {
    local status=$? second
    # The statuses are passed on by hand: errexit would end the clean-up at
    # the first failed one.
    set +e
    chmod 755 "$first_dir/work"
    (
        TL_SOCKET=$second_socket TL_DIR=$second_dir TL_SOCKET_PATH=$second_path
        (exit "$status")
        tl_cleanup
    )
    second=$?
    TL_SOCKET=$first_socket TL_DIR=$first_dir TL_SOCKET_PATH=$first_path
    (exit $((status != 0 ? status : second)))
    tl_cleanup
}
trap cleanup_both EXIT
as_first() { TL_SOCKET=$first_socket TL_DIR=$first_dir TL_SOCKET_PATH=$first_path; }
as_second() { TL_SOCKET=$second_socket TL_DIR=$second_dir TL_SOCKET_PATH=$second_path; }

# The names as typed: a folder that cannot be listed has no other spelling.
tl_write_config ab 000000000001000000000000 N M M
tl_write_config cd 000000000001000000000000 N M M
chmod 333 "$first_dir/work"

as_first
TL_BEFORE="export LD_PRELOAD=$(printf %q "$shim")" tl_start
tl_play_to_the_table ab
as_second
TL_BEFORE="export LD_PRELOAD=$(printf %q "$shim")" tl_start
tl_play_to_the_table cd

as_first
tl_keys n
as_second
tl_keys n
for run in as_first as_second; do
    $run
    TL_TIMEOUT=30 tl_wait_row 1 "Thank you for playing Trelk."
done

places=$(tr -d '\r' <"$first_dir/work/trelk.HIS" | paste -d' ' - - -)
[[ $(wc -l <<<"$places") == 10 ]] || tl_fail "trelk.HIS does not hold ten places: $places"
for name in AB CD; do
    grep -q "^$name  3 " <<<"$places" || tl_fail "$name's entry is missing: $places"
done
for run in as_first as_second; do
    $run
    tl_keys q
    tl_expect_status 0
    [[ ! -s $TL_DIR/stderr.txt ]] || tl_fail "something was written to standard error: $(cat "$TL_DIR/stderr.txt")"
done
echo PASS
