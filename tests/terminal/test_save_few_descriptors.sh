# Under a low limit of file descriptors the start asks for the ones a save
# holds at once: at 7 and 8 the game ends before anything is played, with
# one line that names the limit (not the file, not the terminal); at the
# lowest limit it starts under, a game is played and saved.
source "$(dirname "$0")/tmux_lib.sh"
tl_init "$1"
TL_TIMEOUT=30

# UndefinedBehaviorSanitizer's type check opens a pipe to look at memory:
# with one descriptor free (7) it reports a fault of its own making, so a
# sanitizer build is tried at 8 only.
limits="7 8"
tl_sanitized && limits="8"
for limit in $limits; do
    TL_BEFORE="ulimit -n $limit" tl_start
    tl_expect_status 1
    tl_expect_one_error_line "too few file descriptors are free for saving"
    tl_expect_one_error_line "limit of $limit (ulimit -n)"
    [[ ! -e $TL_DIR/work/trelk.HIS ]] || tl_fail "a file was made under a limit of $limit"
    tl_expect_terminal_restored
    tl_stop
done

tl_write_config AB 000000000001000000000000 N M M
TL_BEFORE="ulimit -n 9" tl_start
tl_play_to_the_table ab
tl_keys n
tl_wait_row 1 "Thank you for playing Trelk."
tl_keys q
tl_expect_status 0
[[ ! -s $TL_DIR/stderr.txt ]] || tl_fail "something was written to standard error: $(cat "$TL_DIR/stderr.txt")"
grep -q "^AB" "$TL_DIR/work/trelk.HIS" || tl_fail "the game was not saved under a limit of 9"
echo PASS
