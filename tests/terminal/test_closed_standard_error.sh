# Started with standard error closed (`trelk 2>&-`), the game still sleeps
# while a screen waits and plays as usual: nothing it opens takes standard
# error's place, its wake pipe least of all.
source "$(dirname "$0")/tmux_lib.sh"
tl_init "$1"

TL_STDERR=- tl_start
tl_wait_row 12 "-Press Any Key to Begin-"
pid=$(tl_pid)
[[ $(readlink "/proc/$pid/fd/2") == /dev/null ]] || tl_fail "standard error is $(readlink "/proc/$pid/fd/2")"

# CPU time in clock ticks (a hundredth of a second): a loop that never
# sleeps takes about a hundred in a second, a waiting screen none.
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(ticks)
sleep 1
used=$(($(ticks) - before))
((used < 10)) || tl_fail "the title took $used ticks of CPU in one second"

tl_new_player_to_farewell
tl_keys q
tl_expect_status 0
tl_expect_terminal_restored
echo PASS
