# A signal that ends the game ends it at once even while the save waits for
# another process's lock on the scores file: nothing is saved, the terminal
# is given back, the game ends by that signal, and one line on standard
# error says what became of the save.
source "$(dirname "$0")/tmux_lib.sh"
tl_init "$1"
TL_TIMEOUT=60
TL_WRAP=1

tl_write_config AB 000000000001000000000000 N M M
tl_start
tl_play_to_the_table ab
before=$(od -c "$TL_DIR/work/trelk.HIS")

tl_hold_lock
tl_keys n
tl_wait_row 25 "Waiting for another game to finish saving the table"
tl_keys C-c
TL_TIMEOUT=3 tl_expect_status 130
tl_expect_ended_by_signal 2
tl_expect_terminal_restored
tl_expect_one_error_line "ended while waiting for another game to finish saving the scores table; this run's scores were not saved"
[[ $(od -c "$TL_DIR/work/trelk.HIS") == "$before" ]] || tl_fail "the scores file changed"
tl_let_go
echo PASS
