# The real binary in a private tmux server: sourced by the test_*.sh scripts.
#
#   source "$(dirname "$0")/tmux_lib.sh"
#   tl_init "$1"                      # the binary; cleans up on exit
#   TL_WIDTH=60 TL_HEIGHT=20 tl_start # also TL_TERM (- for unset), TL_STDIN,
#                                     # TL_STDERR (- for closed)
#   tl_wait_row 12 "-Press Any Key to Begin-"
#   tl_keys x; tl_type ab; tl_keys Enter
#   status=$(tl_wait_exit)
#
# The binary runs in a fresh temporary directory, under a UTF-8 locale, from a
# wrapper that records its exit status, standard error and `stty -a` once it
# has ended, then keeps the pane open so that the screen can still be read.

set -euo pipefail

TL_TIMEOUT=${TL_TIMEOUT:-10}
TL_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

tl_init() {
    TL_BIN=$(readlink -f "$1")
    [[ -x $TL_BIN ]] || { echo "no binary at $1" >&2; exit 1; }
    TL_DIR=$(mktemp -d "${TMPDIR:-/tmp}/trelk-tmux.XXXXXX")
    mkdir "$TL_DIR/work" "$TL_DIR/reports"
    TL_SOCKET="trelk-test-$$-$RANDOM"
    TL_SOCKET_PATH="${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$TL_SOCKET"
    TL_PANE_PID=
    tl_redirect_sanitizer_reports
    # Every way out of the script ends the server and removes its socket; a
    # signal ends the script through exit so that the EXIT trap runs.
    trap tl_cleanup EXIT
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM
}

