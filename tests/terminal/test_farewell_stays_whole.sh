# On a terminal without an alternate screen (a VT100, the ANSI console) the
# farewell stays on the screen after the end, whole: the shell goes on below
# its last line, so that what the shell writes next does not scroll its
# first line away. (A VT100 and the ANSI console are drawn otherwise than
# xterm without its alternate screen, which is here too.)
here=$(dirname "$0")
source "$here/tmux_lib.sh"
tl_init "$1"

# What a shell writes once the game has ended: a prompt and a line.
export TL_AFTER='printf "after-the-end\nsecond-line\n"'
row_of() { tl_capture | grep -n -F -- "$1" | head -1 | cut -d: -f1; }

# xterm's description without the strings of the alternate screen.
infocmp -x xterm-256color |
    sed -e 's/smcup=[^,]*,//' -e 's/rmcup=[^,]*,//' -e 's/^xterm-256color|[^,]*,/xterm-noalt|no alternate screen,/' \
        >"$TL_DIR/noalt.src"
tic -x -o "$TL_DIR/terminfo" "$TL_DIR/noalt.src" || tl_fail "tic could not compile the test description"

faults=()
for case in "vt100 80 25" "vt100 80 24" "ansi 80 25" "vt220 80 24" "xterm-noalt 80 24"; do
    read -r term width height <<<"$case"
    tl_stop
    TL_BEFORE="export TERMINFO=$(printf %q "$TL_DIR/terminfo")" TL_TERM=$term TL_WIDTH=$width TL_HEIGHT=$height tl_start
    tl_new_player_to_farewell
    tl_keys q
    tl_expect_status 0
    limit=$((SECONDS + TL_TIMEOUT))
    until [[ -n $(row_of second-line) ]]; do
        ((SECONDS <= limit)) || tl_fail "$term: the shell's text after the end never showed"
        sleep 0.05
    done
    top=$(row_of "Thank you for playing Trelk.") last=$(row_of "to play and enjoy it too....")
    after=$(row_of after-the-end)
    if [[ -z $top ]]; then
        faults+=("$term ${width}x$height: the farewell's first line scrolled off (its last line on row ${last:-none}, the shell's text on row $after)")
    elif [[ -z $last ]] || ((after <= last)); then
        faults+=("$term ${width}x$height: the shell's text (row $after) is not below the farewell (rows $top to ${last:-none})")
    fi
done
((${#faults[@]} == 0)) || tl_fail "$(printf '%s\n' "${faults[@]}")"
echo PASS
