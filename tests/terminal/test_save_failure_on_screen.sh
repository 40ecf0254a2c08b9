# A table that cannot be saved (a write-protected trelk.HIS, which even
# root's save keeps) is told on the farewell while the player still looks,
# in its last row, which no screen of the game uses; standard error holds
# the whole line and the game ends with status 1.
source "$(dirname "$0")/tmux_lib.sh"
tl_init "$1"
TL_TIMEOUT=60

tl_write_config AB 000000000001000000000000 N M M
: >"$TL_DIR/work/trelk.HIS"
chmod 444 "$TL_DIR/work/trelk.HIS"
tl_start
tl_play_to_the_table ab
tl_keys n
tl_wait_row 1 "Thank you for playing Trelk."
tl_wait_row 25 "Scores not saved: Permission denied"
# The farewell's own text is where it always was.
tl_wait_row 16 "to play and enjoy it too...."
tl_keys q
tl_expect_status 1
tl_expect_one_error_line "trelk: the scores file trelk.HIS could not be written (Permission denied); this run's scores were not saved"
[[ ! -s $TL_DIR/work/trelk.HIS ]] || tl_fail "the write-protected file changed"
echo PASS
