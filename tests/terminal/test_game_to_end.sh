# A whole game of the real binary played to its end with real keys, and the
# scores file it leaves.
#
# Player AB's configuration deals only the full 3x3 block, in the Narrow Well
# (interior columns 1 to 9, every box dealt over columns 3 to 5), at Medium
# speed and skill. At level 0 the Space drop adds nothing and every landing
# earns 5 + 20 + 10 = 35, so the game's score depends only on the row award,
# which counts the automatic drops of the piece that completes the rows:
#   block 1: left left Space           lands over columns 1 to 3       35
#   block 2: right Space               lands over columns 4 to 6       70
#   block 3: waits for exactly one automatic drop, then right x4 Space:
#            lands over columns 7 to 9 and completes three rows at once;
#            each row is worth 5 x (50 - 1 + 0) + 40 x (2 - 1.25) = 275,
#            the triple bonus 50 x 0 = 0:         70 + 3 x 275 + 35 = 930
#   blocks 4 to 10: Space as soon as each one shows, stacked over columns
#            3 to 5 from row 22 up to row 2:          930 + 7 x 35 = 1175
#   block 11 is dealt onto block 10 and lands where it was dealt, with no
#            row: the game is over at                 1175 + 35   = 1210
# Each key goes in only once the panel shows the score of the landing before
# it, so it always reaches the piece it was meant for.
source "$(dirname "$0")/tmux_lib.sh"
tl_init "$1"
TL_TIMEOUT=60

readonly cube="██" block="██████" blank="      "

tl_write_config AB 000000000001000000000000 N M M

# Polls until the rows of the list hold the texts of the list from the
# column, all in one capture of the pane: "row:text" pairs.
wait_screen() {
    local LC_ALL=C.UTF-8
    local column=$1 limit=$((SECONDS + TL_TIMEOUT)) pair text screen line matched
    shift
    while ((SECONDS <= limit)); do
        mapfile -t screen < <(tl_capture)
        matched=1
        for pair in "$@"; do
            text=${pair#*:}
            line="${screen[${pair%%:*} - 1]:-}$(printf '%*s' 80 '')"
            [[ ${line:$((column - 1)):${#text}} == "$text" ]] || { matched=0; break; }
        done
        ((matched)) && return 0
        sleep 0.05
    done
    tl_fail "the screen never showed $* from column $column"
}

tl_start
tl_play_returning_game 0

# The Narrow Well's walls, and the floor from the left wall to column 47.
for row in 1 12 22; do
    [[ $(tl_text_at "$row" 26 2) == "$cube" && $(tl_text_at "$row" 46 2) == "$cube" ]] ||
        tl_fail "no walls at columns 26 and 46 on row $row"
done
[[ $(tl_text_at 23 26 22) == "$block$block$block$cube$cube" ]] || tl_fail "the floor does not cover columns 26 to 47"

tl_keys Left Left Space
tl_wait_at 4 50 "Score: 35 "
wait_screen 28 "20:$block$blank$blank" "22:$block$blank$blank"

tl_keys Right Space
tl_wait_at 4 50 "Score: 70 "
wait_screen 28 "20:$block$block$blank" "22:$block$block$blank"

# Block 3 was dealt at once; its first automatic drop shows it on rows 3 to 5.
wait_screen 32 "2:$blank" "3:$block" "5:$block" "6:$blank"
tl_keys Right Right Right Right Space
tl_wait_at 4 50 "Score: 930 "
tl_wait_at 6 50 "Rows : 3 "
tl_wait_at 5 50 "Level: 0 "
# The three rows are gone and nothing stood above them.
wait_screen 28 "20:$blank$blank$blank" "21:$blank$blank$blank" "22:$blank$blank$blank"

for score in 930 965 1000 1035 1070; do
    tl_wait_at 4 50 "Score: $score "
    tl_keys Space
done
tl_wait_at 4 50 "Score: 1105 "
# Blocks 4 to 8 stand over columns 3 to 5 from row 8 to row 22. Block 9 is
# still seconds of automatic drops away from them, block 10 would not be.
stack=()
for row in $(seq 8 22); do stack+=("$row:    $block        "); done
wait_screen 28 "${stack[@]}"
tl_keys Space
# Block 10 rests on block 9 from its first row down, so its next automatic
# drop may land it before a Space could; then block 11 ends the game at once.
# The Space goes with a burst of Y's, more than a PC's keyboard could hold:
# those still waiting when the game ends must not answer its question.
limit=$((SECONDS + TL_TIMEOUT)) burst=0
until [[ $(tl_row 1) == *"Trelk Top 10 Scorers"* ]]; do
    if [[ $(tl_text_at 4 50 12) == "Score: 1140 " ]]; then
        tl_keys Space y y y y y y y y y y y y y y y y y y y y y y y y
        burst=1
        break
    fi
    ((SECONDS <= limit)) || tl_fail "block 10 never came"
    sleep 0.05
done

tl_wait_row 1 "Trelk Top 10 Scorers"
tl_wait_row 20 "Play again  (Y/N)?"
if ((burst)); then
    tl_wait_keys_read
    [[ $(tl_row 20) == *"Play again  (Y/N)?"* ]] || tl_fail "keys typed during play answered the question"
fi
expect_row() {
    [[ $(tl_row "$1") == "$2" ]] || tl_fail "row $1 reads \"$(tl_row "$1")\", expected \"$2\""
}
expect_row 1 "$(printf '%28s%s' '' 'Trelk Top 10 Scorers')"
expect_row 5 "$(printf '%4s%-7s%-38s%-16s%s' '' Rank Name Rows Score)"
expect_row 6 "$(printf '%4s%-7s%-37s%-16s%s' '' ' 1' AB '   3' '     1,210')"
for place in $(seq 2 10); do
    expect_row $((5 + place)) "$(printf '%4s%-7s%s' '' " $place" '<Empty>')"
done
expect_row 18 "    Congratulations on capturing the #1 position!"
expect_row 20 "    Play again  (Y/N)?"

tl_keys n
tl_wait_row 1 "Thank you for playing Trelk."
{
    printf 'AB\r\n 3 \r\n 1210 \r\n'
    for place in $(seq 2 10); do printf '<Empty>\r\n 0 \r\n 0 \r\n'; done
} >"$TL_DIR/expected.his"
cmp "$TL_DIR/expected.his" "$TL_DIR/work/trelk.HIS" ||
    tl_fail "trelk.HIS differs: $(od -c "$TL_DIR/work/trelk.HIS" | head -20)"

tl_keys q
tl_expect_status 0
tl_expect_terminal_restored
[[ ! -s $TL_DIR/stderr.txt ]] || tl_fail "something was written to standard error"
echo PASS
