#!/usr/bin/env bash
# Desktop steering test: runs wrenhollow in a window on a virtual X server (Xvfb, Mesa's llvmpipe), waits
# for the first level, clicks to start the run, drags the mouse sideways by a known number of pixels
# (xdotool, through the X server like a real mouse) and checks, from the program's trace, that the player's
# sideways offset moved by the steering formula's amount (web/tests/steering.js, from the shipped
# GameConfig). Builds the release preset, or $WH_DESKTOP_PRESET.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
command -v xdotool >/dev/null || { echo "desktop steering test: xdotool is missing (scripts/deps.sh test)" >&2; exit 1; }
preset=${WH_DESKTOP_PRESET:-release}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)" --target wrenhollow

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export WH_STEER_BIN="build/$preset/wrenhollow" WH_STEER_OUT="$out"
# The drag, in window pixels (the desktop's framebuffer has the window's size).
export WH_STEER_DRAG=320

# Inside the virtual display: start the game, drive the mouse, stop the game.
xvfb-run -a -s "-screen 0 1280x720x24" bash -c '
set -euo pipefail
trace="$WH_STEER_OUT/trace.jsonl"
"$WH_STEER_BIN" --frames 100000 --prefs-dir "$WH_STEER_OUT/prefs" --trace "$trace" >"$WH_STEER_OUT/log" 2>&1 &
game=$!
stop() { kill "$game" 2>/dev/null || true; wait "$game" 2>/dev/null || true; }
trap stop EXIT
state() { node web/tests/steering.js state "$trace"; }
wait_for() { # wait_for SECONDS JS-CONDITION-ON-s
    local deadline=$((SECONDS + $1))
    while (( SECONDS < deadline )); do
        [[ -s "$trace" ]] && state | node -e "const s = JSON.parse(require(\"fs\").readFileSync(0)); process.exit(($2) ? 0 : 1)" && return 0
        kill -0 "$game" 2>/dev/null || { echo "desktop steering test: the game ended early" >&2; cat "$WH_STEER_OUT/log" >&2; return 1; }
        sleep 0.2
    done
    return 1
}
wait_for 60 "s.spawned" || { echo "desktop steering test: the level did not spawn" >&2; exit 1; }
window=$(xdotool search --sync --name Wrenhollow | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$window")"
y=$((Y + HEIGHT * 2 / 3))
x0=$((X + WIDTH / 2 - WH_STEER_DRAG / 2))
xdotool mousemove "$((X + WIDTH / 2))" "$y" click 1
started=yes
wait_for 20 "s.state === \"GamePlayState\"" || started=no
sleep 0.3
before=$(state)
xdotool mousemove "$x0" "$y"
sleep 0.2
xdotool mousedown 1
sleep 0.3 # the press is taken in its own frame
for ((i = 1; i <= 16; ++i)); do
    xdotool mousemove "$((x0 + WH_STEER_DRAG * i / 16))" "$y"
    sleep 0.05
done
sleep 0.3
xdotool mouseup 1
sleep 0.8
after=$(state)
echo "desktop steering test: window ${WIDTH}x${HEIGHT}; before $before; after $after"
[[ $started == yes ]] || echo "desktop steering test: the click did not start play" >&2
result=0
node web/tests/steering.js check "$before" "$after" "$WH_STEER_DRAG" "$WIDTH" || result=1
[[ $started == yes ]] || result=1
exit $result
' || { echo "desktop steering test: failed" >&2; tail -n 20 "$out/log" >&2 || true; exit 1; }
echo "desktop steering test: passed"
