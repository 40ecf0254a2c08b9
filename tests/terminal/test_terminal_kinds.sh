# One picture writer for every kind of terminal: without colours (a VT220,
# xterm-mono), with 8 colours that wraps at once at its last column (ansi),
# and under a locale that is not UTF-8, line drawing or none. A game is
# played there from the title to the farewell: the walls, the cube and the
# preview drawn, nothing left of the screens before, and the terminal given
# back as it was.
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

# The play screen as a new game begins: both walls on every row of the well,
# the floor, a cube in the well and the preview beside it, the score on a
# line of its own, and no text of the menus before it.
check_play_screen() {
    tl_capture | python3 -c '
import sys
rows = sys.stdin.read().split("\n")
faults = []
for r in range(0, 24):
    line = rows[r].ljust(80)
    if line[21:23].strip() == "" or line[45:47].strip() == "":
        faults.append("row %d has no wall: %r" % (r + 1, line[19:47]))
for r in (22, 23):
    if " " in rows[r].ljust(80)[21:47]:
        faults.append("row %d, the floor, is not whole: %r" % (r + 1, rows[r][21:47]))
if not any(rows[r][23:45].strip() for r in range(0, 21)):
    faults.append("no cube in the well")
if not any(rows[r][7:13].strip() for r in range(8, 11)):
    faults.append("no preview")
if rows[3].rstrip()[49:] != "Score: 0":
    faults.append("the score line is %r" % rows[3][49:])
for r, line in enumerate(rows[:25]):
    outside = line[:21] + line[47:49]
    if r not in (6, 7, 8, 9, 10) and outside.strip():
        faults.append("row %d has text left over: %r" % (r + 1, outside))
if faults: print("\n".join(faults))' >"$TL_DIR/faults.txt"
    [[ ! -s $TL_DIR/faults.txt ]] || tl_fail "TERM=$term LC_ALL=$locale: $(cat "$TL_DIR/faults.txt")"
}

for case in "vt220 C.UTF-8" "xterm-mono C" "xterm-256color C" "screen POSIX" "ansi C" "ansi C.UTF-8" \
            "rxvt-unicode-256color C" "linux C"; do
    read -r term locale <<<"$case"
    TL_TERM=$term TL_BEFORE="export LANG=$locale LC_ALL=$locale" tl_start
    tl_play_new_game 0
    check_play_screen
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
