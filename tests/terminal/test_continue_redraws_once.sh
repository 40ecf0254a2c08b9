# Ctrl-Z at a shell with job control, then `fg`: the game draws its picture
# again once, not twice. Everything the pane is sent after the `fg` is
# recorded; it must hold one clear of the screen and one title.
here=$(dirname "$0")
source "$here/tmux_lib.sh"
tl_init "$1"

term=xterm-256color
tl_tmux -f /dev/null new-session -d -s trelk -x 80 -y 25 \
    "env -i PATH=$(printf %q "$PATH") HOME=$(printf %q "$TL_DIR") PS1='$ ' bash --norc --noprofile -i"
TL_PANE_PID=$(tl_tmux display-message -p -t trelk '#{pane_pid}')
tl_wait_row 1 '$'
tl_type "cd $(printf %q "$TL_DIR/work") && TERM=$term LANG=C.UTF-8 LC_ALL=C.UTF-8 $(printf %q "$TL_BIN") 2>$(printf %q "$TL_DIR/stderr.txt")"
tl_keys Enter
tl_wait_row 12 "-Press Any Key to Begin-"

output=$TL_DIR/output.bin
: >"$output"
tl_tmux pipe-pane -O -t trelk "cat >>$(printf %q "$output")"
# The size of what has been written once it has stopped growing for half a
# second.
settled_size() {
    local size last=-1 quiet=0 limit=$((SECONDS + TL_TIMEOUT))
    while ((SECONDS <= limit)); do
        size=$(stat -c %s "$output")
        if ((size == last)); then ((++quiet >= 10)) && { echo "$size"; return 0; }; else quiet=0; fi
        last=$size
        sleep 0.05
    done
    tl_fail "the output never settled"
}
tl_keys C-z
limit=$((SECONDS + TL_TIMEOUT))
until [[ $(tl_capture) == *"Stopped"* ]]; do
    ((SECONDS <= limit)) || tl_fail "Ctrl-Z did not stop the game"
    sleep 0.05
done
from=$(settled_size)
tl_type fg
tl_keys Enter
tl_wait_row 12 "-Press Any Key to Begin-"
settled_size >/dev/null
read -r clears titles < <(python3 -c '
import subprocess, sys
after = open(sys.argv[1], "rb").read()[int(sys.argv[2]):]
clear = subprocess.run(["tput", "-x", "-T", sys.argv[3], "clear"], capture_output=True, check=True).stdout
print(after.count(clear), after.count(b"-Press Any Key to Begin-"))
' "$output" "$from" "$term")
((clears == 1 && titles == 1)) ||
    tl_fail "after fg the game cleared the screen $clears times and drew the title $titles times, not once each"
# And it goes on as before.
tl_keys x
tl_wait_row 12 "Enter your initials?"
echo PASS
