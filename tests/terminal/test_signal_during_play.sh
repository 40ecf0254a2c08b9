# SIGTERM while a game is on: the program ends at once with status 143,
# saves nothing, shows no farewell and gives the terminal back.
source "$(dirname "$0")/tmux_lib.sh"
tl_init "$1"
tl_start

tl_wait_row 12 "-Press Any Key to Begin-"
tl_keys x
tl_wait_row 12 "Enter your initials?"
tl_type ab
tl_keys Enter
tl_wait_row 5 "play with the Default set."
tl_keys d
tl_wait_row 17 "Choose level (0-9)?"
tl_keys 0
tl_wait_gone "Choose level"
tl_wait_row 4 "Score:"

kill -TERM "$(tl_pid)"
tl_expect_status 143
tl_expect_terminal_restored
[[ $(tl_capture) != *"Thank you for playing"* ]] || tl_fail "the farewell was shown"
[[ $(tl_capture) != *"Score:"* ]] || tl_fail "the play screen stayed on the terminal"
[[ ! -s $TL_DIR/work/trelk.HIS ]] || tl_fail "the scores file was written"
echo PASS
