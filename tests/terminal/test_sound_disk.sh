# The real binary with SDL's disk audio driver: one piece is dropped, two more
# fill three rows at once, and the file SDL wrote must hold the three 100 Hz
# row tones and then the triple-bonus tune C F C D C E. The same game with the
# sound switched off by S writes only silence, and with the dummy driver (no
# device to hear) it plays just the same. None of it writes a word to the
# terminal or to standard error. The game's process is one thread throughout:
# the sound is played by its helper, trelk-sound, a child of its own.
#
# Then the same game from a copy of the binary whose helper is missing,
# hangs without reading, ends at once, or ends after its first record: the
# game plays on silent with the same screens and ends at once, whatever
# the helper does.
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

# The game's process holds one thread (a ThreadSanitizer tree has its own
# besides), and its helper runs as its child, or not at all.
expect_one_thread_and_helper() {
    local pid=$1 helper=$2 threads
    threads=$(ls "/proc/$pid/task" | wc -l)
    # ThreadSanitizer may start a thread of its own, at a moment of its own.
    local most=1
    grep -q __tsan_init "$TL_BIN" && most=2
    ((threads >= 1 && threads <= most)) || tl_fail "the game runs $threads threads"
    local children
    children=$(pgrep -a -P "$pid" || true)
    case $helper in
    yes) [[ $children == *trelk-sound* ]] || tl_fail "no sound helper runs" ;;
    no) [[ -z $children ]] || tl_fail "the game has a child: $children" ;;
    esac
}

# play_triple DRIVER SOUND [HELPER]: one game up to the triple bonus and out
# through the farewell; SOUND "off" presses S first. The disk driver writes
# $sound. HELPER (yes, no or any) is whether a helper must run while it plays.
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
    local pid
    pid=$(tl_pid)
    expect_one_thread_and_helper "$pid" "${3:-yes}"
    local helpers
    helpers=$(pgrep -P "$pid" || true)
    tl_keys Escape
    tl_wait_row 1 "Thank you for playing"
    # The end waits for no helper, whatever it does.
    local start
    start=$(date +%s%N)
    tl_keys x
    while kill -0 "$pid" 2>/dev/null; do
        (($(date +%s%N) - start < 1000000000)) || tl_fail "still running a second after the last key"
        sleep 0.01
    done
    # What of the helper still runs once the game is gone.
    outliving=()
    for helper in $helpers; do kill -0 "$helper" 2>/dev/null && outliving+=("$helper"); done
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

# A copy of the game, with each helper in turn beside it. Where a helper is
# installed on this machine the copy would find that one: the missing case
# is then skipped.
mkdir "$TL_DIR/bin"
cp "$TL_BIN" "$TL_DIR/bin/trelk"
TL_BIN=$TL_DIR/bin/trelk
fake_helper() {
    printf '#!/bin/sh\n%s\n' "$1" >"$TL_DIR/bin/trelk-sound"
    chmod +x "$TL_DIR/bin/trelk-sound"
}
if [[ -e /usr/local/libexec/trelk/trelk-sound || -e /usr/libexec/trelk/trelk-sound ]]; then
    echo "a helper is installed on this machine: the missing-helper case is skipped"
else
    play_triple dummy on no
fi
# Never reads: its pipe fills and the game's writes are dropped.
fake_helper 'exec sleep 300'
play_triple dummy on any
((${#outliving[@]} > 0)) || tl_fail "the hung helper did not outlive the game (it was not started, or was waited for)"
fake_helper 'exit 3'
play_triple dummy on any
fake_helper 'head -c 16 <&3 >/dev/null'
play_triple dummy on any
echo PASS
