// A whole level played on the page by touch, for the browser tests: the shipped drag script
// (scripts/input/level1-drag.jsonl) replayed as CDP touch drags, then taps on the sprint button as fast as
// the page takes them.
//
// The page's frames are as long as the browser makes them, so the script's frame numbers are taken as game
// time since the run started (frame / 60 s after its start tap), and each drag steers to the offset the
// script's drag gives natively: the offset the previous drag ended on plus HorizontalMoveSpeed ×
// HorizontalSpeedMults[wealth] × drag / screen width (steering.js), at the wealth level the page's run has
// then. The finger stays down between drags and follows each drag's path by the game's clock, starting on
// the frame nearest to the drag's time; a drag that ends off its offset (a pickup changed the wealth level
// under the finger) is followed by a short correcting one.
'use strict';
const fs = require('fs');
const path = require('path');
const steering = require('./steering');

const scriptFile = path.join(__dirname, '../../scripts/input/level1-drag.jsonl');
// The level number the game saves as a level is completed (levels::ProgressionInfo), counting from 0.
const SavedLevelKey = 'ls_current_level';
// game::ReportedState's numbers (whState.game.state) and the result screen's id (whState.screens).
const NextLevelState = 1, FinishState = 4, CompletedState = 5;
const CompletedScreen = 2;
// Limits in the page's frames: generous for a loaded machine under software rendering, where frames come
// more slowly but each carries more game time.
const LoadFrames = 60 * 20;   // a level loading and its tap-to-start screen showing
const RoadFrames = 60 * 20;   // the barrier, pedestals and the walk to the finish after the last drag
const SprintFrames = 60 * 40; // the walk to the start line and the race
const ScreenFrames = 60 * 5;  // a result screen showing, a button taking its tap
const ScriptFps = 60;
const OffsetTolerance = 0.12; // metres off the script's offset that a correcting drag puts right
const CorrectionSeconds = 0.05;
const PressLead = 0.1;        // s of game time a press goes down before its drag moves
const FingerY = 450;          // CSS px: below the HUD's panels, above its settings button row
const FingerMargin = 10;      // CSS px the finger keeps from the page's sides
const RecentreTime = 0.5;     // s of game time before a drag that leave room to lift and re-press the finger
const WallLimitMs = 60000;    // a backstop only: the waits count the page's frames

// The script's start tap and drags: {tapFrame, screenWidth, drags: [{frame, dx, frames}]} (dx in the script's
// pixels).
function readScript(file = scriptFile) {
  const script = { tapFrame: null, screenWidth: null, drags: [] };
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    if (!line.trim() || line.trimStart().startsWith('#')) continue;
    const e = JSON.parse(line);
    if (e.screen) script.screenWidth = e.screen[0];
    if (e.tap && script.tapFrame === null) script.tapFrame = e.frame;
    if (e.drag) script.drags.push({ frame: e.frame, dx: e.drag.to[0] - e.drag.from[0], frames: e.drag.frames || 1 });
  }
  if (script.tapFrame === null || !script.screenWidth || !script.drags.length)
    throw new Error(`${file}: no start tap, screen size or drags`);
  return script;
}

// The offset a drag across the whole screen moves the player by at `wealth` level.
function metresPerScreen(wealth) {
  return steering.config.HorizontalMoveSpeed * steering.config.HorizontalSpeedMults[wealth];
}

// Drives one page: `page` (playwright), `cdp` (its CDP session), `cssWidth` the page's width in CSS pixels at
// one device pixel per CSS pixel. `log` collects what was done, for a failure's message.
class TouchPlayer {
  constructor(page, cdp, cssWidth, log) {
    this.page = page;
    this.cdp = cdp;
    this.cssWidth = cssWidth;
    this.log = log;
    this.latestStart = 0; // s of game time the latest drag's finger began moving after its time
    this.held = false;
    this.fingerX = 0;
  }

  state() { return this.page.evaluate(() => JSON.parse(JSON.stringify(window.whState))); }

