#!/usr/bin/env bash
# Sends every signal whose default action ends a program to the real binary
# at eight screens (title, initials prompt, new-player menu, configuration
# grid, a configuration question, level prompt, play, farewell)
# and checks each end: the terminal modes exactly as before the start
# (stty -g), the second screen left, the cursor shown, and the program ended
# by that very signal. SIGPIPE and SIGXFSZ must not end it at all: it is
# still running 0.3 s after the signal.
#
#   bash scripts/signal_sweep.sh BINARY [SIGNAL...]
#
# Prints one line per signal and screen and a count; exits 1 if any failed.
# It runs in a private tmux server, like the terminal tests, and takes about
# a second per run. Use a Release build: a sanitizer build reports SEGV, BUS
# and FPE itself and exits instead of dying by the signal.
source "$(dirname "$0")/../tests/terminal/tmux_lib.sh"
tl_init "$1"
shift
export TL_WRAP=1

fatal=(HUP INT QUIT ILL TRAP ABRT BUS FPE USR1 SEGV USR2 ALRM TERM STKFLT
       XCPU VTALRM PROF IO PWR SYS)
ignored=(PIPE XFSZ)
wanted=("$@")
((${#wanted[@]})) || wanted=("${fatal[@]}" "${ignored[@]}")

at_title() { tl_wait_row 12 "-Press Any Key to Begin-"; }
at_initials() { at_title; tl_keys x; tl_wait_row 12 "Enter your initials?"; tl_type a; }
at_menu() {
    at_title; tl_keys x; tl_wait_row 12 "Enter your initials?"
    tl_type ab; tl_keys Enter; tl_wait_row 5 "play with the Default set."
}
at_grid() { at_menu; tl_keys c; tl_wait_row 1 "Trelk - Configuration Mode"; }
at_question() { at_grid; tl_keys Enter; tl_wait_row 6 "Slow, Medium, or Fast."; }
at_level_prompt() { at_menu; tl_keys d; tl_wait_row 17 "Choose level (0-9)?"; }
in_play() { tl_play_new_game 0; }
at_farewell() { tl_play_new_game 0; tl_keys Escape; tl_wait_row 1 "Thank you for playing"; }
screens=(at_title at_initials at_menu at_grid at_question at_level_prompt in_play at_farewell)

# tl_fail ends the whole script; each check runs in a subshell so that one
# failed run is counted and the sweep goes on.
one_run() {
    local signal=$1 where=$2 number
    number=$(kill -l "$signal")
    tl_stop
    tl_start
    $where
    kill "-$signal" "$(tl_pid)"
    if [[ " ${ignored[*]} " == *" $signal "* ]]; then
        sleep 0.3
        [[ ! -f $TL_DIR/status ]] || tl_fail "ended: $(cat "$TL_DIR/end.txt")"
        tl_pid >/dev/null
        return 0
    fi
    tl_wait_exit >/dev/null
    tl_expect_terminal_as_before
    tl_expect_ended_by_signal "$number"
}

runs=0 failed=0
for signal in "${wanted[@]}"; do
    for where in "${screens[@]}"; do
        ((runs += 1))
        if out=$( (one_run "$signal" "$where") 2>&1 >/dev/null); then
            echo "ok   SIG$signal $where: $(cat "$TL_DIR/end.txt" 2>/dev/null || echo 'still running')"
        else
            ((failed += 1))
            echo "FAIL SIG$signal $where: $(grep -m1 FAIL <<<"$out")"
        fi
    done
done
echo "$runs runs, $((runs - failed)) as expected, $failed failed"
((failed == 0))
