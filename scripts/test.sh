#!/usr/bin/env bash
# Installs what is missing, builds the game and its tests twice (Release, and
# with AddressSanitizer + UndefinedBehaviorSanitizer) and runs every test.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ensure_packages "${BUILD_PACKAGES[@]}" libgtest-dev libgmock-dev libbenchmark-dev tmux locales python3 dpkg-dev file groff-base
jobs=$(nproc)
build_tree build/test-release -DCMAKE_BUILD_TYPE=Release -DTRELK_BENCH=ON
build_tree build/test-sanitize -DCMAKE_BUILD_TYPE=Debug -DTRELK_SANITIZE=ON
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for tree in build/test-release build/test-sanitize; do
  echo "== $tree"
  ctest --test-dir "$tree" --output-on-failure -j "$jobs" || status=1
done
exit $status
