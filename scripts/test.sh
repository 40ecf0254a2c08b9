#!/usr/bin/env bash
# Installs what is missing, builds the game and its tests in each tree and runs
# every test: Release (with the benchmarks), AddressSanitizer +
# UndefinedBehaviorSanitizer, ThreadSanitizer, and the fuzz targets on their
# seed corpora (clang). Prints a line per tree, the failures in full and
# ctest's summary; each tree's whole output is in <tree>/ctest.log.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ensure_packages "${BUILD_PACKAGES[@]}" libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev tmux locales python3 \
  dpkg-dev debhelper lintian file groff-base clang-14 libclang-rt-14-dev ncurses-term
status=0
started=$SECONDS
run() {
  local name=$1 dir=$2; shift 2
  local begin=$SECONDS
  echo "== $name ($dir): building"
  if ! build_tree "$dir" "$@"; then status=1; return; fi
  echo "== $name: built in $((SECONDS - begin)) s, testing"
  begin=$SECONDS
  test_tree "$dir" || status=1
  echo "== $name: tested in $((SECONDS - begin)) s"
}
run release build/test-release -DCMAKE_BUILD_TYPE=Release -DTRELK_BENCH=ON
run address+undefined build/test-sanitize -DCMAKE_BUILD_TYPE=Debug -DTRELK_SANITIZE=ON
run thread build/test-thread -DCMAKE_BUILD_TYPE=Debug -DTRELK_SANITIZE=thread
run fuzz build/test-fuzz -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Debug -DTRELK_FUZZ=ON -DTRELK_TESTS=OFF
echo "== all trees in $((SECONDS - started)) s: $([ $status = 0 ] && echo passed || echo FAILED)"
exit $status
