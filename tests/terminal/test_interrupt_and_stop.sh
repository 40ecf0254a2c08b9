# Ctrl-C, Ctrl-\ and SIGHUP end the program at once, by the signal; a stop and
# continue (Ctrl-Z and fg, or SIGSTOP and SIGCONT) redraws the whole screen
# over whatever the terminal showed meanwhile.
source "$(dirname "$0")/tmux_lib.sh"
tl_init "$1"

restart() {
    tl_tmux kill-server 2>/dev/null || true
    rm -f "$TL_DIR/status" "$TL_DIR/stderr.txt"
    tl_start
    tl_wait_row 12 "-Press Any Key to Begin-"
}

# Ctrl-C while the line input waits for the initials.
restart
tl_keys x
tl_wait_row 12 "Enter your initials?"
tl_type a
tl_keys C-c
tl_expect_status 130
tl_expect_terminal_restored

# Ctrl-C on the play screen, where the keyboard loop never waits for a key.
restart
tl_play_new_game 0
tl_keys C-c
tl_expect_status 130
tl_expect_terminal_restored

# Ctrl-\ at the title: no core dump, the terminal comes back.
restart
tl_keys 'C-\'
tl_expect_status 131
tl_expect_terminal_restored

# The terminal hangs up while the title waits.
restart
kill -HUP "$(tl_pid)"
tl_expect_status 129

for stop in TSTP STOP; do
    restart
    pid=$(tl_pid)
    kill -"$stop" "$pid"
    tty=$(tl_tmux display-message -p -t trelk '#{pane_tty}')
    printf '\033[2J\033[Hscribbled over while stopped\r\n' >"$tty"
    tl_wait_row 1 "scribbled over while stopped"
    kill -CONT "$pid"
    tl_wait_row 12 "-Press Any Key to Begin-"
    tl_wait_gone "scribbled over"
    tl_keys x
    tl_wait_row 12 "Enter your initials?"
done
echo PASS
