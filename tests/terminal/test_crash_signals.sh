# A crash, or any signal whose default action ends the program, still gives
# the terminal back: every mode as before, the second screen left, the
# cursor shown, the colours reset. The program then ends by that very signal.
# The interrupting signals (INT, TERM) also end it by the signal now.
source "$(dirname "$0")/tmux_lib.sh"
tl_init "$1"

# A sanitizer build reports SEGV, BUS and FPE itself (and then exits)
# instead of dying by them; the report must still be written.
sanitized=false
if tl_sanitized; then sanitized=true; fi
export TL_WRAP=1
# The shell's own text after the end shows whether the colours were reset.
export TL_AFTER='printf "after-the-end\n"'

signal_number() { kill -l "$1"; }

at_title() { tl_wait_row 12 "-Press Any Key to Begin-"; }
in_play() { tl_play_new_game 0; }

check_end() {
    local signal=$1 where=$2 number
    number=$(signal_number "$signal")
    tl_wait_exit >/dev/null
    tl_expect_terminal_as_before
    local row column
    for _ in $(seq 100); do
        row=$(tl_capture | grep -n after-the-end | head -1 | cut -d: -f1)
        [[ -n $row ]] && break
        sleep 0.05
    done
    [[ -n $row ]] || tl_fail "$signal $where: the shell's text after the end never showed"
    column=$(tl_row "$row" | grep -bo after-the-end | cut -d: -f1)
    [[ $(tl_colour_at "$row" $((column + 1))) == 39 ]] || tl_fail "$signal $where: the colours were not reset"
    if [[ $signal =~ ^(SEGV|BUS|FPE)$ ]] && $sanitized; then
        tl_expect_sanitizer_report "Sanitizer: $signal"
    else
        tl_expect_status $((128 + number))
        tl_expect_ended_by_signal "$number"
    fi
}

for signal in SEGV ABRT BUS FPE ILL TRAP USR1 ALRM XCPU IO TERM INT; do
    for where in at_title in_play; do
        tl_stop
        tl_start
        $where
        kill "-$signal" "$(tl_pid)"
        check_end "$signal" "$where"
    done
done

# Ctrl-C from the keyboard ends it by SIGINT too.
tl_stop
tl_start
in_play
tl_keys C-c
check_end INT "from the keyboard"

# A write that fails for want of a reader must not kill the game: SIGPIPE
# is ignored while it runs.
tl_stop
tl_start
at_title
kill -PIPE "$(tl_pid)"
sleep 0.2
[[ ! -f $TL_DIR/status ]] || tl_fail "SIGPIPE ended the program"
tl_keys x
tl_wait_row 12 "Enter your initials?"

# A signal the program was started with ignored (as nohup and trap '' do)
# stays ignored: it neither ends the game nor upsets the terminal.
tl_stop
TL_BEFORE="trap '' USR1 ALRM" tl_start
at_title
kill -USR1 "$(tl_pid)"
kill -ALRM "$(tl_pid)"
sleep 0.2
[[ ! -f $TL_DIR/status ]] || tl_fail "a signal ignored at the start ended the program"
tl_keys x
tl_wait_row 12 "Enter your initials?"
echo PASS
