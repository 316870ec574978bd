#!/usr/bin/env bash
# Builds the web version of the game with emscripten into build/web; the page is build/web/site/
# (index.html, wrenhollow.js, wrenhollow.wasm, wrenhollow.data). Serve that folder over HTTP.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh web
# Debian's emscripten needs node's acorn from Debian's node packages.
export NODE_PATH=/usr/share/nodejs
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)" --target wrenhollow_web
ls -l build/web/site
