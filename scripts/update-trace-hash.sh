#!/usr/bin/env bash
# Rewrites the pinned trace hash (tests/data/trace-hash.txt) from a fresh headless run of the release build
# with the input script, frames and seed that file names, after a change in behaviour made on purpose.
set -euo pipefail
cd "$(dirname "$0")/.."
file=tests/data/trace-hash.txt
pinned() { sed -n "s/^$1 //p" "$file"; }
scripts/deps.sh play
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target wrenhollow >/dev/null
prefs=$(mktemp -d)
trap 'rm -rf "$prefs"' EXIT
# The game's log goes to a file, shown only when the run fails.
if ! build/release/wrenhollow --headless --input "$(pinned input)" --frames "$(pinned frames)" \
    --seed "$(pinned seed)" --prefs-dir "$prefs" --trace "$prefs/trace.jsonl" >"$prefs/out" 2>"$prefs/err"; then
    cat "$prefs/out" "$prefs/err" >&2
    echo "update-trace-hash: the run failed; the hash is left as it was" >&2
    exit 1
fi
hash=$(sed -n 's/^wrenhollow: trace hash \([0-9a-f]\{16\}\)$/\1/p' "$prefs/out")
[[ -n "$hash" ]] || { echo "update-trace-hash: the run printed no trace hash" >&2; exit 1; }
old=$(pinned hash)
sed -i "s/^hash .*/hash $hash/" "$file"
echo "update-trace-hash: $file: $old -> $hash"
