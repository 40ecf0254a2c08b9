# Where the picture cannot be written directly, curses draws it: on a
# terminal without colours (a VT220) and under a locale that is not UTF-8.
# A game is played there from the title to the farewell, and the terminal is
# given back as it was.
source "$(dirname "$0")/tmux_lib.sh"
tl_init "$1"

# The leftmost column (1-based) of the falling piece: the first cell drawn
# inside the well's walls, on any row above the floor.
piece_column() {
    tl_capture | head -22 | python3 -c '
import sys
columns = [line.find(next(c for c in line[23:45] if c != " "), 23) + 1
           for line in sys.stdin.read().split("\n") if line[23:45].strip()]
print(min(columns) if columns else 0)'
}

for case in "vt220 C.UTF-8" "xterm-256color C" "screen POSIX"; do
    read -r term locale <<<"$case"
    TL_TERM=$term TL_BEFORE="export LANG=$locale LC_ALL=$locale" tl_start
    tl_play_new_game 0
    # The piece is drawn in the well, and two steps left move it four
    # columns.
    column=$(piece_column)
    tl_keys Left Left
    tl_wait_keys_read
    [[ $(piece_column) == $((column - 4)) ]] ||
        tl_fail "TERM=$term LC_ALL=$locale: the piece is at column $(piece_column), not $((column - 4))"
    tl_keys Escape
    tl_wait_row 1 "Thank you for playing Trelk."
    tl_keys q
    tl_expect_status 0
    tl_expect_terminal_restored
    modes_before=$(cat "$TL_DIR/modes-before.txt")
    [[ $modes_before == "$(cat "$TL_DIR/modes-after.txt")" ]] ||
        tl_fail "TERM=$term LC_ALL=$locale: the terminal modes changed"
    tl_stop
done
echo PASS
