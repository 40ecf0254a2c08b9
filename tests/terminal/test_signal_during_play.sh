# SIGTERM while a game is on: the program ends at once with status 143,
# saves nothing, shows no farewell and gives the terminal back.
source "$(dirname "$0")/tmux_lib.sh"
tl_init "$1"
tl_start

tl_play_new_game 0
tl_wait_row 4 "Score:"

kill -TERM "$(tl_pid)"
tl_expect_status 143
tl_expect_terminal_restored
[[ $(tl_capture) != *"Thank you for playing"* ]] || tl_fail "the farewell was shown"
[[ $(tl_capture) != *"Score:"* ]] || tl_fail "the play screen stayed on the terminal"
[[ ! -s $TL_DIR/work/trelk.HIS ]] || tl_fail "the scores file was written"
echo PASS
