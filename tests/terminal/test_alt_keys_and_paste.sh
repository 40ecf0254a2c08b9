# Alt held with a letter (sent as Esc and the letter at once) is a key with no
# action at every screen, never an Esc; Ctrl-S does not freeze the game; a
# 1 MB paste at the initials prompt is cut as it comes, costs no memory to
# speak of, and leaves the prompt usable.
source "$(dirname "$0")/tmux_lib.sh"
tl_init "$1"

not_ended() {
    tl_wait_keys_read
    [[ ! -f $TL_DIR/status ]] || tl_fail "$1: the program ended"
    [[ $(tl_capture) != *"Thank you for playing"* ]] || tl_fail "$1: taken for an Esc"
}

# Polls until the picture is different from the one given: the game goes on.
wait_for_change() {
    local before=$1 limit=$((SECONDS + TL_TIMEOUT))
    while ((SECONDS <= limit)); do
        [[ $(tl_capture) != "$before" ]] && return 0
        sleep 0.05
    done
    tl_fail "$2: the picture stood still"
}

# At the new-player menu Alt+D is not D.
tl_start
tl_new_player_to_menu
tl_keys M-d M-x
not_ended "Alt at the menu"
tl_wait_row 5 "play with the Default set."
tl_keys d
# At the level prompt Alt+5 chooses nothing.
tl_wait_row 17 "Choose level (0-9)?"
tl_keys M-5 M-q
not_ended "Alt at the level prompt"
tl_wait_row 17 "Choose level (0-9)?"
tl_keys 0
tl_wait_gone "Choose level"
tl_wait_row 5 "Level: 0"

# In play: Alt+letters and Ctrl-S, Ctrl-Q; the piece keeps falling.
tl_keys M-x M-q M-p Escape
tl_wait_row 1 "Thank you for playing Trelk."
tl_stop
tl_start
tl_play_new_game 0
tl_keys M-x M-q M-p M-1
not_ended "Alt in play"
tl_keys C-s
not_ended "Ctrl-S in play"
wait_for_change "$(tl_capture)" "after Ctrl-S"
tl_keys C-q
not_ended "Ctrl-Q in play"
tl_keys Escape
tl_wait_row 1 "Thank you for playing Trelk."
tl_keys q
tl_expect_status 0
tl_expect_terminal_as_before

# A megabyte pasted at the initials prompt.
tl_stop
tl_start
tl_wait_row 12 "-Press Any Key to Begin-"
tl_keys x
tl_wait_row 12 "Enter your initials?"
pid=$(tl_pid)
peak() { awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status"; }
before=$(peak)
# A sanitizer's build reads it key by key many times slower: a sixty-fourth
# of it there, with time to spare.
size=1048576
wait=$TL_TIMEOUT
if tl_sanitized; then size=16384 wait=60; fi
head -c "$size" /dev/zero | tr '\0' z >"$TL_DIR/paste.txt"
tl_tmux load-buffer -b paste "$TL_DIR/paste.txt"
tl_tmux paste-buffer -b paste -t trelk
TL_TIMEOUT=$wait tl_wait_keys_read
after=$(peak)
((after - before <= 1024)) || tl_fail "the paste raised the peak memory from $before kB to $after kB"
tl_wait_row 12 "Enter your initials? zzzzzzzzzzzzzzzzzzzz"
# The prompt still answers: the field is taken back and typed again.
for _ in $(seq 20); do tl_keys BSpace; done
tl_wait_keys_read
tl_type ab
tl_keys Enter
tl_wait_row 2 "AB doesn't have a configuration file yet."
echo PASS
