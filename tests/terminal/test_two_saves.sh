# Two real binaries in one directory, both at "Play again  (Y/N)?" with a
# qualifying game, answer N at once: the scores file keeps both new entries.
#
# Each binary runs in its own tmux server (the helpers drive the session of
# the server TL_SOCKET names and the records under TL_DIR); the second run's
# working directory is the first one's. Players AB and CD play the full 3x3
# block in the Narrow Well: three blocks side by side make three rows, and
# Space then drops blocks until the well is full.
source "$(dirname "$0")/tmux_lib.sh"
tl_init "$1"
TL_TIMEOUT=60

first_socket=$TL_SOCKET first_dir=$TL_DIR first_path=$TL_SOCKET_PATH
second_socket="$TL_SOCKET-2" second_path="$TL_SOCKET_PATH-2"
second_dir=$(mktemp -d "${TMPDIR:-/tmp}/trelk-tmux.XXXXXX")
ln -s "$first_dir/work" "$second_dir/work"
# tl_cleanup ends with exit, so the second server's is run in a subshell;
# the first's then ends the test with the worse of the two statuses.
cleanup_both() {
    local status=$? second
    # The statuses are passed on by hand: errexit would end the clean-up at
    # the first failed one.
    set +e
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

tl_write_config AB 000000000001000000000000 N M M
tl_write_config CD 000000000001000000000000 N M M

as_first
tl_start
tl_play_to_the_table ab
as_second
tl_start
tl_play_to_the_table cd

# Both answer N together.
as_first
tl_keys n
as_second
tl_keys n
for run in as_first as_second; do
    $run
    tl_wait_row 1 "Thank you for playing Trelk."
done

scores=$(tr -d '\r' <"$first_dir/work/trelk.HIS")
places=$(printf '%s\n' "$scores" | paste -d' ' - - -)
[[ $(wc -l <<<"$places") == 10 ]] || tl_fail "trelk.HIS does not hold ten places: $scores"
for name in AB CD; do
    grep -q "^$name  3 " <<<"$places" || tl_fail "$name's entry is missing: $places"
done
[[ $(find "$first_dir/work" -maxdepth 1 -name '.*' -type f | wc -l) == 0 ]] || tl_fail "a temporary file was left"

for run in as_first as_second; do
    $run
    tl_keys q
    tl_expect_status 0
    [[ ! -s $TL_DIR/stderr.txt ]] || tl_fail "something was written to standard error: $(cat "$TL_DIR/stderr.txt")"
done
echo PASS
