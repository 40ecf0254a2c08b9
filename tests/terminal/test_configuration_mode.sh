# Configuration mode on the real terminal: a new player configures all 24
# pieces, a Fast, High, Wide game, saves the file and reaches the wide well;
# then, in fresh runs, eight pieces bring the message and the grid back, Esc
# on the grid and Esc in a question leave through the farewell without
# writing the file.
source "$(dirname "$0")/tmux_lib.sh"
tl_init "$1"
# Generous: a slow machine may take a while over a long run of keys.
TL_TIMEOUT=30

CHECK="√"                      # character 251 as the terminal shows it
SELECTED_DEFAULT=(2 3 4 5 7 8 9 10 11)

# The mark cell of piece n: row 6r - 4, column 10c - 8 for grid row r and
# grid column c.
mark_row() { echo $((6 * (($1 - 1) / 6 + 1) - 4)); }
mark_column() { echo $((10 * (($1 - 1) % 6 + 1) - 8)); }
wait_mark() { tl_wait_at "$(mark_row "$1")" "$(mark_column "$1")" "$2"; }
mark_of() { tl_text_at "$(mark_row "$1")" "$(mark_column "$1")" 1; }

# From the title to the configuration screen of new player "ab".
open_configuration() {
    tl_wait_row 12 "-Press Any Key to Begin-"
    tl_keys x
    tl_wait_row 12 "Enter your initials?"
    tl_type ab
    tl_keys Enter
    tl_wait_row 4 "Would you like to Configure the pieces, or"
    tl_keys c
    tl_wait_row 1 "Trelk - Configuration Mode"
    tl_wait_at 21 60 "dispensed and placed."
}

expect_no_configuration_file() {
    local file=$TL_DIR/work/ab.cfg
    # The existence test leaves an empty file; nothing more may be there.
    [[ ! -s $file ]] || tl_fail "ab.cfg was written: $(od -c "$file" | head -5)"
    local others
    others=$(cd "$TL_DIR/work" && ls -A | grep -v -x -e ab.cfg -e trelk.HIS || true)
    [[ -z $others ]] || tl_fail "unexpected files: $others"
}

# The farewell's first words in the colour of the place that was left: SGR
# 97 is white (colour 15), 94 light blue (colour 9), 37 light grey (colour 7).
expect_farewell_in() {
    tl_wait_row 1 "Thank you for playing Trelk."
    local colour
    colour=$(tl_colour_at 1 1)
    [[ $colour == "$1" ]] || tl_fail "the farewell's first words are in SGR $colour, expected $1"
    [[ $(tl_colour_at 1 23) == 32 ]] || tl_fail "\"Trelk.\" is not green"
    tl_keys q
    tl_expect_status 0
}

# ---- the whole configuration, to the wide well --------------------------------
tl_start
open_configuration

tl_wait_at 3 62 "Configuration Key"
tl_wait_at 4 70 "$CHECK"
tl_wait_at 5 62 "valid puzzle piece"
tl_wait_at 6 67 "<Enter>"
tl_wait_at 8 65 "<Space Bar>"
tl_wait_at 11 64 "Move selector"
tl_wait_at 6 1 "  5 pts"
tl_wait_at 24 51 " 45 pts"
# The Default set's marks; piece 1 is under the blinking selector.
for n in "${SELECTED_DEFAULT[@]}"; do wait_mark "$n" "$CHECK"; done
for n in 6 12 13 18 19 24; do [[ $(mark_of "$n") == " " ]] || tl_fail "piece $n shows a mark"; done

# Left and up at the top-left corner keep the selector on piece 1, so the
# Space that follows selects piece 1.
tl_keys Left Up Space
wait_mark 1 "$CHECK"
# Right along row 1 past its edge: the selector stops on piece 6.
tl_keys Right Right Right Right Right Right Right Space
wait_mark 6 "$CHECK"
# Down and left along row 2 (all selected already), down to 13, then right
# along row 3 selecting each piece.
tl_keys Down Space
wait_mark 12 "$CHECK"
tl_keys Left Left Left Left Left Left Down Space
wait_mark 13 "$CHECK"
for n in 14 15 16 17 18; do
    tl_keys Right Space
    wait_mark "$n" "$CHECK"