  // Waits in the page's own frames (requestAnimationFrame polling) until `predicate(whState, arg)` holds, for
  // up to `frames` of them; a page that stops making frames fails after WallLimitMs.
  async until(predicate, arg, frames, what) {
    const limit = (await this.state()).frames + frames;
    const expression = `(() => { const s = window.whState; const met = (${predicate})(s, ${JSON.stringify(arg)});
                                 return met || s.frames >= ${limit} ? { met: !!met } : null; })()`;
    const result = await this.page.waitForFunction(expression, null, { polling: 'raf', timeout: WallLimitMs })
      .then((h) => h.jsonValue(), (e) => ({ met: false, error: e.message.split('\n')[0] }));
    if (!result.met) {
      const s = await this.state();
      throw new Error(`${what}: not within ${frames} frames${result.error ? ` (${result.error})` : ''}; ` +
                      `state ${s.game.state}, money ${s.game.money}, wealth ${s.game.wealth}, ` +
                      `offset ${s.game.offsetX}, screens ${JSON.stringify(s.screens)}; ` +
                      `steps: ${this.log.slice(-6).join('; ')}`);
    }
  }

  async nextFrames(count) {
    const n = (await this.state()).frames + count;
    await this.page.waitForFunction((m) => window.whState.frames >= m, n, { polling: 'raf', timeout: WallLimitMs });
  }

