# A whole short run: title, initials, the new-player menu, the play screen,
# Esc during play and the farewell. The program ends with status 0, leaves the
# farewell on the terminal and gives the terminal back as it found it.
source "$(dirname "$0")/tmux_lib.sh"
tl_init "$1"
tl_start

tl_play_new_game 3
tl_keys Escape
tl_wait_row 1 "Thank you for playing Trelk."
tl_wait_row 16 "to play and enjoy it too...."

# The farewell waits for its key.
[[ ! -f $TL_DIR/status ]] || tl_fail "the program ended before the farewell key"
tl_keys q
tl_expect_status 0
[[ $(tl_capture) == *"Thank you for playing Trelk."* ]] || tl_fail "the farewell did not stay on the terminal"
[[ $(tl_capture) == *"that comes from using this program."* ]] || tl_fail "the farewell lost its lines"
# The farewell's empty rows 17 to 20 stay: what the shell writes next starts
# at row 21, where the farewell left its cursor.
[[ $(tl_tmux display-message -p -t trelk '#{cursor_y} #{cursor_x}') == "20 0" ]] ||
    tl_fail "the cursor was left at $(tl_tmux display-message -p -t trelk '#{cursor_y} #{cursor_x}'), not at row 21"
tl_expect_terminal_restored
[[ ! -s $TL_DIR/stderr.txt ]] || tl_fail "something was written to standard error"
echo PASS
