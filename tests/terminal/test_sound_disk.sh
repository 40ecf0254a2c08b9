# The real binary with SDL's disk audio driver: one piece is dropped, two more
# fill three rows at once, and the file SDL wrote must hold the three 100 Hz
# row tones and then the triple-bonus tune C F C D C E. The same game with the
# sound switched off by S writes only silence, and with the dummy driver (no
# device to hear) it plays just the same. None of it writes a word to the
# terminal or to standard error.
#
# The player AB selects only the 3x3 block and plays the Narrow Well (nine
# columns), so three blocks side by side complete three rows with the last one.
source "$(dirname "$0")/tmux_lib.sh"
here=$(dirname "$(readlink -f "$0")")
tl_init "$1"

for i in $(seq 24); do
    if [[ $i == 12 ]]; then printf ' 1 \r\n'; else printf ' 0 \r\n'; fi
done >"$TL_DIR/work/AB.cfg"
printf 'N\r\nM\r\nM\r\n' >>"$TL_DIR/work/AB.cfg"
sound=$TL_DIR/sound.raw

# The tune plays in the background while the game goes on: the file is read
# until it holds the row tones and the whole tune.
wait_for_the_tune() {
    local limit=$((SECONDS + TL_TIMEOUT))
    until [[ -s $sound ]] && python3 "$here/sound_disk_check.py" "$sound" >/dev/null; do
        ((SECONDS <= limit)) || tl_fail "the sound file never held the row tones and the tune"
        sleep 0.05
    done
}

# With the sound off there is no end to wait for: the file must stay silent
# for as long as the tune would have played (about 1.5 s), read all along.
expect_silence_through_the_tune() {
    local until_ns=$(($(date +%s%N) + 1600000000))
    while (($(date +%s%N) < until_ns)); do
        if [[ -s $sound ]] && ! cmp -s -n "$(stat -c %s "$sound")" "$sound" /dev/zero; then
            tl_fail "with the sound off by S the disk file holds sound"
        fi
        sleep 0.05
    done
}

# play_triple DRIVER SOUND: one game up to the triple bonus and out through
# the farewell; SOUND "off" presses S first. The disk driver writes $sound.
play_triple() {
    rm -f "$sound" "$TL_DIR/status" "$TL_DIR/stderr.txt"
    # A fresh tmux server for each run hands these on to the game.
    export SDL_AUDIODRIVER=$1 SDL_DISKAUDIOFILE=$sound
    tl_start
    tl_wait_row 12 "-Press Any Key to Begin-"
    tl_keys x
    tl_wait_row 12 "Enter your initials?"
    tl_type ab
    tl_keys Enter
    tl_wait_row 3 "normal set, or Reconfigure another set."
    tl_keys p
    tl_wait_row 17 "Choose level (0-9)?"
    tl_keys 0
    tl_wait_gone "Choose level"
    if [[ $2 == off ]]; then
        tl_keys s
        tl_wait_row 7 "Sound: Off"
    fi
    tl_keys Left Left Space
    sleep 0.3
    tl_keys Right Space
    sleep 0.3
    tl_keys Right Right Right Right Space
    tl_wait_row 6 "Rows : 3"
    case $1/$2 in
    disk/on) wait_for_the_tune ;;
    disk/off) expect_silence_through_the_tune ;;
    esac
    tl_keys Escape
    tl_wait_row 1 "Thank you for playing"
    tl_keys x
    tl_expect_status 0
    [[ ! -s $TL_DIR/stderr.txt ]] || tl_fail "standard error got: $(cat "$TL_DIR/stderr.txt")"
    tl_tmux kill-server 2>/dev/null || true
}

play_triple disk on
[[ -s $sound ]] || tl_fail "SDL wrote no sound file"
python3 "$here/sound_disk_check.py" "$sound" || tl_fail "the sound file does not hold the row tones and the tune"

play_triple disk off
# The device is paused while nothing sounds, so the file may hold nothing at all.
[[ -e $sound ]] || tl_fail "SDL opened no sound file with the sound off"
[[ ! -s $sound ]] || cmp -s -n "$(stat -c %s "$sound")" "$sound" /dev/zero ||
    tl_fail "with the sound off by S the disk file holds sound"

play_triple dummy on
[[ ! -e $sound ]] || tl_fail "the dummy driver wrote a sound file"
echo PASS
