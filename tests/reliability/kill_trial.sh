#!/usr/bin/env bash
# The SIGKILL save trial: kills a save at random moments, KILLS times for each
# of the two saves (the scores at the end of a game, the configuration), and
# checks after every kill that the file holds either its old contents or the
# new ones, complete, and after the next save that no temporary file is left.
# A save removes only leftovers untouched for a minute, so each kill's
# leftover is dated back two minutes before the next save, as if that save
# came later.
#
#   tests/reliability/kill_trial.sh [KILLS]      # default 500 per save
#
# The save runs in a small driver built from this tree (the same store and
# save code the game runs) under an LD_PRELOAD shim that holds every write,
# fsync, link and rename back by TRELK_SHIM_DELAY_US (default 2000), so the
# kills land inside the saves.
set -euo pipefail
kills=${1:-500}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/reliability
mkdir -p "$build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target trelk_flow -j "${JOBS:-4}" >/dev/null
g++ -std=c++20 -O2 -I"$root" "$root/tests/reliability/save_driver.cpp" \
    "$build/flow/libtrelk_flow.a" "$build/config/libtrelk_config.a" "$build/game/libtrelk_game.a" \
    "$build/console/libtrelk_console.a" -o "$build/save_driver"
gcc -O2 -shared -fPIC "$root/tests/reliability/slow_save_shim.c" -o "$build/slow_save_shim.so" -ldl
driver=$build/save_driver
shim=$build/slow_save_shim.so
export TRELK_SHIM_DELAY_US=${TRELK_SHIM_DELAY_US:-2000}

work=$(mktemp -d "${TMPDIR:-/tmp}/trelk-kill.XXXXXX")
trap 'rm -rf "$work"' EXIT

temporaries() { find "$1" -maxdepth 1 -name '.*.trelk-save-??????' -type f | wc -l; }
age_temporaries() { find "$1" -maxdepth 1 -name '.*.trelk-save-??????' -type f -exec touch -d '2 minutes ago' {} +; }

status=0
for save in scores config; do
    file=trelk.HIS
    [[ $save == config ]] && file=AB.cfg
    dir=$work/$save
    mkdir -p "$dir"
    "$driver" "$save" "$dir"  # a complete file to start from
    old_kept=0 new_found=0 left_at_kill=0 left_after_next=0 bad=0
    # The longest a save takes under the shim, in microseconds: kills are
    # spread over it and a little beyond.
    span=$((TRELK_SHIM_DELAY_US * 8))
    for ((i = 0; i < kills; i++)); do
        # What a save would write now, worked out on a copy without delays.
        rm -rf "$work/expect" && cp -a "$dir" "$work/expect"
        find "$work/expect" -maxdepth 1 -name '.*.trelk-save-??????' -delete
        "$driver" "$save" "$work/expect"
        age_temporaries "$dir"
        before=$(temporaries "$dir")
        old=$(od -An -c "$dir/$file")
        new=$(od -An -c "$work/expect/$file")

        LD_PRELOAD=$shim "$driver" "$save" "$dir" &
        pid=$!
        wait_us=$(((RANDOM * 32768 + RANDOM) % span))
        sleep "$(printf '0.%06d' "$wait_us")"
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true

        now=$(od -An -c "$dir/$file")
        if [[ $now == "$old" ]]; then
            ((old_kept += 1))
        elif [[ $now == "$new" ]]; then
            ((new_found += 1))
        else
            ((bad += 1))
            echo "kill $i of the $save save: $file is neither the old nor the new file" >&2
        fi
        after=$(temporaries "$dir")
        ((after > 0)) && ((left_at_kill += 1))
        # The stale file of a kill goes at the next save.
        ((before > 0)) && ((after >= before)) && [[ $now != "$old" ]] && ((left_after_next += 1))
    done
    age_temporaries "$dir"
    "$driver" "$save" "$dir"  # one save to the end: nothing of ours is left
    final=$(temporaries "$dir")
    echo "$save save: $kills kills; old file kept $old_kept, new file complete $new_found, incomplete $bad;" \
         "a temporary file right after the kill $left_at_kill, still there after the next save $((left_after_next + final))"
    ((bad == 0 && final == 0 && left_after_next == 0)) || status=1
done
exit $status
