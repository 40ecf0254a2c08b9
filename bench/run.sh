#!/usr/bin/env bash
# The pseudo-terminal benchmark of the real binary, next to the floor program:
#   bash bench/run.sh [--reps N] [--seconds S] [--json FILE] [--markdown FILE] [--screens DIR] ...
# Builds the Release binary (build/bench/trelk) and floor (build/bench/floor)
# when they are missing or older than their sources, installs Debian's
# python3-pyte when missing, and passes every option on to bench/ptybench.py
# (`bash bench/run.sh --help` lists them). --trelk PATH measures another binary.
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
ensure_packages "${BUILD_PACKAGES[@]}" gcc python3 python3-pyte
# The game only, and at most 6 jobs: the benchmark's machine may be busy with more.
mkdir -p build/bench
if ! { cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DTRELK_TESTS=OFF &&
       cmake --build build/bench --target trelk -j 6; } >build/bench.log 2>&1; then
  cat build/bench.log >&2
  echo "Build failed in build/bench" >&2
  exit 1
fi
if [ ! -x build/bench/floor ] || [ bench/floor.c -nt build/bench/floor ]; then
  cc -O2 -Wall -Wextra -Werror -o build/bench/floor bench/floor.c
fi
trelk=(--trelk build/bench/trelk)
for arg in "$@"; do
  case $arg in --trelk|--trelk=*) trelk=() ;; esac
done
exec /usr/bin/python3 bench/ptybench.py --floor build/bench/floor "${trelk[@]}" "$@"
