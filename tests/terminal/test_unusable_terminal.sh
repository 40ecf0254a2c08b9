# A terminal the game cannot drive gets one plain line on standard error and
# exit status 1, never a half-drawn screen.
source "$(dirname "$0")/tmux_lib.sh"
tl_init "$1"

# Neither input nor output a terminal: no tmux needed.
status=0
"$TL_BIN" </dev/null >"$TL_DIR/out.txt" 2>"$TL_DIR/stderr.txt" || status=$?
[[ $status == 1 ]] || tl_fail "redirected: exit status $status"
tl_expect_one_error_line "Trelk needs a terminal"
[[ ! -s $TL_DIR/out.txt ]] || tl_fail "redirected: something was written to standard output"

run_case() {
    local term=$1 stdin=$2 says=$3 before=${4:-}
    tl_tmux kill-server 2>/dev/null || true
    rm -f "$TL_DIR/status" "$TL_DIR/stderr.txt"
    TL_TERM=$term TL_STDIN=$stdin TL_BEFORE=$before tl_start
    tl_expect_status 1
    tl_expect_one_error_line "$says"
    [[ -z $(tl_capture | tr -d '[:space:]') ]] || tl_fail "TERM=$term: the pane is not blank"
    tl_expect_terminal_restored
}

run_case xterm-256color /dev/null "Trelk needs a terminal"
run_case dumb "" "Trelk cannot run on a terminal of the type \"dumb\": it cannot place the cursor"
run_case - "" "TERM is not set"
run_case no-such-terminal "" "Trelk does not know the terminal type \"no-such-terminal\""
run_case xterm-256color "" "Trelk needs to know the terminal type, but TERM is empty" "export TERM="
# A name past any real one's length is quoted cut short, not whole.
long=$(printf 'x%.0s' {1..5000})
run_case xterm-256color "" "Trelk does not know the terminal type \"${long:0:64}...\"" "export TERM=$long"
# With the descriptors used up, the terminal type is not to blame: the game
# says so before it takes the screen, whatever the terminal.
for limit in 5 6; do
    for type in xterm-256color vt100; do
        run_case $type "" "Trelk cannot open its files: Too many open files" "ulimit -n $limit"
    done
done
echo PASS
