# A crash between the first change of the terminal's modes and the first
# wait (here: at the first picture's write) still gives the terminal back:
# every mode as before, the normal screen, the cursor shown; and the program
# ends by that signal. A shim built here makes the first write to the
# terminal crash, by SIGSEGV or by abort().
here=$(dirname "$0")
source "$here/tmux_lib.sh"
# The shim needs a game the dynamic loader starts.
tl_init "${TRELK_PRELOADABLE:-$1}"

shim=$TL_DIR/first_write_crash_shim.so
cc -O2 -shared -fPIC "$here/first_write_crash_shim.c" -o "$shim" -ldl ||
    tl_fail "the shim could not be built"
sanitized=false
if tl_sanitized; then sanitized=true; fi
export TL_WRAP=1

faults=()
for crash in segv abort; do
    tl_stop
    # A sanitizer's runtime would refuse to start behind the shim.
    TL_BEFORE="export TRELK_SHIM_CRASH=$crash LD_PRELOAD=$(printf %q "$shim")
export ASAN_OPTIONS=\"\${ASAN_OPTIONS:+\$ASAN_OPTIONS:}verify_asan_link_order=0\"" tl_start
    tl_wait_exit >/dev/null
    [[ -s $TL_DIR/end.txt ]] || tl_fail "$crash: the program's end was not recorded"
    if [[ $crash == segv ]] && $sanitized; then
        tl_expect_sanitizer_report "Sanitizer: SEGV"
    else
        number=$(kill -l "$([[ $crash == segv ]] && echo SEGV || echo ABRT)")
        tl_expect_ended_by_signal "$number"
    fi
    before=$(cat "$TL_DIR/modes-before.txt") after=$(cat "$TL_DIR/modes-after.txt")
    if [[ $before != "$after" ]]; then
        off=$(tr ' ' '\n' <"$TL_DIR/stty.txt" | grep -xE -- '-(icanon|echo|icrnl|isig|ixon)' | tr '\n' ' ')
        faults+=("$crash: the terminal's modes were left changed (${off:-other modes})")
    fi
    [[ $(tl_tmux display-message -p -t trelk '#{alternate_on}') == 0 ]] ||
        faults+=("$crash: the second screen was left on")
    [[ $(tl_cursor_visible) == 1 ]] || faults+=("$crash: the cursor was left hidden")
done
((${#faults[@]} == 0)) || tl_fail "a crash at the first picture: $(IFS=';'; echo "${faults[*]}")"
echo PASS
