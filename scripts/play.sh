#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in the folder this
# script was started from, where the game keeps its files. Arguments go to
# the game (--help, --version).
caller=$PWD
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ensure_packages "${BUILD_PACKAGES[@]}"
# The first build takes a while; say so rather than leave a silent terminal.
echo "Building Trelk in build/release (its log: build/release.log)..."
build_tree build/release -DCMAKE_BUILD_TYPE=Release -DTRELK_TESTS=OFF
game=$PWD/build/release/trelk
cd "$caller"
exec "$game" "$@"
