# A sideways move of the falling piece costs the terminal only the cells that
# changed: every byte the program writes in answer to each of a run of moves
# is counted from the pane's output, and the typical move must stay within
# 65 bytes (an update that repaints rows, resets the colours after itself or
# sets both colours at every change costs far more).
source "$(dirname "$0")/tmux_lib.sh"
tl_init "$1"
tl_start

tl_play_new_game 0
output=$TL_DIR/output.bin
: >"$output"
tl_tmux pipe-pane -o -t trelk "cat >>$(printf %q "$output")"

# The size of what has been written once it has grown past the given size
# and then stopped growing.
settled_size() {
    local size last=-1 limit=$((SECONDS + TL_TIMEOUT))
    while ((SECONDS <= limit)); do
        size=$(stat -c %s "$output")
        ((size > $1 && size == last)) && { echo "$size"; return 0; }
        last=$size
        sleep 0.03
    done
    tl_fail "no answer to a move (each move so far: ${moves[*]})"
}

moves=()
size=$(settled_size -1)
for i in $(seq 1 20); do
    if ((i % 2)); then tl_keys Left; else tl_keys Right; fi
    after=$(settled_size "$size")
    moves+=($((after - size)))
    size=$after
done

# The piece falls a row about once a second meanwhile; the median leaves
# those drops out.
median=$(printf '%s\n' "${moves[@]}" | sort -n | sed -n 10p)
((median <= 65)) || tl_fail "a sideways move writes $median bytes (each move: ${moves[*]})"
echo PASS
