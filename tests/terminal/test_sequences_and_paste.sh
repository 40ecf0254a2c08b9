# What terminals send besides keys is never typed: a CSI sequence of 70
# digits, an OSC string of 200 characters and a DCS string at the level
# prompt and at the initials leave the prompt as it was, and a mouse report
# past column 95 takes none of the keys after it. A paste (bracketed, as
# tmux sends it once the game asks) fills the initials and answers nothing;
# an Enter typed right after a long one is answered.
source "$(dirname "$0")/tmux_lib.sh"
tl_init "$1"

# The bytes of a string, sent to the pane as they are.
send_bytes() {
    # shellcheck disable=SC2046
    tl_tmux send-keys -t trelk -H $(printf '%s' "$1" | od -An -v -tx1)
}

seventy_digits=$(printf '1%.0s' $(seq 70))
csi=$'\e['"$seventy_digits"'~'
title=$(printf 'abc1%.0s' $(seq 50))
osc_level=$'\e]2;'"$title"$'\a'
osc_letters=$'\e]2;'"$(printf 'q%.0s' $(seq 200))"$'\e\\'
dcs=$'\eP1$r5;1m\e\\'
mouse=$'\e[M \xa0\xa0'

# At the level prompt a digit typed would start the game.
still_asks_level() {
    tl_wait_keys_read
    [[ $(tl_row 17) == *"Choose level (0-9)?"* ]] || tl_fail "$1 chose a level"
}
# At the initials every character typed would show after the prompt.
initials_untouched() {
    tl_wait_keys_read
    # (capture-pane leaves out the blanks at the end of a row)
    [[ $(tl_row 12) == *"Enter your initials?" ]] || tl_fail "$1 typed: $(tl_row 12)"
}

tl_start
tl_new_player_to_menu
tl_keys d
tl_wait_row 17 "Choose level (0-9)?"
send_bytes "$csi"
still_asks_level "a CSI of 70 digits"
send_bytes "$osc_level"
still_asks_level "an OSC of 200 characters"
send_bytes "$dcs"
still_asks_level "a DCS string"
# A bracketed paste answers no prompt; a key typed after it does.
tl_tmux set-buffer -b digits $'5\r'
tl_tmux paste-buffer -p -b digits -t trelk
still_asks_level "a pasted 5 and Enter"
# The mouse report and the key after it in one write, as a terminal sends them.
send_bytes "$mouse"3
tl_wait_gone "Choose level"
tl_wait_row 5 "Level: 3"

tl_stop
tl_start
tl_wait_row 12 "-Press Any Key to Begin-"
tl_keys x
tl_wait_row 12 "Enter your initials?"
send_bytes "$csi"
initials_untouched "a CSI of 70 digits"
send_bytes "$osc_letters"
initials_untouched "an OSC of 200 letters"
send_bytes $'\ePqqqq\e\\'
initials_untouched "a DCS string"
send_bytes "$mouse"ab
tl_wait_row 12 "Enter your initials? ab"
# A paste fills the field without its line end: the prompt is not answered.
tl_tmux set-buffer -b line $'cd\ref'
tl_tmux paste-buffer -p -b line -t trelk
tl_wait_keys_read
[[ $(tl_row 12) == *"Enter your initials? abcdef" ]] || tl_fail "the paste's line end answered: $(tl_row 12)"
# A long paste, and Enter typed right after it while it still arrives.
head -c 1048576 /dev/zero | tr '\0' z >"$TL_DIR/paste.txt"
tl_tmux load-buffer -b long "$TL_DIR/paste.txt"
tl_tmux paste-buffer -p -b long -t trelk
tl_keys Enter
tl_wait_row 2 "doesn't have a configuration file yet."
[[ $(tl_row 2) == *"ABCDEFZZZZZZZZZZZZZZ doesn't have"* ]] || tl_fail "the initials were not the field's: $(tl_row 2)"

# At the end the brackets are given back: what runs next gets a paste plain.
tl_stop
TL_AFTER="stty raw -echo; timeout --foreground 5 head -c 1 >$(printf %q "$TL_DIR/after.txt")" tl_start
tl_new_player_to_farewell
tl_keys q
limit=$((SECONDS + TL_TIMEOUT))
while [[ -n $(tl_binary_pids) ]]; do
    ((SECONDS <= limit)) || tl_fail "the program did not end"
    sleep 0.05
done
sleep 0.2
tl_tmux set-buffer -b after x
tl_tmux paste-buffer -p -b after -t trelk
tl_expect_status 0
[[ $(cat "$TL_DIR/after.txt") == x ]] || tl_fail "the paste after the end came bracketed: $(od -c "$TL_DIR/after.txt")"
echo PASS
