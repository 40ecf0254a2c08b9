# Below 80x24 the game draws nothing but one line about the size, and keeps
# going; once the terminal is large enough the whole screen comes back.
source "$(dirname "$0")/tmux_lib.sh"
tl_init "$1"

TL_WIDTH=60 TL_HEIGHT=20 tl_start
tl_wait_row 1 "Trelk needs a terminal of at least 80×24; this one is 60×20."
[[ $(tl_row 2) == "Make it larger, or press Ctrl-C to quit." ]] || tl_fail "the notice names no way out: $(tl_row 2)"

tl_resize 80 25
tl_wait_row 12 "-Press Any Key to Begin-"
tl_wait_gone "Trelk needs a terminal"
[[ $(tl_row 4) == *"█"* ]] || tl_fail "the logo is not drawn in blocks"

# Too narrow again, then exactly 80x24: rows 1 to 24 at the top left.
tl_resize 79 25
tl_wait_row 1 "this one is 79×25"
# Much narrower, the line breaks between words.
tl_resize 40 10
tl_wait_row 2 "80×24; this one is 40×10"
[[ $(tl_row 1) == "Trelk needs a terminal of at least" ]] || tl_fail "the notice broke inside a word"
tl_resize 80 24
tl_wait_row 12 "-Press Any Key to Begin-"

# Larger: the picture is centred.
tl_resize 100 31
tl_wait_row 15 "          -Press Any Key to Begin-"
tl_resize 80 25
tl_wait_row 12 "-Press Any Key to Begin-"

# The game itself went on all along: the title still takes its key.
tl_keys x
tl_wait_row 12 "Enter your initials?"

# A game holds still while the terminal is too small to show it: left alone
# at level 9 a game is over within ten seconds, but not while it cannot be
# seen; keys typed meanwhile are dropped, Esc among them.
tl_tmux kill-server
rm -rf "$TL_DIR/work" "$TL_DIR/status" && mkdir "$TL_DIR/work"
tl_start
tl_play_new_game 9
tl_resize 60 20
tl_wait_row 1 "this one is 60×20"
tl_keys Escape Space Right
sleep 12
tl_resize 80 25
tl_wait_row 4 "Score:"
[[ $(tl_capture) != *"Play again"* ]] || tl_fail "the game went on while the terminal was too small"
[[ $(tl_capture) != *"Thank you for playing"* ]] || tl_fail "a key typed while too small was taken"
# Once in view again it goes on, and ends on its own.
TL_TIMEOUT=60 tl_wait_row 20 "Play again  (Y/N)?"

# Held still means the fall's clock stops too: what was left of the wait for
# the next row when the terminal shrank is still left once it is back, so
# the row does not fall the moment the picture returns. At Slow level 0 a
# row falls every 1.19 s; the terminal shrinks right after one has fallen.
tl_tmux kill-server
rm -rf "$TL_DIR/work" "$TL_DIR/status" && mkdir "$TL_DIR/work"
tl_write_config AB 011110111110000000000000 S S M
tl_start
tl_play_returning_game 0
screen=$(tl_capture) fallen=$(tl_capture)
limit=$((SECONDS + 5))
while [[ $fallen == "$screen" ]]; do
    ((SECONDS <= limit)) || tl_fail "no row fell at Slow level 0"
    sleep 0.01
    fallen=$(tl_capture)
done
tl_resize 60 20
tl_wait_row 1 "this one is 60×20"
sleep 3
tl_resize 80 25
tl_wait_row 4 "Score:"
sleep 0.3
[[ $(tl_capture) == "$fallen" ]] || tl_fail "the piece fell as soon as the terminal was large enough again"
limit=$((SECONDS + 5))
while [[ $(tl_capture) == "$fallen" ]]; do
    ((SECONDS <= limit)) || tl_fail "the game did not go on once in view again"
    sleep 0.05
done
echo PASS
