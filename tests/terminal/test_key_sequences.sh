# Keys as terminals really send them: bursts of arrows, cursor keys with
# Shift, Ctrl or Alt held that the terminal's description does not list, and
# Alt held with a key (an Esc with the key hard on its heels). None of them
# may be taken for an Esc (which ends the game), and a lone Esc must stay one
# key.
source "$(dirname "$0")/tmux_lib.sh"
tl_init "$1"

restart() {
    tl_tmux kill-server 2>/dev/null || true
    rm -f "$TL_DIR/status" "$TL_DIR/stderr.txt"
    rm -rf "$TL_DIR/work" && mkdir "$TL_DIR/work"
    tl_start
}

still_playing() {
    tl_wait_keys_read
    [[ ! -f $TL_DIR/status ]] || tl_fail "$1: the program ended"
    [[ $(tl_capture) != *"Thank you for playing"* ]] || tl_fail "$1: the keys were read as Esc"
    tl_wait_row 4 "Score:"
}

# Three hundred arrows at a time, several times over, at the slowest level.
restart
tl_play_new_game 0
burst=()
for _ in $(seq 100); do burst+=(Right Left Up); done
for _ in 1 2 3 4; do tl_keys "${burst[@]}"; done
still_playing "an arrow burst"

# Where the description lists no modified cursor keys, their sequences arrive
# byte by byte; with an xterm-style description the same keys are known.
for term in screen linux xterm-256color; do
    TL_TERM=$term restart
    tl_play_new_game 0
    tl_keys C-Right S-Up M-Left C-Left S-Down F5 F12 C-Up End Home Delete
    still_playing "modified keys with TERM=$term"
    tl_keys Escape
    tl_wait_row 1 "Thank you for playing Trelk."
    tl_keys q
    tl_expect_status 0
done

# On a slow link an arrow's bytes may come apart; ESCDELAY gives its rest
# longer to come, as curses programs do, and a lone Esc then still counts.
TL_BEFORE='export ESCDELAY=1000' restart
tl_play_new_game 0
tl_keys Escape
sleep 0.2
tl_type '[C'
still_playing "an arrow split across 0.2 s with ESCDELAY=1000"
tl_keys Escape
tl_wait_row 1 "Thank you for playing Trelk."
tl_keys q
tl_expect_status 0

# A lone Esc leaves the game at once; the farewell's key then ends it, and
# the farewell stays on the terminal.
restart
tl_play_new_game 0
tl_keys Escape
tl_wait_row 1 "Thank you for playing Trelk."
tl_keys q
tl_expect_status 0
tl_expect_terminal_restored

# The same at the new-player menu, where Esc also leads to the farewell.
restart
tl_new_player_to_farewell
tl_keys Space
tl_expect_status 0
[[ $(tl_row 1) == *"Thank you for playing Trelk."* ]] || tl_fail "the menu's Esc was lost"
[[ ! -s $TL_DIR/stderr.txt ]] || tl_fail "something was written to standard error"
echo PASS