# A sanitizer build's report goes to the file named by log_path, since the
# binary's standard error is sent to /dev/null while its screen is up. Each
# test has the reports of its own runs written into its own directory (even
# when the environment named no log_path), checks that none appeared, and
# leaves any it finds in the tree's directory too.
tl_redirect_sanitizer_reports() {
    TL_TREE_REPORTS=
    local name value path tool
    for name in ASAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS; do
        value=${!name:-}
        tool=$(tr '[:upper:]' '[:lower:]' <<<"${name%_OPTIONS}")
        if [[ $value == *log_path=* ]]; then
            path=${value#*log_path=}
            path=${path%%:*}
            TL_TREE_REPORTS=$(dirname "$path")
            value=${value/log_path=$path/}
        fi
        value="${value%:}"
        export "$name=${value:+$value:}log_path=$TL_DIR/reports/$tool"
    done
}

# Fails, showing them, when sanitizer reports were written since the last check.
tl_check_sanitizer_reports() {
    local reports
    reports=$(find "$TL_DIR/reports" -type f 2>/dev/null | sort)
    [[ -z $reports ]] && return 0
    local report
    for report in $reports; do
        echo "--- sanitizer report $(basename "$report"):" >&2
        cat "$report" >&2
        if [[ -n $TL_TREE_REPORTS ]]; then
            mkdir -p "$TL_TREE_REPORTS"
            mv "$report" "$TL_TREE_REPORTS/tmux-$(basename "$0" .sh)-$(basename "$report")"
        else
            rm -f "$report"
        fi
    done
    return 1
}

# Whether the binary is built with a sanitizer that reports fatal signals
# itself (and then exits) instead of dying by them.
tl_sanitized() { grep -qE '__(asan|tsan)_init' "$TL_BIN"; }

# A report the test expects (a sanitizer's for a crash it provoked): waits
# for one that contains the text and takes it away, so that the end does not
# count it as a fault.
tl_expect_sanitizer_report() {
    local text=$1 limit=$((SECONDS + TL_TIMEOUT)) report
    while ((SECONDS <= limit)); do
        report=$(grep -lsF -- "$text" "$TL_DIR"/reports/* | head -1 || true)
        # Every report file of that process goes: each sanitizer runtime in
        # the binary writes its own (GCC's UBSan adds the summary line).
        if [[ -n $report ]]; then rm -f "$TL_DIR"/reports/*."${report##*.}"; return 0; fi
        sleep 0.05
    done
    tl_fail "no sanitizer report says \"$text\""
}

# The binary's process, if it is still running: kept so that the end can wait
# for it (a sanitizer writes its report as the process ends).
tl_binary_pids() {
    [[ -n $TL_PANE_PID ]] || return 0
    pgrep -P "$TL_PANE_PID" -x "$(basename "$TL_BIN" | cut -c1-15)" || true
}

# Ends the server, waits (a few seconds at most) for the binary to end, and
# removes the socket and the temporary directory; fails the test when a
# sanitizer report appeared.
tl_cleanup() {
    local status=$? pids limit
    trap - HUP INT TERM
    pids=$(tl_binary_pids)
    tmux -L "$TL_SOCKET" kill-server 2>/dev/null || true
    limit=$((SECONDS + 5))
    for pid in $pids; do
        while kill -0 "$pid" 2>/dev/null && ((SECONDS <= limit)); do sleep 0.05; done
    done
    rm -f "$TL_SOCKET_PATH"
    if ! tl_check_sanitizer_reports; then
        echo "FAIL: the sanitizer reported the faults above" >&2
        status=1
    fi
    rm -rf "$TL_DIR"
    exit "$status"
}

tl_tmux() { LC_ALL=C.UTF-8 tmux -u -L "$TL_SOCKET" "$@"; }

tl_fail() {
    echo "FAIL: $*" >&2
    if tl_tmux has-session -t trelk 2>/dev/null; then
        echo "--- the pane:" >&2
        tl_capture | sed 's/^/| /' >&2
    fi
    [[ -f $TL_DIR/stderr.txt ]] && { echo "--- standard error:" >&2; cat "$TL_DIR/stderr.txt" >&2; }
    exit 1
}

# Starts the binary in an 80x25 pane unless TL_WIDTH / TL_HEIGHT say otherwise.
tl_start() {
    local width=${TL_WIDTH:-80} height=${TL_HEIGHT:-25}
    local term=${TL_TERM:-xterm-256color} stdin=${TL_STDIN:-}
    TL_RUNNING_TERM=$term
    {
        echo '#!/bin/bash'
        echo "cd $(printf %q "$TL_DIR/work")"
        echo 'export LANG=C.UTF-8 LC_ALL=C.UTF-8'
        if [[ $term == - ]]; then echo 'unset TERM'; else echo "export TERM=$(printf %q "$term")"; fi
        # Ctrl-C and Ctrl-\ reach the wrapper too; as the binary now dies by
        # them, bash would end with it instead of recording how it ended.
        echo "trap true INT QUIT"
        echo "stty -g >$(printf %q "$TL_DIR/modes-before.txt") 2>&1"
        [[ -n ${TL_BEFORE:-} ]] && echo "$TL_BEFORE"
        # With TL_WRAP set, a small parent records how the binary ended (an
        # exit status, or the signal that killed it) in end.txt.
        [[ -n ${TL_WRAP:-} ]] && printf 'python3 %q %q ' "$TL_LIB_DIR/end_recorder.py" "$TL_DIR/end.txt"
        printf '%q' "$TL_BIN"
        [[ -n $stdin ]] && printf ' <%q' "$stdin"
        if [[ ${TL_STDERR:-} == - ]]; then printf ' 2>&-\n'; else printf ' 2>%q\n' "$TL_DIR/stderr.txt"; fi
        echo "status=\$?"
        echo "stty -g >$(printf %q "$TL_DIR/modes-after.txt") 2>&1"
        echo "stty -a >$(printf %q "$TL_DIR/stty.txt") 2>&1"
        [[ -n ${TL_AFTER:-} ]] && echo "$TL_AFTER"
        echo "echo \$status >$(printf %q "$TL_DIR/status.new")"
        echo "mv $(printf %q "$TL_DIR/status.new") $(printf %q "$TL_DIR/status")"
        echo 'exec sleep 3600'
    } >"$TL_DIR/run.sh"
    tl_tmux -f /dev/null new-session -d -s trelk -x "$width" -y "$height" "bash $(printf %q "$TL_DIR/run.sh")"
    TL_PANE_PID=$(tl_tmux display-message -p -t trelk '#{pane_pid}')
}

# Ends the pane of a finished (or running) binary and clears its records and
# working directory, so that tl_start can begin a fresh run.
tl_stop() {
    local pids limit=$((SECONDS + 5))
    pids=$(tl_binary_pids)
    tl_tmux kill-session -t trelk 2>/dev/null || true
    for pid in $pids; do
        while kill -0 "$pid" 2>/dev/null && ((SECONDS <= limit)); do sleep 0.05; done
    done
    tl_check_sanitizer_reports || tl_fail "the sanitizer reported the faults above"
    rm -f "$TL_DIR/status" "$TL_DIR/stderr.txt" "$TL_DIR/stty.txt" "$TL_DIR/end.txt"
    rm -f "$TL_DIR/modes-before.txt" "$TL_DIR/modes-after.txt"
    rm -rf "$TL_DIR/work"
    mkdir "$TL_DIR/work"
}

tl_keys() { tl_tmux send-keys -t trelk "$@"; }
tl_type() { tl_tmux send-keys -t trelk -l "$1"; }
tl_resize() { tl_tmux resize-window -t trelk -x "$1" -y "$2"; }
tl_capture() { tl_tmux capture-pane -p -t trelk; }
tl_row() { tl_capture | sed -n "${1}p"; }
tl_cursor_visible() { tl_tmux display-message -p -t trelk '#{cursor_flag}'; }

# The process id of the binary itself (a child of the pane's wrapper, or
# with TL_WRAP a grandchild).
tl_pid() {
    local pane name
    pane=$(tl_tmux display-message -p -t trelk '#{pane_pid}')
    name=$(basename "$TL_BIN" | cut -c1-15)
    local child
    pgrep -P "$pane" -x "$name" && return 0
    child=$(pgrep -P "$pane" | head -1)
    [[ -n $child ]] && pgrep -P "$child" -x "$name" && return 0
    tl_fail "the program is not running"
}

# The foreground colour of the character at a row and column (1-based) as
# the SGR number that tmux reports: 30-37 and 90-97, 39 for the default.
tl_colour_at() {
    tl_tmux capture-pane -p -e -t trelk | python3 -c '
import re, sys
row, column = int(sys.argv[1]), int(sys.argv[2])
lines = sys.stdin.read().split("\n")
line = lines[row - 1] if row <= len(lines) else ""
colour, cells = "39", []
for part in re.split(r"(\x1b\[[0-9;]*m)", line):
    if part.startswith("\x1b["):
        codes = part[2:-1].split(";") if part[2:-1] else ["0"]
        for code in codes:
            if code in ("0", "39") or re.fullmatch(r"3[0-7]|9[0-7]", code):
                colour = "39" if code == "0" else code
    else:
        cells.extend((ch, colour) for ch in part)
print(cells[column - 1][1] if column <= len(cells) else "39")
' "$1" "$2"
}

# Polls until the binary has read every key sent to it: nothing waits in
# the terminal's input queue and the binary sleeps, twice in a row.
tl_wait_keys_read() {
    local pid tty quiet=0 limit=$((SECONDS + TL_TIMEOUT))
    pid=$(tl_pid)
    tty=$(tl_tmux display-message -p -t trelk '#{pane_tty}')
    while ((SECONDS <= limit)); do
        if python3 -c '
import fcntl, os, struct, sys, termios
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
waiting = struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]
state = open(f"/proc/{sys.argv[2]}/stat").read().rsplit(")", 1)[1].split()[0]
sys.exit(0 if waiting == 0 and state == "S" else 1)
' "$tty" "$pid" 2>/dev/null; then
            ((++quiet >= 2)) && return 0
        else
            quiet=0
        fi
        sleep 0.05
    done
    tl_fail "the keys sent were not all read"
}

# Polls the pane until its row (1-based) contains the text.
tl_wait_row() {
    local row=$1 text=$2 limit=$((SECONDS + TL_TIMEOUT))
    while ((SECONDS <= limit)); do
        [[ $(tl_row "$row") == *"$text"* ]] && return 0
        sleep 0.05
    done
    tl_fail "row $row never showed \"$text\""
}

# The characters (not bytes) of a row from a column (both 1-based), blanks
# included: capture-pane drops the blanks at the end of a row, so the row is
# padded out first.
tl_text_at() {
    local LC_ALL=C.UTF-8 line
    line="$(tl_row "$1")$(printf '%*s' 80 '')"
    printf '%s' "${line:$(($2 - 1)):$3}"
}

# Polls the pane until the text stands on the row from the column.
tl_wait_at() {
    local LC_ALL=C.UTF-8
    local row=$1 column=$2 text=$3 limit=$((SECONDS + TL_TIMEOUT))
    while ((SECONDS <= limit)); do
        [[ $(tl_text_at "$row" "$column" "${#text}") == "$text" ]] && return 0
        sleep 0.05
    done
    tl_fail "row $row never showed \"$text\" from column $column"
}

# Polls the pane until no row contains the text.
tl_wait_gone() {
    local text=$1 limit=$((SECONDS + TL_TIMEOUT))
    while ((SECONDS <= limit)); do
        [[ $(tl_capture) != *"$text"* ]] && return 0
        sleep 0.05
    done
    tl_fail "\"$text\" stayed on the screen"
}

# Waits for the binary to end and prints its exit status.
tl_wait_exit() {
    local limit=$((SECONDS + TL_TIMEOUT))
    while ((SECONDS <= limit)); do
        [[ -f $TL_DIR/status ]] && { cat "$TL_DIR/status"; return 0; }
        sleep 0.05
    done
    tl_fail "the program did not end"
}

tl_expect_status() {
    local status
    status=$(tl_wait_exit)
    [[ $status == "$1" ]] || tl_fail "exit status $status, expected $1"
}

# After the end: the terminal is back in its line mode with echo, and the
# cursor shows again.
tl_expect_terminal_restored() {
    local modes
    modes=$(cat "$TL_DIR/stty.txt")
    for flag in echo icanon isig icrnl; do
        [[ " $modes " =~ [[:space:]]$flag[[:space:]] ]] || tl_fail "stty shows no $flag: $modes"
    done
    [[ $(tl_cursor_visible) == 1 ]] || tl_fail "the cursor stayed hidden"
}

# After the end: every terminal mode as it was before the start (stty -g),
# the second screen left and the cursor shown.
tl_expect_terminal_as_before() {
    local before after
    before=$(cat "$TL_DIR/modes-before.txt") after=$(cat "$TL_DIR/modes-after.txt")
    [[ $before == "$after" ]] || tl_fail "the terminal modes changed: $before before, $after after"
    [[ $(tl_tmux display-message -p -t trelk '#{alternate_on}') == 0 ]] || tl_fail "the second screen stayed on"
    [[ $(tl_cursor_visible) == 1 ]] || tl_fail "the cursor stayed hidden"
}

# With TL_WRAP: the binary was ended by this signal (a number), not by exit().
tl_expect_ended_by_signal() {
    [[ $(cat "$TL_DIR/end.txt" 2>/dev/null) == "signal $1" ]] ||
        tl_fail "the program did not end by signal $1: $(cat "$TL_DIR/end.txt" 2>/dev/null)"
}

# Standard error held exactly one line, containing the text.
tl_expect_one_error_line() {
    local lines
    lines=$(wc -l <"$TL_DIR/stderr.txt")
    [[ $lines == 1 ]] || tl_fail "standard error has $lines lines"
    grep -qF -- "$1" "$TL_DIR/stderr.txt" || tl_fail "standard error does not say \"$1\""
}

# From the title to a running game: new player "ab", the Default set, the
# given starting level.
tl_play_new_game() {
    tl_wait_row 12 "-Press Any Key to Begin-"
    tl_keys x
    tl_wait_row 12 "Enter your initials?"
    [[ $(tl_cursor_visible) == 1 ]] || tl_fail "no cursor while the initials are typed"
    tl_type ab
    tl_keys Enter
    tl_wait_row 2 "AB doesn't have a configuration file yet."
    tl_wait_row 5 "play with the Default set."
    tl_keys d
    tl_wait_row 17 "Choose level (0-9)?"
    tl_keys "$1"
    tl_wait_gone "Choose level"
    tl_wait_row 5 "Level: $1"
    # A terminal that cannot hide its cursor (no civis) has it put aside.
    if tput -T "${TL_RUNNING_TERM:-xterm-256color}" civis >/dev/null 2>&1; then
        [[ $(tl_cursor_visible) == 0 ]] || tl_fail "the cursor shows during play"
    fi
}

# From the title to the new-player menu, as new player "ab"; and on to the
# farewell the short way, by Esc at that menu.
tl_new_player_to_menu() {
    tl_wait_row 12 "-Press Any Key to Begin-"
    tl_keys x
    tl_wait_row 12 "Enter your initials?"
    tl_type ab
    tl_keys Enter
    tl_wait_row 5 "play with the Default set."
}
tl_new_player_to_farewell() {
    tl_new_player_to_menu
    tl_keys Escape
    tl_wait_row 1 "Thank you for playing Trelk."
}

# Writes a player's configuration file into the binary's directory by hand:
# tl_write_config AB 000000000001000000000000 N M M gives AB.cfg selecting
# piece 12 only, Narrow Well, Medium speed, Medium skill.
tl_write_config() {
    local initials=$1 selection=$2 n
    for n in $(seq 0 23); do printf ' %s \r\n' "${selection:n:1}"; done >"$TL_DIR/work/$initials.cfg"
    printf '%s\r\n%s\r\n%s\r\n' "$3" "$4" "$5" >>"$TL_DIR/work/$initials.cfg"
}

# From the title to a running game: returning player "ab" (whose AB.cfg
# must exist), Play, the given starting level.
tl_play_returning_game() {
    tl_wait_row 12 "-Press Any Key to Begin-"
    tl_keys x
    tl_wait_row 12 "Enter your initials?"
    tl_type ab
    tl_keys Enter
    tl_wait_row 2 "Alright, AB, would you like to Play with your"
    tl_keys p
    tl_wait_row 17 "Choose level (0-9)?"
    tl_keys "$1"
    tl_wait_gone "Choose level"
    tl_wait_at 5 50 "Level: $1 "
}

# From the title to "Play again  (Y/N)?" after a game that enters the table:
# the returning player (whose configuration, written by tl_write_config,
# deals only the full 3x3 block in the Narrow Well) makes three rows with
# three blocks side by side, and Space then drops blocks until the well is
# full.
tl_play_to_the_table() {
    tl_wait_row 12 "-Press Any Key to Begin-"
    tl_keys x
    tl_wait_row 12 "Enter your initials?"
    tl_type "$1"
    tl_keys Enter
    tl_wait_row 2 "would you like to Play with your"
    tl_keys p
    tl_wait_row 17 "Choose level (0-9)?"
    tl_keys 0
    tl_wait_gone "Choose level"
    tl_keys Left Left Space
    tl_wait_at 4 50 "Score: 35 "
    tl_keys Right Space
    tl_wait_at 4 50 "Score: 70 "
    tl_keys Right Right Right Right Space
    tl_wait_at 6 50 "Rows : 3 "
    local limit=$((SECONDS + TL_TIMEOUT)) score=""
    until [[ $(tl_row 1) == *"Trelk Top 10 Scorers"* ]]; do
        ((SECONDS <= limit)) || tl_fail "the game never ended"
        # One Space for each block that shows (the score moves at every landing).
        if [[ $(tl_text_at 4 50 14) != "$score" ]]; then
            score=$(tl_text_at 4 50 14)
            tl_keys Space
        fi
        sleep 0.05
    done
    tl_wait_row 20 "Play again  (Y/N)?"
}

# Holds an fcntl write lock on the scores file, as another run's save does,
# until tl_let_go (which waits for the holder to end); before letting go it
# replaces the file with the table given to tl_let_go, if any, as a save
# would. Returns once the lock is held.
tl_hold_lock() {
    python3 - "$TL_DIR/work/trelk.HIS" "$TL_DIR/held" "$TL_DIR/go" <<'PY' &
import fcntl, os, sys, time
path, held, go = sys.argv[1:4]
fd = os.open(path, os.O_WRONLY)
fcntl.lockf(fd, fcntl.LOCK_EX)
open(held, "w").close()
while not os.path.exists(go):
    time.sleep(0.02)
with open(go, "rb") as given:
    table = given.read()
if table:
    with open(path + ".new", "wb") as out:
        out.write(table)
    os.rename(path + ".new", path)
PY
    holder=$!
    local limit=$((SECONDS + 5))
    until [[ -e $TL_DIR/held ]]; do ((SECONDS <= limit)) || tl_fail "the lock was not taken"; sleep 0.02; done
}
tl_let_go() {
    printf '%s' "${1:-}" >"$TL_DIR/go.new" && mv "$TL_DIR/go.new" "$TL_DIR/go"
    wait "$holder"
    rm -f "$TL_DIR/go" "$TL_DIR/held"
}
