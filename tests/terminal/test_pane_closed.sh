# Closing the terminal under a running game ends the program: it neither
# lingers nor spins on a keyboard that has gone away, and writes no file.
source "$(dirname "$0")/tmux_lib.sh"
tl_init "$1"

ended() {
    local state
    state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 0
    [[ $state == Z ]]
}

for where in title play; do
    tl_tmux kill-server 2>/dev/null || true
    tl_start
    if [[ $where == play ]]; then tl_play_new_game 0; else tl_wait_row 12 "-Press Any Key to Begin-"; fi
    pid=$(tl_pid)
    # A second window keeps the server alive once the game's pane is gone.
    tl_tmux new-window -d -t trelk 'sleep 3600'
    tl_tmux kill-pane -t trelk:0
    limit=$((SECONDS + TL_TIMEOUT))
    until ended "$pid"; do
        ((SECONDS <= limit)) || tl_fail "$where: the program outlived its terminal"
        sleep 0.05
    done
done
# The test for a file leaves it behind empty; nothing was written into one.
[[ -z $(find "$TL_DIR/work" -type f -size +0) ]] || tl_fail "files were written: $(ls -lA "$TL_DIR/work")"
echo PASS
