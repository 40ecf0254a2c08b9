# A terminal that has stopped taking output (a stalled link, a frozen
# emulator) cannot hold the game: SIGTERM ends it within a second or so, and
# a crash signal ends it too, with the terminal's modes given back either way.
# The game runs on a pseudo-terminal whose output this test stops reading
# once the title is up; the test fills what the terminal can hold and has
# the game draw again (a new size) into it. The limit is 4 s, for the slack
# of a sanitizer build.
here=$(dirname "$0")
source "$here/tmux_lib.sh"
tl_init "$1"

sanitized=0
if tl_sanitized; then sanitized=1; fi

failed=()
for signal in TERM SEGV ABRT; do
    if PTY_GAME_DIR=$here python3 - "$TL_BIN" "$TL_DIR" "$signal" "$sanitized" <<'EOF'; then
import fcntl, os, signal, struct, sys, termios, time
binary, directory, name, sanitized = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4] == "1"
sys.path.insert(0, os.environ["PTY_GAME_DIR"])
from pty_game import PtyGame

work = os.path.join(directory, "work")
game = PtyGame(binary, "xterm-256color", 25, 80, work, os.path.join(directory, "stderr.txt"))
try:
    if not game.read_until(b"-Press Any Key to Begin-", 10):
        sys.exit("SIG%s: the title never showed" % name)

    game.read_until_quiet(0.3, 5)

    # What the terminal can hold is filled up here, through a second opening
    # of it that does not wait, and nothing is read from here on. A new size
    # then has the game draw the picture again, into the full terminal.
    filler = os.open(os.ttyname(game.slave), os.O_WRONLY | os.O_NONBLOCK | os.O_NOCTTY)

    def fill():
        held = 0
        while True:
            try:
                held += os.write(filler, b"x" * 4096)
            except BlockingIOError:
                return held
    held = fill()
    for i in range(1, 6):
        game.set_size(25 + i % 2, 80 + i % 2)
        time.sleep(0.1)
    held += fill()
    os.close(filler)
    if game.ended() is not None:
        sys.exit("SIG%s: the game ended before the signal: %s" % (name, game.how_ended()))

    number = getattr(signal, "SIG" + name)
    os.kill(game.pid, number)
    started = time.monotonic()
    ended = game.wait_end(4, drain=False)
    took = time.monotonic() - started
    if ended is None:
        state, call = game.state()
        sys.exit("SIG%s did not end the game within 4 s while its terminal took no output "
                 "(it is in state %s, system call %s)" % (name, state, call))
    # A sanitizer reports a fault itself and exits instead of dying by it.
    if not (sanitized and name == "SEGV") and ended != "signal %d" % number:
        sys.exit("SIG%s: the game ended by %s, not by the signal" % (name, ended))
    changed, cleared = game.modes_as_before()
    if changed:
        sys.exit("SIG%s ended the game in %.1f s but left the terminal's modes changed (%s; off: %s)"
                 % (name, took, ", ".join(changed), ", ".join(cleared) or "none"))
    print("SIG%s: ended in %.2f s, modes as before" % (name, took))
finally:
    game.kill()
EOF
        if [[ $signal == SEGV ]] && ((sanitized)); then tl_expect_sanitizer_report "Sanitizer: SEGV"; fi
    else
        failed+=("SIG$signal")
    fi
done
((${#failed[@]} == 0)) || tl_fail "${failed[*]}: not ended, or ended with the terminal's modes changed, while the terminal took no output"
echo PASS
