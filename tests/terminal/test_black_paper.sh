# Every cell of the game's screen is black, the margins around the picture
# on a larger terminal and after a resize too, whether the terminal's clear
# fills with the background colour set (xterm) or with its own background
# (tmux, screen): everything the program writes from its start is read by a
# model of a terminal that clears as its description says, whose text must
# match the pane's. Moves in play must stay small on each of them.
source "$(dirname "$0")/tmux_lib.sh"
tl_init "$1"
output=$TL_DIR/output.bin
model=$TL_DIR/model.txt

# Starts the binary only once the pane's output is being recorded.
start_recorded() {
    TL_BEFORE='until [[ -e go ]]; do sleep 0.02; done' tl_start
    : >"$output"
    tl_tmux pipe-pane -o -t trelk "cat >>$(printf %q "$output")"
    touch "$TL_DIR/work/go"
}

# The size of what has been written once it stopped growing.
settled_size() {
    local size last=-1 limit=$((SECONDS + TL_TIMEOUT))
    while ((SECONDS <= limit)); do
        size=$(stat -c %s "$output")
        ((size > 0 && size == last)) && { echo "$size"; return 0; }
        last=$size
        sleep 0.05
    done
    tl_fail "the output never settled"
}

# The size of what has been written once it grew past `before` and then
# stayed the same for 30 ms: the whole answer to a key.
answer_size() {
    local before=$1 size last=-1 limit=$((SECONDS + TL_TIMEOUT))
    while (($(stat -c %s "$output") == before)); do
        ((SECONDS <= limit)) || tl_fail "a move was never answered"
        sleep 0.005
    done
    while size=$(stat -c %s "$output"); ((size != last)); do
        last=$size
        sleep 0.03
    done
    echo "$size"
}

# The model's screen against the pane's, and every cell black. A drop of the
# piece between reading the output and the pane is a reason to look again.
expect_black() {
    local term=$1 width=$2 height=$3 where=$4 bce=0 status try
    infocmp -1 "$term" | grep -qE '^\s+bce,' && bce=1
    for try in 1 2 3 4 5; do
        settled_size >/dev/null
        status=0
        python3 "$TL_LIB_DIR/paper_model.py" "$output" "$width" "$height" "$bce" >"$model" || status=$?
        ((status == 0 || status == 3)) || tl_fail "TERM=$term, $where: the model could not read the output"
        if diff <(head -n "$height" "$model") <(tl_capture | sed 's/ *$//') >/dev/null; then
            ((status == 0)) || tl_fail "TERM=$term, $where: $(tail -1 "$model")"
            return 0
        fi
    done
    tl_fail "TERM=$term, $where: the model's screen is not the pane's: $(head -n "$height" "$model")"
}

for term in tmux-256color screen xterm-256color; do
    # A larger terminal: the picture centred, black margins around it.
    TL_WIDTH=90 TL_HEIGHT=28 TL_TERM=$term start_recorded
    tl_wait_row 13 "-Press Any Key to Begin-"
    expect_black "$term" 90 28 "the title on 90x28"
    # Grown, it is all drawn again: the model takes the larger size from the
    # start, which what came before the resize fits in.
    tl_resize 100 30
    tl_wait_row 14 "-Press Any Key to Begin-"
    expect_black "$term" 100 30 "the title grown to 100x30"
    tl_stop

    TL_TERM=$term start_recorded
    tl_play_new_game 0
    expect_black "$term" 80 25 "in play"

    # The piece's sideways moves cost only the cells that changed. Each is
    # timed as tightly as the output allows, from the key to its answer, so
    # that the piece's own fall (a step down a second at this level) seldom
    # lands in the same count; the median leaves out the few that do.
    moves=()
    size=$(settled_size)
    for i in $(seq 1 8); do
        if ((i % 2)); then tl_keys Left; else tl_keys Right; fi
        after=$(answer_size "$size")
        moves+=($((after - size)))
        size=$after
    done
    median=$(printf '%s\n' "${moves[@]}" | sort -n | sed -n 4p)
    ((median <= 65)) || tl_fail "TERM=$term: a sideways move writes $median bytes (each move: ${moves[*]})"
    expect_black "$term" 80 25 "after the moves"
    tl_stop
done
echo PASS
