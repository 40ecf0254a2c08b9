# A terminal's description is input from outside, like any file: a string
# that does not have the form the game needs is refused in one line, or left
# unused, never followed into a crash or a garbled screen; and a give-back
# however long still goes out whole when the game crashes. The descriptions
# are xterm's with one thing changed, compiled here.
here=$(dirname "$0")
source "$here/tmux_lib.sh"
tl_init "$1"

export TL_WRAP=1
export TL_BEFORE="export TERMINFO=$(printf %q "$TL_DIR/terminfo")"
sanitized=false
if tl_sanitized; then sanitized=true; fi

# describe NAME CAP=VALUE... (a string replaced) or CAP+=VALUE (added to).
describe() {
    local name=$1
    shift
    infocmp -1 -x xterm-256color | python3 -c '
import sys
name, edits = sys.argv[1], sys.argv[2:]
for line in sys.stdin.read().splitlines():
    if line.startswith("xterm-256color|"):
        line = name + "|a test description,"
    for edit in edits:
        adds = "+=" in edit
        cap, value = edit.split("+=" if adds else "=", 1)
        if line.strip().startswith(cap + "="):
            line = "\t%s=%s," % (cap, line.strip()[len(cap) + 1:-1] + value if adds else value)
    print(line)
' "$name" "$@" >"$TL_DIR/$name.src"
    tic -x -o "$TL_DIR/terminfo" "$TL_DIR/$name.src" 2>"$TL_DIR/tic.txt" ||
        tl_fail "tic could not compile $name: $(cat "$TL_DIR/tic.txt")"
}
describe xterm-cup-string 'cup=\E[%i%p1%s;%p2%dH'
describe xterm-cup-empty 'cup='
describe xterm-setaf-string 'setaf=\E[38;5;%p1%sm'
pad=$(printf '\\E[m%.0s' {1..64})
describe xterm-long-give-back "sgr0+=$pad" "cnorm+=$pad" "rmcup+=$pad"
give_back=0
for cap in sgr0 cnorm rmkx rmcup; do
    ((give_back += $(TERMINFO=$TL_DIR/terminfo tput -T xterm-long-give-back "$cap" | wc -c)))
done
((give_back >= 600)) || tl_fail "the long give-back is only $give_back bytes"

faults=()
# The pane's text on one line, cut short.
pane_text() {
    local LC_ALL=C.UTF-8 text
    text=$(tl_capture | tr -s ' \n' ' ')
    printf '%s' "${text:0:100}"
}
# Whether the program ended within the time, without failing the test.
ends_within() {
    local limit=$((SECONDS + $1))
    while ((SECONDS <= limit)); do
        [[ -f $TL_DIR/status ]] && return 0
        sleep 0.05
    done
    return 1
}
# The faults of how the terminal was left, added to faults[].
check_terminal() {
    if $sanitized; then take_sanitizer_reports "$1"; fi
    [[ $(cat "$TL_DIR/modes-before.txt") == "$(cat "$TL_DIR/modes-after.txt")" ]] ||
        faults+=("$1: the terminal's modes were left changed ($(tr ' ' '\n' <"$TL_DIR/stty.txt" | grep -xE -- '-(icanon|echo|icrnl)' | tr '\n' ' '))")
    [[ $(tl_tmux display-message -p -t trelk '#{alternate_on}') == 0 ]] || faults+=("$1: the second screen was left on")
    [[ $(tl_cursor_visible) == 1 ]] || faults+=("$1: the cursor was left hidden")
}
# A sanitizer's report of a crash the fault caused counts as one of its
# faults (the summary line), not as the end of the test.
take_sanitizer_reports() {
    local report
    for _ in $(seq 20); do [[ -n $(find "$TL_DIR/reports" -type f) ]] && break; sleep 0.05; done
    for report in "$TL_DIR"/reports/*; do
        [[ -f $report ]] || continue
        faults+=("$1: $(grep -m1 SUMMARY "$report" || head -1 "$report")")
        rm -f "$report"
    done
}
# The refusal: one line on standard error that names the terminal, a
# status that is neither success nor a signal's.
check_refusal() {
    local term=$1 status lines
    status=$(cat "$TL_DIR/status")
    if ((status == 0 || status >= 128)); then
        faults+=("$term: ended with status $status ($(cat "$TL_DIR/end.txt")) instead of a refusal")
    fi
    lines=$(wc -l <"$TL_DIR/stderr.txt")
    ((lines == 1)) && grep -qF -- "$term" "$TL_DIR/stderr.txt" ||
        faults+=("$term: standard error is not one line naming the terminal ($lines lines: $(head -c 200 "$TL_DIR/stderr.txt"))")
    check_terminal "$term"
}

# A cursor address that takes a string, or none at all: the terminal cannot
# be driven.
for term in xterm-cup-string xterm-cup-empty; do
    tl_stop
    TL_TERM=$term tl_start
    if ends_within 5; then
        check_refusal "$term"
    else
        faults+=("$term: the game ran instead of refusing the terminal (the pane: $(pane_text))")
    fi
done

# Colours that take a string: played without them, or refused; never a crash.
term=xterm-setaf-string
tl_stop
TL_TERM=$term tl_start
limit=$((SECONDS + TL_TIMEOUT))
until [[ -f $TL_DIR/status || $(tl_row 12) == *"-Press Any Key to Begin-"* ]] || ((SECONDS > limit)); do sleep 0.05; done
if [[ -f $TL_DIR/status ]]; then
    check_refusal "$term"
else
    tl_new_player_to_farewell
    tl_keys q
    if ends_within 5; then
        [[ $(cat "$TL_DIR/status") == 0 ]] || faults+=("$term: a regular end gave status $(cat "$TL_DIR/status")")
        check_terminal "$term"
    else
        faults+=("$term: the game did not end after the farewell")
    fi
fi

# A crash during play still gives back every string of a long give-back.
term=xterm-long-give-back
for signal in SEGV ABRT; do
    tl_stop
    TL_TERM=$term tl_start
    tl_play_new_game 0
    kill "-$signal" "$(tl_pid)"
    if ends_within 5; then
        if [[ $signal == SEGV ]] && $sanitized; then tl_expect_sanitizer_report "Sanitizer: SEGV"; fi
        check_terminal "$term ($give_back bytes to give back), SIG$signal in play"
    else
        faults+=("$term: SIG$signal did not end the game")
    fi
done

((${#faults[@]} == 0)) || tl_fail "$(printf '%s\n' "${faults[@]}")"
echo PASS
