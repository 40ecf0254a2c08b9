#!/bin/bash
# The real binary with SDL's disk audio driver: one piece is dropped, two more
# fill three rows at once, and the file SDL wrote must hold the three 100 Hz
# row tones and then the triple-bonus tune C F C D C E. The same game with the
# sound switched off by S writes only silence, and with the dummy driver (no
# device to hear) it plays just the same.
#
# The player AB selects only the 3x3 block and plays the Narrow Well (nine
# columns), so three blocks side by side complete three rows with the last one.
set -u
trelk=$(realpath "$1")
here=$(dirname "$(realpath "$0")")

work=$(mktemp -d)
server="trelk-sound-$$"
tm() { tmux -L "$server" -f /dev/null "$@"; }
cleanup() { tm kill-server 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    tm capture-pane -p 2>/dev/null
    exit 1
}

# Waits up to ten seconds for the screen to show the text.
wait_for() {
    for _ in $(seq 100); do
        tm capture-pane -p | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "the screen never showed \"$1\""
}

for i in $(seq 24); do
    if [ "$i" -eq 12 ]; then printf ' 1 \r\n'; else printf ' 0 \r\n'; fi
done > "$work/AB.cfg"
printf 'N\r\nM\r\nM\r\n' >> "$work/AB.cfg"

# play_triple DRIVER SOUND: one game up to the triple bonus and out through
# the farewell; SOUND "off" presses S first. SDL writes $work/sound.raw.
play_triple() {
    rm -f "$work/sound.raw" "$work/status"
    tm new-session -d -x 80 -y 25 -c "$work" \
        "env SDL_AUDIODRIVER=$1 SDL_DISKAUDIOFILE='$work/sound.raw' '$trelk'; echo \$? > '$work/status'; sleep 60"
    wait_for "-Press Any Key to Begin-"
    tm send-keys x
    wait_for "Enter your initials"
    tm send-keys a b Enter
    wait_for "Reconfigure another set."
    tm send-keys p
    wait_for "Choose level (0-9)?"
    tm send-keys 0
    wait_for "Sound: On"
    if [ "$2" = off ]; then
        tm send-keys s
        wait_for "Sound: Off"
    fi
    tm send-keys Left Left Space
    sleep 0.3
    tm send-keys Right Space
    sleep 0.3
    tm send-keys Right Right Right Right Space
    wait_for "Rows : 3"
    sleep 2      # the tune plays in the background for about 1.5 s
    tm send-keys Escape
    wait_for "Thank you for playing"
    tm send-keys x
    for _ in $(seq 100); do
        [ -s "$work/status" ] && break
        sleep 0.1
    done
    [ -s "$work/status" ] || fail "the game did not end after the farewell ($1, sound $2)"
    [ "$(cat "$work/status")" = 0 ] || fail "the game ended with status $(cat "$work/status") ($1, sound $2)"
    tm kill-server 2>/dev/null
}

play_triple disk on
[ -s "$work/sound.raw" ] || fail "SDL wrote no sound file"
python3 "$here/sound_disk_check.py" "$work/sound.raw" || fail "the sound file does not hold the row tones and the tune"

play_triple disk off
[ -s "$work/sound.raw" ] || fail "SDL wrote no sound file with the sound off"
cmp -s -n "$(stat -c %s "$work/sound.raw")" "$work/sound.raw" /dev/zero ||
    fail "with the sound off by S the disk file holds sound"

play_triple dummy on
[ -e "$work/sound.raw" ] && fail "the dummy driver wrote a sound file"
echo "PASS"
