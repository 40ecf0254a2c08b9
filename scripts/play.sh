#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ensure_packages "${BUILD_PACKAGES[@]}"
build_tree build/release -DCMAKE_BUILD_TYPE=Release -DTRELK_TESTS=OFF
exec build/release/trelk
