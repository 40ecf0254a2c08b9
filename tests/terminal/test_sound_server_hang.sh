# The real binary with a sound server that takes the connection and never
# answers: the sound library then sits in its start-up for half a minute, in
# the sound helper. Ctrl-C at the title and in play, and the farewell's last
# key, must still end the program within a second (the end never waits for
# the helper) with the terminal given back, and the helper, stuck inside the
# sound library, goes with the game. The game's own process never holds the
# sound library. Where no sound output can exist at all, no helper is started.
source "$(dirname "$0")/tmux_lib.sh"
tl_init "$1"

server_pid=
stop_server() { [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null; wait 2>/dev/null || true; }
trap 'stop_server; tl_cleanup' EXIT

socket=$TL_DIR/pulse.sock
python3 -c '
import socket, sys, time
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(sys.argv[1])
server.listen(8)
held = []
while True:
    connection, _ = server.accept()
    held.append(connection)   # read nothing, answer nothing, close nothing
    open(sys.argv[1] + ".called", "w").close()
' "$socket" &
server_pid=$!
for _ in $(seq 100); do [[ -S $socket ]] && break; sleep 0.02; done
[[ -S $socket ]] || tl_fail "the silent sound server did not start"

# SDL's own choice of driver tries PulseAudio first; the hung server it is given.
unset SDL_AUDIODRIVER XDG_RUNTIME_DIR
export PULSE_SERVER=unix:$socket

# The helper has called the server (and now waits on it).
wait_connected() {
    local limit=$((SECONDS + TL_TIMEOUT))
    while ((SECONDS <= limit)); do
        [[ -e $socket.called ]] && return 0
        sleep 0.05
    done
    tl_fail "the program never called the sound server"
}

# The last key, then the program must be gone within the second, with the
# terminal given back and nothing on standard error.
gone_within_a_second_after() {
    local pid=$1 key=$2 start
    start=$(date +%s%N)
    tl_keys "$key"
    while kill -0 "$pid" 2>/dev/null; do
        (($(date +%s%N) - start < 1000000000)) || tl_fail "still running a second after $key"
        sleep 0.01
    done
    tl_wait_exit >/dev/null
    tl_expect_terminal_restored
    [[ ! -s $TL_DIR/stderr.txt ]] || tl_fail "standard error got: $(cat "$TL_DIR/stderr.txt")"
}

# The game's children: its sound helper, if any.
helpers_of() { pgrep -P "$1" -x trelk-sound || true; }

# A process that must end within a second (a zombie has ended: who reaps
# it, once the game is gone, is up to the system).
expect_gone_soon() {
    local pid=$1 what=$2 start
    start=$(date +%s%N)
    while [[ -e /proc/$pid/stat && $(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null) != Z ]]; do
        (($(date +%s%N) - start < 1000000000)) || tl_fail "$what still runs a second after the game"
        sleep 0.01
    done
}

rm -f "$socket.called"
tl_start
tl_wait_row 12 "-Press Any Key to Begin-"
pid=$(tl_pid)
wait_connected
helper=$(helpers_of "$pid")
[[ -n $helper ]] || tl_fail "no sound helper runs beside the game"
! grep -q libSDL2 "/proc/$pid/maps" || tl_fail "the sound library is in the game's process"
grep -q libSDL2 "/proc/$helper/maps" || tl_fail "the helper has not loaded the sound library"
gone_within_a_second_after "$pid" C-c
expect_gone_soon "$helper" "the helper, hung in the sound library,"
tl_stop

rm -f "$socket.called"
tl_start
tl_play_new_game 0
pid=$(tl_pid)
wait_connected
gone_within_a_second_after "$pid" C-c
tl_stop

# The regular way out, through the farewell, does not wait for it either.
rm -f "$socket.called"
tl_start
tl_play_new_game 0
pid=$(tl_pid)
wait_connected
tl_keys Escape
tl_wait_row 1 "Thank you for playing"
gone_within_a_second_after "$pid" x
tl_expect_status 0
tl_stop
tl_tmux kill-server 2>/dev/null || true

# No driver chosen, no server, no runtime directory: on a machine without an
# ALSA playback device no helper may start.
if compgen -G "/dev/snd/pcmC*D*p" >/dev/null; then
    echo "this machine has a playback device: the no-helper check is skipped"
else
    unset PULSE_SERVER
    tl_start
    tl_wait_row 12 "-Press Any Key to Begin-"
    pid=$(tl_pid)
    tl_keys x
    tl_wait_row 12 "Enter your initials?"   # past the first wait, where the card would open
    [[ -z $(helpers_of "$pid") ]] || tl_fail "a sound helper was started with no sound output reachable"
    tl_keys C-c
    tl_wait_exit >/dev/null
    tl_expect_terminal_restored
fi
echo PASS
