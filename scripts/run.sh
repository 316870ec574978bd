#!/usr/bin/env bash
# Builds and runs the game. Options are passed on to the program; see README.md.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target wrenhollow
exec build/release/wrenhollow "$@"