  touch(type, x, y) {
    return this.cdp.send('Input.dispatchTouchEvent',
                         { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 11, radiusX: 4, radiusY: 4, force: 1 }] });
  }

  // Taps (x, y) to start the run; returns the game time of the frame that entered play, which the script's
  // start tap stands for. The page watches every frame, so that time is the entering frame's own.
  async startRun(x, y) {
    await this.page.evaluate((play) => {
      window.whPlayEntered = null;
      const watch = () => {
        const s = window.whState;
        if (s.game && s.game.state === play) window.whPlayEntered = s.gameTime;
        else requestAnimationFrame(watch);
      };
      requestAnimationFrame(watch);
    }, steering.playState);
    await this.page.touchscreen.tap(x, y);
    await this.until(() => window.whPlayEntered !== null, null, 120, 'the tap starting the run');
    const s = await this.state();
    this.playFrame = s.frames;
    this.playTime = s.gameTime;
    return this.page.evaluate(() => window.whPlayEntered);
  }

  // Puts the finger down in the middle of the page and waits until the game has taken the press.
  async press() {
    const downs = (await this.state()).pointerDowns;
    this.fingerX = Math.round(this.cssWidth / 2);
    await this.touch('touchStart', this.fingerX, FingerY);
    await this.until((st, n) => st.pointerDowns > n, downs, 120, 'a press reaching the game');
    this.held = true;
  }

  // Lifts the finger where it is and waits until the game has taken the release.
  async release() {
    const ups = (await this.state()).pointerUps;
    await this.touch('touchEnd', this.fingerX, FingerY);
    await this.until((st, n) => st.pointerUps > n, ups, 120, 'a release reaching the game');
    this.held = false;
  }

  // A sideways move of the held finger steering the player to `target` metres: it starts at game time `at`
  // (null: now) and takes `seconds` of game time, each touch move putting the finger where the drag is by
  // the game's clock (the browser hands a touch move to the page on its next frame, so a slow machine gets
  // fewer, longer steps, not a slower drag). Its length is taken as it starts, from the offset and wealth
  // level the run has then. The finger stays down between drags, as a player's thumb does, so that no
  // press or release costs frames between two close drags; one that would leave the page is put down
  // again in the middle first.
  async dragTo(target, at, seconds) {
    if (at !== null) {
      // The frame nearest to `at` starts the drag: the one after it may be a long one on a busy machine.
      const early = (await this.frameSeconds()) / 2;
      await this.until((st, t) => st.gameTime >= t, at - early, 60 * 60, `game time ${at.toFixed(2)} s`);
      this.lastStart = (await this.state()).gameTime - at;
      this.latestStart = Math.max(this.latestStart, this.lastStart);
    }
    let s = await this.state();
    let dx = this.pixelsFor(target - s.game.offsetX, s.game.wealth);
    if (!this.held || this.fingerX + dx < FingerMargin || this.fingerX + dx > this.cssWidth - FingerMargin) {
      if (this.held) await this.release();
      await this.press();
      s = await this.state();
      dx = this.pixelsFor(target - s.game.offsetX, s.game.wealth);
    }
    // A late start catches up: the finger goes where the drag is by then.
    const from = this.fingerX, start = at === null ? s.gameTime : at;
    for (let done = 0; done < 1;) {
      s = await this.state();
      done = seconds > 0 ? Math.max(0, Math.min(1, (s.gameTime - start) / seconds)) : 1;
      this.fingerX = from + dx * done;
      await this.touch('touchMove', this.fingerX, FingerY);
    }
    await this.until((st, x) => st.pointerHeld && Math.abs(st.pointerX - x) <= 1, this.fingerX, 120,
                     'the drag\'s end reaching the game');
  }

  // The mean game time a frame has taken since the run started (startRun), 1/60 s before it.
  async frameSeconds() {
    const s = await this.state();
    const frames = this.playFrame === undefined ? 0 : s.frames - this.playFrame;
    return frames > 0 ? (s.gameTime - this.playTime) / frames : 1 / 60;
  }

  // CSS pixels to drag to move the player's offset by `metres` at `wealth` level.
  pixelsFor(metres, wealth) { return (metres * this.cssWidth) / metresPerScreen(wealth); }

  // Plays the script's drags from `playStart` (the game time the run started) to its last drag, then lifts
  // the finger. Each drag steers to the offset the script's drag gives from where the previous one ended, at
  // the wealth level the run has when it begins. Between drags far enough apart the finger is put down again
  // in the middle when it has wandered off it.
  async steer(script, playStart) {
    const half = steering.config.TrackWidth / 2;
    let target = (await this.state()).game.offsetX;
    for (const d of script.drags) {
      const at = playStart + (d.frame - script.tapFrame) / ScriptFps;
      let s = await this.state();
      if (this.held && Math.abs(this.fingerX - this.cssWidth / 2) > this.cssWidth / 6 && at - s.gameTime > RecentreTime)
        await this.release();
      if (!this.held) {
        await this.until((st, a) => st.gameTime >= a.time || st.game.state !== a.play,
                         { time: at - PressLead, play: steering.playState }, 60 * 60,
                         `game time ${(at - PressLead).toFixed(2)} s`);
        if ((await this.state()).game.state === steering.playState) await this.press();
      }
      await this.until((st, a) => st.gameTime >= a.time || st.game.state !== a.play,
                       { time: at, play: steering.playState }, 60 * 60, `game time ${at.toFixed(2)} s`);
      s = await this.state();
      if (s.game.state !== steering.playState)
        throw new Error(`the run left play (state ${s.game.state}, money ${s.game.money}) before the drag of ` +
                        `frame ${d.frame}; steps: ${this.log.join('; ')}`);
      target = Math.max(-half, Math.min(half, target + (metresPerScreen(s.game.wealth) * d.dx) / script.screenWidth));
      await this.dragTo(target, at, d.frames / ScriptFps);
      s = await this.state();
      let note = `frame ${d.frame} (${Math.round(this.lastStart * 1000)} ms late, done at ` +
                 `${(s.gameTime - playStart).toFixed(2)} s): to ${target.toFixed(2)}, at ${s.game.offsetX.toFixed(2)}`;
      if (Math.abs(s.game.offsetX - target) > OffsetTolerance) {
        await this.dragTo(target, null, CorrectionSeconds);
        s = await this.state();
        note += `, corrected to ${s.game.offsetX.toFixed(2)}`;
      }
      this.log.push(note);
    }
    if (this.held) await this.release();
  }

  // Taps the named button's read-out rectangle at its centre until `done(state)` holds; returns the taps.
  async tapUntil(name, done, frameLimit, what) {
    const start = (await this.state()).frames;
    let taps = 0;
    for (;;) {
      const s = await this.state();
      if (done(s)) return taps;
      if (s.frames - start > frameLimit) throw new Error(`${what}: not within ${frameLimit} frames after ${taps} taps; ` +
                                                       `state ${s.game.state}, buttons ${JSON.stringify(s.buttons)}`);
      const b = (s.buttons || []).find((x) => x.name === name);
      if (b) {
        await this.page.touchscreen.tap(b.x + b.w / 2, b.y + b.h / 2);
        ++taps;
      }
      await this.nextFrames(1);
    }
  }
}

module.exports = {
  readScript, TouchPlayer, scriptFile, SavedLevelKey, NextLevelState, FinishState, CompletedState, CompletedScreen,
  LoadFrames, RoadFrames, SprintFrames, ScreenFrames,
};
