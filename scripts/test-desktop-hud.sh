#!/usr/bin/env bash
# Desktop screens test: runs wrenhollow in a window on a virtual X server (Xvfb, Mesa's llvmpipe) and checks
# the screen flow by mouse, from the program's trace: the tap-to-start screen comes up once the level has
# spawned and nothing starts before a click; a click (xdotool, through the X server like a real mouse)
# enters play and brings up the HUD; the HUD's money text follows the run's money. Keeps the window's last
# frame of each run, desktop-start-screen.png and desktop-hud-in-play.png, in $WH_DESKTOP_ARTEFACTS (by
# default build/<preset>/artefacts). Builds the release preset, or $WH_DESKTOP_PRESET.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
command -v xdotool >/dev/null || { echo "desktop screens test: xdotool is missing (scripts/deps.sh test)" >&2; exit 1; }
preset=${WH_DESKTOP_PRESET:-release}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)" --target wrenhollow

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
artefacts=${WH_DESKTOP_ARTEFACTS:-build/$preset/artefacts}
mkdir -p "$artefacts"
export WH_HUD_BIN="build/$preset/wrenhollow" WH_HUD_OUT="$out" WH_HUD_ARTEFACTS="$artefacts"

# Inside the virtual display: the start screen left alone, then a run started by a click.
xvfb-run -a -s "-screen 0 1280x720x24" bash -c '
set -euo pipefail
has() { grep -q "$2" "$1" 2>/dev/null; } # has TRACE PATTERN
# 1. The start screen, untouched for 200 frames: shown, and play never entered.
"$WH_HUD_BIN" --frames 200 --prefs-dir "$WH_HUD_OUT/prefs1" --trace "$WH_HUD_OUT/start.jsonl" \
    --screenshot "$WH_HUD_ARTEFACTS/desktop-start-screen.png" >"$WH_HUD_OUT/log1" 2>&1
has "$WH_HUD_OUT/start.jsonl" "\"event\":\"screen_shown\",\"layer\":0,\"id\":0" ||
    { echo "desktop screens test: no tap-to-start screen" >&2; exit 1; }
! has "$WH_HUD_OUT/start.jsonl" "GamePlayState" || { echo "desktop screens test: play began untouched" >&2; exit 1; }

# 2. A click on the start screen; the window ends 500 frames in, with the run under way.
trace="$WH_HUD_OUT/play.jsonl"
"$WH_HUD_BIN" --frames 500 --prefs-dir "$WH_HUD_OUT/prefs2" --trace "$trace" \
    --screenshot "$WH_HUD_ARTEFACTS/desktop-hud-in-play.png" >"$WH_HUD_OUT/log2" 2>&1 &
game=$!
stop() { kill "$game" 2>/dev/null || true; wait "$game" 2>/dev/null || true; }
trap stop EXIT
for ((i = 0; i < 300; ++i)); do
    has "$trace" "\"event\":\"screen_shown\",\"layer\":0,\"id\":0" && break
    kill -0 "$game" 2>/dev/null || { echo "desktop screens test: the game ended early" >&2; cat "$WH_HUD_OUT/log2" >&2; exit 1; }
    sleep 0.2
done
window=$(xdotool search --sync --name Wrenhollow | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove "$((X + WIDTH / 2))" "$((Y + HEIGHT * 2 / 3))" click 1
wait "$game"
trap - EXIT
node -e "
const lines = require(\"fs\").readFileSync(process.argv[1], \"utf8\").trim().split(\"\\n\").map(JSON.parse);
const at = (f) => lines.findIndex(f);
const fail = (m) => { console.error(\"desktop screens test: \" + m); process.exit(1); };
const play = at((e) => e.event === \"state_entered\" && e.state === \"GamePlayState\");
if (play < 0) fail(\"the click did not start play\");
const hud = at((e) => e.event === \"screen_shown\" && e.layer === 0 && e.id === 1);
if (hud < 0 || lines[hud].frame !== lines[play].frame) fail(\"the HUD did not come up with play\");
const money = lines.filter((e) => e.event === \"money\" && e.frame > lines[play].frame);
if (!money.length) fail(\"no money changed during the run\");
const last = money[money.length - 1];
const shown = lines.filter((e) => e.event === \"hud\" && e.frame >= last.frame);
if (!shown.length || shown[0].money !== last.value + \"$\")
    fail(\"the HUD did not show the money \" + last.value + \": \" + JSON.stringify(shown[0]));
console.log(\"desktop screens test: play at frame \" + lines[play].frame + \", HUD shows \" + shown[0].money +
            \" from frame \" + shown[0].frame + \" (money \" + last.value + \" at frame \" + last.frame + \")\");
" "$trace"
' || { echo "desktop screens test: failed" >&2; tail -n 20 "$out/log2" >&2 || true; exit 1; }
node web/tests/png.js "$artefacts/desktop-hud-in-play.png" 0.02 >/dev/null ||
    { echo "desktop screens test: the last frame looks blank" >&2; exit 1; }
echo "desktop screens test: passed; screenshots in $artefacts"
