#!/usr/bin/env bash
# Desktop smoke test: builds wrenhollow (release preset, or $WH_DESKTOP_PRESET), runs it in a window on a virtual X server
# (Xvfb, Mesa's llvmpipe) for a few seconds of frames and checks that its last frame is a picture.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
preset=${WH_DESKTOP_PRESET:-release}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)" --target wrenhollow

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
shot="$out/desktop.png"
# 240 frames: the init scene hands over to the game scene after 0.89 s and the level spawns.
xvfb-run -a -s "-screen 0 1280x720x24" \
    "build/$preset/wrenhollow" --frames 240 --prefs-dir "$out/prefs" --screenshot "$shot" 2>&1 | tee "$out/log" | tail -n 20
grep -q "platform: window" "$out/log" || { echo "desktop smoke test: no window was opened" >&2; exit 1; }
[[ -s "$shot" ]] || { echo "desktop smoke test: no screenshot written" >&2; exit 1; }
node web/tests/png.js "$shot" 0.02 || { echo "desktop smoke test: the window's last frame looks blank" >&2; exit 1; }
echo "desktop smoke test: passed"
