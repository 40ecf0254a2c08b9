# A signal that ends the game ends it at once even while the save waits for
# another process's lock on the directory: nothing is saved, the terminal
# is given back, and the game ends by that signal. (Only a lock that another
# run of the game holds for a moment is expected there; one held for good
# must not make the game deaf to Ctrl-C.)
source "$(dirname "$0")/tmux_lib.sh"
tl_init "$1"
TL_TIMEOUT=60
TL_WRAP=1

tl_write_config AB 000000000001000000000000 N M M
tl_start
tl_play_to_the_table ab
before=$(od -c "$TL_DIR/work/trelk.HIS")

# This script holds the lock (on a descriptor of its own, which the game,
# started before, does not share) until it ends.
exec {lock}<"$TL_DIR/work"
flock "$lock"
tl_keys n
sleep 0.5
[[ $(tl_row 20) == *"Play again  (Y/N)?"* ]] || tl_fail "the save did not wait for the lock"
tl_keys C-c
TL_TIMEOUT=3 tl_expect_status 130
tl_expect_ended_by_signal 2
tl_expect_terminal_restored
[[ $(od -c "$TL_DIR/work/trelk.HIS") == "$before" ]] || tl_fail "the scores file changed"
echo PASS
