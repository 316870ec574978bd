#!/usr/bin/env bash
# Desktop smoke test: builds wrenhollow (release preset, or $WH_DESKTOP_PRESET), runs it in a window on a virtual X server
# (Xvfb, Mesa's llvmpipe) for a few seconds of frames with a tap that starts the run, and checks that its last
# frame is a picture of the level in play: the road, and the colours of the level's objects on it
# (web/tests/scene.js, colours from the templates).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
preset=${WH_DESKTOP_PRESET:-release}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)" --target wrenhollow

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
shot="$out/desktop.png"
# 320 frames: the init scene hands over to the game scene after 0.89 s, the level spawns, the tap at frame 200
# starts the run.
xvfb-run -a -s "-screen 0 1280x720x24" \
    "build/$preset/wrenhollow" --frames 320 --prefs-dir "$out/prefs" --input scripts/input/level1-tap.jsonl \
    --screenshot "$shot" 2>&1 | tee "$out/log" | tail -n 20
grep -q "platform: window" "$out/log" || { echo "desktop smoke test: no window was opened" >&2; exit 1; }
[[ -s "$shot" ]] || { echo "desktop smoke test: no screenshot written" >&2; exit 1; }
node web/tests/png.js "$shot" 0.02 || { echo "desktop smoke test: the window's last frame looks blank" >&2; exit 1; }
node web/tests/scene.js --self-test >/dev/null || { node web/tests/scene.js --self-test >&2; exit 1; }
node web/tests/scene.js "$shot" assets/levels/Level01.json ||
    { echo "desktop smoke test: the window's last frame shows no level in play" >&2; exit 1; }
echo "desktop smoke test: passed"
