#!/usr/bin/env bash
# Builds and runs the game: in a window where a display exists, else headless (the program says which).
#   scripts/run.sh [options]                 options go to the program; see README.md. A headless run
#                                            without --input plays the shipped drag script of the first
#                                            level (scripts/input/level1-drag.jsonl) to its end.
#   scripts/run.sh --headless --bot [--levels N]
#                                            a scripted player plays N levels (default 20) in a row, one
#                                            line per level; exits non-zero when a level never ends
#   scripts/run.sh --web [--host ADDR] [--port N]
#                                            builds the web version and serves it on 127.0.0.1:8080 (or ADDR,
#                                            e.g. 0.0.0.0 so that a phone on the same network can play)
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ "${1:-}" == "--web" ]]; then
    shift
    host=127.0.0.1
    port=8080
    while [[ $# -gt 0 ]]; do
        case "$1" in
            --host) host=${2:?--host needs an address}; shift 2 ;;
            --port) port=${2:?--port needs a number}; shift 2 ;;
            *) echo "run.sh --web: unknown option $1 (use --host ADDR, --port N)" >&2; exit 2 ;;
        esac
    done
    scripts/deps.sh web
    scripts/build-web.sh >/dev/null
    exec node web/serve.js build/web/site --host "$host" --port "$port"
fi

scripts/deps.sh play
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target wrenhollow

# With nobody to steer, a headless run plays the first level with the shipped finger.
args=("$@")
headless=0 input=0 frames=0 bot=0
for a in "$@"; do
    case "$a" in
        --headless) headless=1 ;;
        --bot) bot=1 ;;
        --input|--input=*) input=1 ;;
        --frames|--frames=*) frames=1 ;;
    esac
done
if [[ $headless -eq 1 && $input -eq 0 && $bot -eq 0 ]]; then
    args+=(--input scripts/input/level1-drag.jsonl)
    [[ $frames -eq 1 ]] || args+=(--frames 1260)
fi
exec build/release/wrenhollow "${args[@]}"
