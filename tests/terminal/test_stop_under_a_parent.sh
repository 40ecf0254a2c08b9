# Ctrl-Z and fg in a shell with job control, the game run by a parent in the
# same job that waits for it (`bash -c`, as launchers and scripts do). Ctrl-Z
# stops the parent at once, and the shell may take the terminal back before
# the game has given it back; after fg the game must run again, its screen
# drawn anew, never stay stopped while the shell holds the job for running,
# and drawn for the terminal's size after fg, whatever it became meanwhile.
source "$(dirname "$0")/tmux_lib.sh"
tl_init "$1"

game_state() { awk '{print $3}' "/proc/$1/stat" 2>/dev/null; }

{
    echo "cd $(printf %q "$TL_DIR/work")"
    echo "export LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color PS1='shell\$ '"
} >"$TL_DIR/rc.sh"
tl_tmux -f /dev/null new-session -d -s trelk -x 80 -y 25 \
    "env -i PATH=/usr/bin:/bin HOME=$(printf %q "$TL_DIR") bash --noprofile --rcfile $(printf %q "$TL_DIR/rc.sh") -i"
TL_PANE_PID=$(tl_tmux display-message -p -t trelk '#{pane_pid}')
tl_wait_row 1 'shell$'
tl_type "bash -c '$(printf %q "$TL_BIN") 2>/dev/null; echo ended \$?'"
tl_keys Enter
tl_wait_row 12 "-Press Any Key to Begin-"
tl_keys x
tl_wait_row 12 "Enter your initials?"
pid=$(tl_pid)

# Ctrl-Z, until the game is stopped. The shell's "Stopped" may go to the
# game's second screen and vanish with it: the game's own state tells.
stop_game() {
    tl_keys C-z
    local limit=$((SECONDS + TL_TIMEOUT))
    until [[ $(game_state "$pid") == T ]]; do
        ((SECONDS <= limit)) || tl_fail "$1: the game did not stop"
        sleep 0.05
    done
    sleep 0.2  # for the shell to take the terminal back
}
continue_game() {
    tl_tmux send-keys -t trelk -l fg
    tl_keys Enter
}

# The race is lost in about a third of the stops; six make a lost one near certain.
typed=
for round in 1 2 3 4 5 6; do
    typed+=$round
    tl_type "$round"
    tl_wait_keys_read
    stop_game "round $round"
    continue_game
    tl_wait_row 12 "Enter your initials?"
    tl_wait_keys_read
    [[ $(game_state "$pid") == S ]] || tl_fail "round $round: the game stayed stopped after fg"
    [[ $(tl_row 12) == *"Enter your initials? $typed"* ]] || tl_fail "round $round: the field was lost"
done

# Resized while stopped: the shell, not the game, had the resize signal, and
# the game reads the size again after fg. Too small, the notice; larger again,
# the picture in the middle (rows 1 to 25 drawn from row 4, column 11).
stop_resize_continue() {
    stop_game "resized to $1x$2"
    tl_resize "$1" "$2"
    sleep 0.2
    continue_game
}
initials_row=$(tl_row 12)
stop_resize_continue 60 20
tl_wait_row 1 "this one is 60×20"
stop_resize_continue 100 31
tl_wait_row 15 "Enter your initials? $typed"
[[ $(tl_row 15) == "          $initials_row" ]] || tl_fail "not centred after fg: \"$(tl_row 15)\""
tl_resize 80 25
tl_wait_row 12 "Enter your initials? $typed"

# Still the game's keyboard: the initials are taken and the menu comes.
tl_keys Enter
tl_wait_row 5 "play with the Default set."
tl_keys Escape
tl_wait_row 1 "Thank you for playing Trelk."
tl_keys q
limit=$((SECONDS + TL_TIMEOUT))
until [[ $(tl_capture) == *"ended 0"* ]]; do
    ((SECONDS <= limit)) || tl_fail "the game did not end with status 0"
    sleep 0.05
done
echo PASS
