// The player's sideways steering as the game's configuration defines it, for the browser and desktop
// tests: a drag of D device pixels on a screen W device pixels wide moves the player's offset by
// HorizontalMoveSpeed × HorizontalSpeedMults[wealth level] × D / W, clamped to ±TrackWidth / 2.
//   node web/tests/steering.js state TRACE                       the run's values as a trace last told them
//   node web/tests/steering.js check BEFORE AFTER DRAG_PX WIDTH_PX  (BEFORE, AFTER: JSON from `state`)
'use strict';
const fs = require('fs');
const path = require('path');

const config = JSON.parse(fs.readFileSync(path.join(__dirname, '../../assets/config/GameConfig.json'), 'utf8'));
// game::ReportedState's number for the play state (the page's whState.game.state).
const playState = 2;
const fromCss = 150, toCss = 210; // the browser test's drag, in CSS pixels: short enough to stay inside the track
// The sum of a drag's frames is the drag, so frame splitting only costs rounding; the pointer's pixel
// rounding and the trace's 0.01 steps give the rest.
const absoluteTolerance = 0.03, relativeTolerance = 0.03;

function clamp(v, lo, hi) { return Math.min(hi, Math.max(lo, v)); }

// The offset a drag should leave from `start` at wealth level `wealth`; null when the level indexes no factor.
function steered(start, wealth, dragPx, widthPx) {
  const factor = config.HorizontalSpeedMults[wealth];
  if (factor === undefined || !(widthPx > 0)) return null;
  const half = config.TrackWidth * 0.5;
  return clamp(start + config.HorizontalMoveSpeed * factor * dragPx / widthPx, -half, half);
}

// before/after: {offsetX, wealth, state}. The wealth level may change during the drag (a pickup): either
// level's figure is accepted then.
function expect(before, after, dragPx, widthPx) {
  const wanted = [before.wealth, after.wealth].map((w) => steered(before.offsetX, w, dragPx, widthPx)).filter((v) => v !== null);
  const got = after.offsetX;
  const lead = `a drag of ${dragPx} px of ${widthPx} at wealth level ${before.wealth}`;
  if (!wanted.length)
    return { ok: false, text: `${lead}: the wealth level indexes no steering factor; offset ${before.offsetX} -> ${got}` };
  const lo = Math.min(...wanted), hi = Math.max(...wanted);
  const tolerance = absoluteTolerance + relativeTolerance * Math.abs(hi - before.offsetX);
  const ok = got >= lo - tolerance && got <= hi + tolerance;
  const text = `${lead}: offset ${before.offsetX.toFixed(3)} -> ${got.toFixed(3)}, expected ${lo.toFixed(3)}` +
               (hi !== lo ? `..${hi.toFixed(3)}` : '') + ` ± ${tolerance.toFixed(3)}`;
  return { ok, text, expected: [lo, hi], got };
}

// The run's values as the trace's lines last told them.
function traceState(file) {
  const s = { offsetX: 0, wealth: -1, state: 'None', spawned: false, frame: 0 };
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    if (!line.trim()) continue;
    let e;
    try { e = JSON.parse(line); } catch (err) { continue; } // a line being written
    s.frame = e.frame;
    if (e.event === 'offset') s.offsetX = e.x;
    else if (e.event === 'readout') s.offsetX = e.x;
    else if (e.event === 'wealth') s.wealth = e.level;
    else if (e.event === 'state_entered') s.state = e.state;
    else if (e.event === 'level_spawned') s.spawned = true;
  }
  return s;
}

module.exports = { config, playState, fromCss, toCss, steered, expect, traceState };

if (require.main === module) {
  const [mode, ...args] = process.argv.slice(2);
  if (mode === 'state') {
    console.log(JSON.stringify(traceState(args[0])));
  } else if (mode === 'check') {
    const r = expect(JSON.parse(args[0]), JSON.parse(args[1]), Number(args[2]), Number(args[3]));
    console.log(r.text);
    process.exit(r.ok ? 0 : 1);
  } else {
    console.error('usage: steering.js state TRACE | check BEFORE AFTER DRAG_PX WIDTH_PX');
    process.exit(2);
  }
}
