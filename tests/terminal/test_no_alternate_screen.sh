# On a terminal without an alternate screen (the Linux console is one) the
# picture is drawn on the normal screen and stays there after the end. The
# shell must then go on at the start of a line: below the farewell after a
# regular end, on the last line after an interruption or a stop, never after
# the last cell the picture happened to draw.
source "$(dirname "$0")/tmux_lib.sh"
tl_init "$1"

# xterm's description without the strings that enter and leave the
# alternate screen.
infocmp -x xterm-256color |
    sed -e 's/smcup=[^,]*,//' -e 's/rmcup=[^,]*,//' -e 's/^xterm-256color|[^,]*,/xterm-noalt|no alternate screen,/' \
        >"$TL_DIR/noalt.src"
tic -x -o "$TL_DIR/terminfo" "$TL_DIR/noalt.src" || tl_fail "tic could not compile the test description"
export TL_TERM=xterm-noalt
export TL_BEFORE="export TERMINFO=$(printf %q "$TL_DIR/terminfo")"

cursor() { tl_tmux display-message -p -t trelk '#{cursor_y} #{cursor_x}'; }
row_of() { tl_capture | grep -n -F -- "$1" | head -1 | cut -d: -f1; }
# The picture is centred on a larger terminal: its texts are waited for on
# any row.
wait_text() {
    local limit=$((SECONDS + TL_TIMEOUT))
    while ((SECONDS <= limit)); do
        [[ $(tl_capture) == *"$1"* ]] && return 0
        sleep 0.05
    done
    tl_fail "the terminal never showed \"$1\""
}
play_and_quit() {
    wait_text "-Press Any Key to Begin-"
    tl_keys x
    wait_text "Enter your initials?"
    tl_type ab
    tl_keys Enter
    wait_text "play with the Default set."
    tl_keys d
    wait_text "Choose level (0-9)?"
    tl_keys 2
    tl_wait_gone "Choose level"
    tl_keys Escape
    wait_text "to play and enjoy it too...."
    tl_keys q
}

# The regular end, on terminals of the picture's size and larger: the text
# stays, and the cursor is at the start of the line the farewell's last line
# end left it on, 20 rows below its first line.
for size in "80 25" "100 30"; do
    read -r width height <<<"$size"
    tl_stop
    TL_WIDTH=$width TL_HEIGHT=$height tl_start
    play_and_quit
    tl_expect_status 0
    top=$(row_of "Thank you for playing Trelk.")
    [[ -n $top ]] || tl_fail "$size: the farewell did not stay on the terminal"
    [[ $(tl_capture) == *"to play and enjoy it too...."* ]] || tl_fail "$size: the farewell lost its lines"
    [[ $(cursor) == "$((top - 1 + 20)) 0" ]] ||
        tl_fail "$size: the cursor was left at $(cursor), not at the start of the line below the farewell"
    tl_expect_terminal_as_before
done

# Ended by Ctrl-C in play: the well stays, the cursor is on the last line.
tl_stop
tl_start
tl_play_new_game 2
tl_keys C-c
tl_wait_exit >/dev/null
[[ $(tl_capture) == *"Score:"* ]] || tl_fail "the play screen did not stay after Ctrl-C"
[[ $(cursor) == "24 0" ]] || tl_fail "after Ctrl-C the cursor was left at $(cursor), not at the start of the last line"
tl_expect_terminal_as_before
echo PASS