done
# Down past row 4's edge stays on piece 24; then left along row 4.
tl_keys Down Down Space
wait_mark 24 "$CHECK"
for n in 23 22 21 20 19; do
    tl_keys Left Space
    wait_mark "$n" "$CHECK"
done
for n in $(seq 1 24); do
    [[ $n == 19 ]] && continue  # under the selector
    [[ $(mark_of "$n") == "$CHECK" ]] || tl_fail "piece $n lost its mark"
done

tl_keys Enter
tl_wait_row 3 " 24 pieces selected."
tl_wait_row 5 "Game Speed"
tl_wait_row 6 "Slow, Medium, or Fast."
[[ $(tl_row 1) == "Trelk - Configuration Mode" ]] || tl_fail "row 1 changed"
# A key that answers nothing is dropped; the lower-case letters answer.
tl_keys x f
tl_wait_row 8 "Skill Level"
tl_wait_row 9 "Low, Medium, or High."
tl_keys h
tl_wait_row 11 "Well Size"
tl_keys w
tl_wait_row 12 "Saving configuration for ab."
tl_wait_row 13 "Configuration saved to AB.CFG"
tl_wait_row 20 "Press a key to continue...."
[[ $(tl_row 13) == "Configuration saved to AB.CFG" ]] || tl_fail "row 13 reads \"$(tl_row 13)\""

{ for n in $(seq 24); do printf ' 1 \r\n'; done; printf 'W\r\nF\r\nH\r\n'; } >"$TL_DIR/expected.cfg"
cmp "$TL_DIR/expected.cfg" "$TL_DIR/work/ab.cfg" || tl_fail "ab.cfg differs: $(od -c "$TL_DIR/work/ab.cfg" | head -5)"
[[ $(stat -c %s "$TL_DIR/work/ab.cfg") == 129 ]] || tl_fail "ab.cfg is not 129 bytes"
others=$(cd "$TL_DIR/work" && ls -A | grep -v -x -e ab.cfg -e trelk.HIS || true)
[[ -z $others ]] || tl_fail "a temporary file was left: $others"

tl_keys y
tl_wait_row 17 "Choose level (0-9)?"
# The wide well's left wall stands at columns 16-17, its right wall at 46-47.
for row in 1 11 22; do
    tl_wait_at "$row" 16 "██"
    [[ $(tl_text_at "$row" 18 2) == "  " ]] || tl_fail "the wide well is not empty at row $row"
    tl_wait_at "$row" 46 "██"
done
tl_keys Escape
expect_farewell_in 97
tl_stop

# ---- eight pieces, then Esc on the grid: light blue farewell, nothing saved ----
tl_start
open_configuration
tl_keys Right Space Left
wait_mark 2 " "
tl_keys Enter
tl_wait_row 2 "You have only selected 8 pieces."
tl_wait_row 3 "You must select at least 9 pieces in order"
tl_wait_row 5 "Press any key..."
[[ $(tl_colour_at 2 24) == 93 ]] || tl_fail "the 8 is not yellow"
[[ $(tl_colour_at 3 26) == 97 ]] || tl_fail "the 9 is not white"
tl_keys x
# The grid comes back with the marks as they were, the selector on piece 1.
tl_wait_at 21 60 "dispensed and placed."
wait_mark 3 "$CHECK"
[[ $(mark_of 2) == " " ]] || tl_fail "piece 2 got its mark back"
tl_wait_at 2 2 "░"
tl_keys Escape
expect_farewell_in 94
expect_no_configuration_file
tl_stop

# ---- Esc in a question: light grey farewell, nothing saved --------------------
tl_start
open_configuration
tl_keys Enter
tl_wait_row 6 "Slow, Medium, or Fast."
tl_keys s
tl_wait_row 9 "Low, Medium, or High."
tl_keys Escape
expect_farewell_in 37
expect_no_configuration_file
echo PASS
