#!/usr/bin/env bash
# Builds the web version of the game with emscripten into build/web; the page is build/web/site/
# (index.html, wrenhollow.js, wrenhollow.wasm, wrenhollow.data). Serve that folder over HTTP.
#   scripts/build-web.sh [TARGET...]    default: wrenhollow_web (the browser tests add wrenhollow_web_tests)
# The build's progress and its errors go to standard error, so that a caller hiding standard output still
# shows them; the list of the site's files goes to standard output.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh web
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(wrenhollow_web)
# The web preset sets the environment Debian's emscripten needs (NODE_PATH for node's acorn).
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)" --target "${targets[@]}" >&2
ls -l build/web/site
