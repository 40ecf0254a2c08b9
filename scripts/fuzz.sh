#!/usr/bin/env bash
# Builds the fuzz targets (clang, with AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz and runs each for a while.
#
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]
#
# SECONDS per target (default 60); the targets are those of fuzz/ (default
# all of them): items numbers scores config music_macro keys description parameters game. Up to
# TRELK_JOBS targets (default: every core) run at once, each in libFuzzer's
# fork mode so that it goes on after a crash. Prints, per target, the
# executions, the crashes and what they were; each crashing input is kept in
# build/fuzz/findings/<target>/ and the corpus grown in build/fuzz/corpus/.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
seconds=60
if [[ ${1:-} =~ ^[0-9]+$ ]]; then seconds=$1; shift; fi
all=(items numbers scores config music_macro keys description parameters game)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")
for target in "${targets[@]}"; do
  [[ " ${all[*]} " == *" $target "* ]] || { echo "no fuzz target named $target (there are: ${all[*]})" >&2; exit 2; }
done

ensure_packages "${BUILD_PACKAGES[@]}" clang-14 libclang-rt-14-dev
build_tree build/fuzz -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Debug -DTRELK_FUZZ=ON -DTRELK_TESTS=OFF

fuzz_one() {
  local target=$1
  local corpus=build/fuzz/corpus/$target findings=build/fuzz/findings/$target
  mkdir -p "$corpus" "$findings"
  build/fuzz/fuzz/${target}_fuzz -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -artifact_prefix="$findings/" \
    "$corpus" "fuzz/corpus/$target" >"build/fuzz/$target.fuzz.log" 2>&1 || true
}

summarise() {
  local target=$1
  local log=build/fuzz/$target.fuzz.log
  local last executions crashes
  last=$(grep -E '^#[0-9]+: cov:' "$log" | tail -1)
  executions=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$last")
  crashes=$(sed -nE 's#.*oom/timeout/crash: ([0-9]+)/([0-9]+)/([0-9]+).*#\3 crashes, \2 timeouts, \1 out of memory#p' <<<"$last")
  printf '%-12s %12s executions  %s\n' "$target" "${executions:-?}" "${crashes:-no statistics: see $log}"
  # Fork mode keeps its children's output to itself: each kept input is run
  # once more to say what it broke.
  local input reason
  for input in "build/fuzz/findings/$target"/crash-* "build/fuzz/findings/$target"/timeout-* \
               "build/fuzz/findings/$target"/oom-*; do
    [ -f "$input" ] || continue
    reason=$(build/fuzz/fuzz/${target}_fuzz -runs=1 -timeout=10 -rss_limit_mb=1024 "$input" 2>&1 |
      grep -oE 'fuzz property broken: .*|runtime error: .*|ERROR: (AddressSanitizer|LeakSanitizer): [a-z-]+|ERROR: libFuzzer: (timeout|out-of-memory)[^(]*' |
      head -1 || true)
    echo "${reason:-(does not fail when run again)}"
  done | sed -E 's/0x[0-9a-f]+/0x.../g' | sort | uniq -c | sed 's/^/              /'
}

echo "Fuzzing ${targets[*]} for $seconds s each"
running=0
for target in "${targets[@]}"; do
  fuzz_one "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$(build_jobs)" ]; then wait -n; running=$((running - 1)); fi
done
wait
for target in "${targets[@]}"; do summarise "$target"; done
