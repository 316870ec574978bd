#!/usr/bin/env node
// Browser tests of the web build: `node web/tests/run.js SITE_DIR`. Serves the build on 127.0.0.1 (a free
// port), drives Debian's Chromium headless through playwright-core, and checks that the first frame comes
// quickly, that the canvas shows a picture, that real touch taps and a sideways drag reach the game, and
// that a tap starts the run and a drag steers the player by the steering formula, that the tap-to-start screen
// gives way to the HUD whose money follows the run and whose buttons take taps by name (screenshots of both
// screens are kept in $WH_WEB_ARTEFACTS, by default build/web/artefacts: start-screen.png, hud-in-play.png),
// that the first level plays by touch to its result (round-completed.png kept beside them), whose next button
// brings up the second level, the level number saved at once and read back after a reload,
// that the pinned headless run gives the native build's trace hash, and that a preference written by the
// game survives a reload and a browser restart.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { chromium } = require('playwright-core');
const { serve } = require('../serve');
const png = require('./png');
const steering = require('./steering');
const level = require('./level');

const FIRST_FRAME_LIMIT_MS = 2000;
// Waits on game state, not on fixed frame counts: generous for a slow 2-core machine under software
// rendering, short enough that a broken build fails within minutes.
const STEP_LIMIT_MS = 30000;  // one input step reaching the game
const LEVEL_LIMIT_MS = 30000; // the level showing after the first frame
const site = path.resolve(process.argv[2] || path.join(__dirname, '../../build/web/site'));
// The browser tests' build of the page (test content packed under /fixtures) beside the site.
const testSite = path.join(path.dirname(site), 'site-tests');
const artefacts = path.resolve(process.env.WH_WEB_ARTEFACTS || path.join(path.dirname(site), 'artefacts'));

function findChromium() {
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try { return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim(); } catch (e) { /* next */ }
  }
  throw new Error('no Chromium on PATH (Debian package: chromium)');
}

const launchArgs = ['--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update',
                    '--disable-sync', '--enable-unsafe-swiftshader', '--use-angle=swiftshader'];
const contextOptions = { hasTouch: true, isMobile: true, viewport: { width: 390, height: 700 }, deviceScaleFactor: 1 };

const results = [];
let failed = 0;
async function check(name, fn) {
  const start = Date.now();
  try {
    const note = await fn();
    results.push(`ok   ${name}${note ? ` (${note})` : ''} [${Date.now() - start} ms]`);
  } catch (e) {
    ++failed;
    results.push(`FAIL ${name}: ${e.message}`);
  }
  console.log(results[results.length - 1]);
}
function expect(condition, message) { if (!condition) throw new Error(message); }

async function waitFrames(page, count, timeout = 10000) {
  await page.waitForFunction((n) => window.whState && window.whState.frames >= n, count, { timeout });
}
async function state(page) { return page.evaluate(() => JSON.parse(JSON.stringify(window.whState))); }

// The headless run tests/data/trace-hash.txt pins: input, frames, seed and the hash its trace gives.
function pinnedRun() {
  const file = path.join(__dirname, '../../tests/data/trace-hash.txt');
  const values = {};
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    if (!line || line.startsWith('#')) continue;
    const space = line.indexOf(' ');
    if (space > 0) values[line.slice(0, space)] = line.slice(space + 1);
  }
  return values;
}

function watchConsole(page, lines) {
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push(`page error: ${e.message}`));
}

async function main() {
  for (const f of ['index.html', 'wrenhollow.js', 'wrenhollow.wasm'])
    if (!fs.existsSync(path.join(site, f))) throw new Error(`${path.join(site, f)} is missing: build the web preset first`);
  const { server, url } = await serve(site);
  const executablePath = findChromium();
  console.log(`web tests: ${url} in ${executablePath}`);
  const browser = await chromium.launch({ executablePath, headless: true, args: launchArgs });
  const log = [];
  try {
    const context = await browser.newContext(contextOptions);
    const page = await context.newPage();
    watchConsole(page, log);

    await check('first frame within 2 s of navigation', async () => {
      // A warm-up load first: the first page after the browser starts pays for the browser itself.
      await page.goto(url);
      await waitFrames(page, 1, 20000);
      const cold = (await state(page)).firstFrameMs;
      await page.goto(url);
      await waitFrames(page, 1, 20000);
      const s = await state(page);
      expect(!s.error, `the page reported an error: ${s.error}`);
      expect(s.firstFrameMs > 0, 'no first-frame time');
      expect(s.firstFrameMs <= FIRST_FRAME_LIMIT_MS, `first frame after ${s.firstFrameMs.toFixed(0)} ms`);
      const hidden = await page.$eval('#loading', (e) => e.classList.contains('done'));
      expect(hidden, 'the loading indicator is still shown');
      return `first frame ${s.firstFrameMs.toFixed(0)} ms after navigation; ${cold.toFixed(0)} ms for the browser's first page`;
    });

    await check('canvas fills the page and shows a picture', async () => {
      await waitFrames(page, 30, STEP_LIMIT_MS);
      const s = await state(page);
      expect(s.width === 390 && s.height === 700, `canvas drawing buffer ${s.width}x${s.height}, page 390x700`);
      // The init scene hands over to the game scene and the level spawns within a few seconds.
      let v = null;
      for (const deadline = Date.now() + LEVEL_LIMIT_MS; Date.now() < deadline; await page.waitForTimeout(400)) {
        const shot = await page.screenshot();
        if (process.env.WH_WEB_SCREENSHOT) fs.writeFileSync(process.env.WH_WEB_SCREENSHOT, shot);
        v = png.variety(png.decode(shot));
        if (v.otherFraction >= 0.02 && v.commonColours >= 2) break;
      }
      expect(v.otherFraction >= 0.02 && v.commonColours >= 2,
             `looks blank: ${(v.otherFraction * 100).toFixed(1)} % off the main colour, ${v.commonColours} colours`);
      const after = await state(page);
      return `${(v.otherFraction * 100).toFixed(0)} % off the main colour, ${v.commonColours} colours; ` +
             `${after.frameMs.toFixed(2)} ms of work per frame over ${after.frames} frames (loading and the start screen)`;
    });

    await check('touch taps reach the game', async () => {
      const before = await state(page);
      await page.touchscreen.tap(195, 350);
      await page.waitForFunction((n) => window.whState.pointerUps >= n + 1, before.pointerUps, { timeout: STEP_LIMIT_MS });
      await page.touchscreen.tap(100, 500);
      await page.waitForFunction((n) => window.whState.pointerUps >= n + 2, before.pointerUps, { timeout: STEP_LIMIT_MS });
      const s = await state(page);
      expect(s.pointerDowns === before.pointerDowns + 2, `downs ${before.pointerDowns} -> ${s.pointerDowns}`);
      expect(s.touchEvents >= before.touchEvents + 4, 'touch events did not come through the touch API');
      // y is up in the game: a tap at page y 500 of 700 is at 200.
      expect(Math.abs(s.pointerX - 100) <= 1 && Math.abs(s.pointerY - 200) <= 1, `last tap at ${s.pointerX},${s.pointerY}`);
      return `${s.pointerDowns - before.pointerDowns} presses, last at ${s.pointerX},${s.pointerY}`;
    });

    await check('a sideways touch drag reaches the game', async () => {
      const cdp = await context.newCDPSession(page);
      const before = await state(page);
      const point = (x, y) => [{ x, y, id: 7, radiusX: 4, radiusY: 4, force: 1 }];
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(80, 400) });
      // The game must have taken the press before the finger moves, or the press and the first move share
      // a frame and the drag reads shorter on a busy machine.
      await page.waitForFunction((n) => window.whState.pointerDowns > n, before.pointerDowns, { timeout: STEP_LIMIT_MS });
      for (let x = 100; x <= 300; x += 20) {
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(x, 400) });
        await page.waitForTimeout(20);
      }
      // The game has seen the finger at the end of the drag, still down, before it lifts.
      await page.waitForFunction(() => window.whState.pointerHeld && Math.abs(window.whState.pointerX - 300) <= 1,
                                 null, { timeout: STEP_LIMIT_MS });
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      await page.waitForFunction((n) => window.whState.pointerUps > n, before.pointerUps, { timeout: STEP_LIMIT_MS });
      const s = await state(page);
      expect(s.dragMaxDx >= 200, `the game saw a drag of ${s.dragMaxDx} px, 220 were dragged`);
      expect(Math.abs(s.pointerX - 300) <= 1, `released at x ${s.pointerX}`);
      return `dragged ${s.dragMaxDx} px`;
    });
    await context.close();

    await check('on a high-density screen the canvas has device pixels and taps land on them', async () => {
      const dense = await browser.newContext({ ...contextOptions, deviceScaleFactor: 2 });
      const p = await dense.newPage();
      watchConsole(p, log);
      await p.goto(url);
      await waitFrames(p, 5, 20000);
      const before = await state(p);
      await p.touchscreen.tap(100, 500);
      await p.waitForFunction((n) => window.whState.pointerUps > n, before.pointerUps, { timeout: STEP_LIMIT_MS });
      const s = await state(p);
      await dense.close();
      expect(s.width === 780 && s.height === 1400, `drawing buffer ${s.width}x${s.height} for a 390x700 page at 2x`);
      expect(Math.abs(s.pointerX - 200) <= 2 && Math.abs(s.pointerY - 400) <= 2, `tap at ${s.pointerX},${s.pointerY}`);
      return `tap at ${s.pointerX},${s.pointerY} of ${s.width}x${s.height}`;
    });

    await check('a mouse drag on a desktop browser reaches the game as the pointer', async () => {
      const desktop = await browser.newContext({ viewport: { width: 800, height: 600 } });
      const p = await desktop.newPage();
      watchConsole(p, log);
      await p.goto(url);
      await waitFrames(p, 5, 20000);
      const before = await state(p);
      await p.mouse.move(100, 300);
      await p.mouse.down();
      await p.waitForFunction((n) => window.whState.pointerDowns > n, before.pointerDowns, { timeout: STEP_LIMIT_MS });
      await p.mouse.move(400, 300, { steps: 12 });
      await p.waitForFunction(() => window.whState.pointerHeld && Math.abs(window.whState.pointerX - 400) <= 1,
                              null, { timeout: STEP_LIMIT_MS });
      await p.mouse.up();
      await p.waitForFunction((n) => window.whState.pointerUps > n, before.pointerUps, { timeout: STEP_LIMIT_MS });
      const s = await state(p);
      await desktop.close();
      expect(s.pointerDowns === before.pointerDowns + 1, `downs ${before.pointerDowns} -> ${s.pointerDowns}`);
      expect(s.dragMaxDx >= 280, `the game saw a drag of ${s.dragMaxDx} px, 300 were dragged`);
      expect(Math.abs(s.pointerX - 400) <= 1 && Math.abs(s.pointerY - 300) <= 1, `released at ${s.pointerX},${s.pointerY}`);
      return `dragged ${s.dragMaxDx} px`;
    });

    await check('a tap starts the run and a touch drag steers the player by the steering formula', async () => {
      const ctx = await browser.newContext(contextOptions);
      const p = await ctx.newPage();
      watchConsole(p, log);
      try {
        await p.goto(url);
        // The level has spawned once the player exists.
        await p.waitForFunction(() => window.whState.game && window.whState.game.player === 1, null, { timeout: LEVEL_LIMIT_MS });
        const cdp = await ctx.newCDPSession(p);
        const point = (x, y) => [{ x, y, id: 3, radiusX: 4, radiusY: 4, force: 1 }];
        const downs = (await state(p)).pointerDowns;
        await p.touchscreen.tap(195, 350);
        const started = await p.waitForFunction((n) => window.whState.game.state === n, steering.playState, { timeout: STEP_LIMIT_MS })
          .then(() => true, () => false);
        await p.waitForFunction((n) => window.whState.pointerUps > n, downs, { timeout: STEP_LIMIT_MS });
        const before = await state(p);
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(steering.fromCss, 450) });
        // The press must be taken before the finger moves, or the first move is lost with it.
        await p.waitForFunction((n) => window.whState.pointerDowns > n, before.pointerDowns, { timeout: STEP_LIMIT_MS });
        // And a frame of the game must have seen it held: a move in the frame of the press is part of where
        // the hold begins, not of the drag (a loaded machine runs few frames between two events).
        await waitFrames(p, (await state(p)).frames + 2, STEP_LIMIT_MS);
        for (let x = steering.fromCss + 15; x <= steering.toCss; x += 15) {
          await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(x, 450) });
          await p.waitForTimeout(20);
        }
        await p.waitForFunction((x) => window.whState.pointerHeld && Math.abs(window.whState.pointerX - x) <= 1,
                                steering.toCss * contextOptions.deviceScaleFactor, { timeout: STEP_LIMIT_MS });
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
        await p.waitForFunction((n) => window.whState.pointerUps > n, before.pointerUps, { timeout: STEP_LIMIT_MS });
        await waitFrames(p, (await state(p)).frames + 2, STEP_LIMIT_MS);
        const after = await state(p);
        const dragDevicePx = (steering.toCss - steering.fromCss) * contextOptions.deviceScaleFactor;
        const r = steering.expect(before.game, after.game, dragDevicePx, after.width);
        expect(started, `the tap did not start play: state ${after.game.state} (${steering.playState} is play); ${r.text}`);
        expect(r.ok, r.text);
        return r.text;
      } finally {
        await ctx.close();
      }
    });

    await check('the tap-to-start screen gives way to the HUD, whose money follows the run and whose buttons take taps', async () => {
      // A phone: 390 x 844 CSS pixels at twice the density.
      const phone = { ...contextOptions, viewport: { width: 390, height: 844 }, deviceScaleFactor: 2 };
      const ctx = await browser.newContext(phone);
      const p = await ctx.newPage();
      watchConsole(p, log);
      const screenIs = (id) => p.waitForFunction((n) => window.whState.screens && window.whState.screens['0'] === n, id,
                                                 { timeout: LEVEL_LIMIT_MS });
      const settle = () => p.waitForTimeout(700); // the screens' fades take 0.25 to 0.35 s
      const tapButton = async (name) => {
        const b = (await state(p)).buttons.find((x) => x.name === name);
        expect(b, `no button ${name} among ${JSON.stringify((await state(p)).buttons)}`);
        await p.touchscreen.tap(b.x + b.w / 2, b.y + b.h / 2);
      };
      try {
        fs.mkdirSync(artefacts, { recursive: true });
        await p.goto(url);
        await screenIs(0);
        let s = await state(p);
        expect(s.game.state === 1, `the tap-to-start screen came up in state ${s.game.state}, not NextLevelState`);
        expect(s.hud.level === 'LEVEL 1', `the start screen shows the level as ${JSON.stringify(s.hud.level)}`);
        await settle();
        fs.writeFileSync(path.join(artefacts, 'start-screen.png'), await p.screenshot());

        await p.touchscreen.tap(195, 600);
        await screenIs(1);
        await p.waitForFunction((n) => window.whState.game.state === n, steering.playState, { timeout: STEP_LIMIT_MS });
        s = await state(p);
        expect(s.hud.level === 'LEVEL 1', `the HUD shows the level as ${JSON.stringify(s.hud.level)}`);
        const playFrom = s; // the page's frameMs is the mean since the first frame: the play's own is the difference
        const startMoney = s.game.money;
        await p.waitForFunction((m) => window.whState.hud && window.whState.hud.money === `${m}$`, startMoney,
                                { timeout: STEP_LIMIT_MS });
        // The player walks into the road's first money objects on its own.
        await p.waitForFunction((m) => window.whState.game.money !== m, startMoney, { timeout: LEVEL_LIMIT_MS });
        await p.waitForFunction(() => window.whState.hud.money === `${window.whState.game.money}$`, null,
                                { timeout: STEP_LIMIT_MS });
        s = await state(p);
        fs.writeFileSync(path.join(artefacts, 'hud-in-play.png'), await p.screenshot());
        const playFrames = s.frames - playFrom.frames;
        const playWorkMs = playFrames > 0 ? (s.frameMs * s.frames - playFrom.frameMs * playFrom.frames) / playFrames : 0;
        const note = `money ${startMoney} -> ${s.hud.money}; ` +
                     `${playWorkMs.toFixed(2)} ms of main-thread work per frame of play over ${playFrames} frames`;

        // A named button is tapped where the read-out says it is: the settings button opens its panel.
        await tapButton('SettingsButton');
        await p.waitForFunction(() => window.whState.buttons.some((b) => b.name === 'CloseButton'), null,
                                { timeout: STEP_LIMIT_MS });
        const settings = (await state(p)).buttons.find((b) => b.name === 'SettingsButton');
        expect(settings.x >= 0 && settings.y >= 0 && settings.x + settings.w <= 390 && settings.y + settings.h <= 844,
               `the settings button lies off the page: ${JSON.stringify(settings)}`);
        await tapButton('CloseButton');
        await p.waitForFunction(() => !window.whState.buttons.some((b) => b.name === 'CloseButton'), null,
                                { timeout: STEP_LIMIT_MS });
        return `${note}; screenshots in ${artefacts}`;
      } finally {
        await ctx.close();
      }
    });

    await check('the first level plays by touch to its result, the next button brings up level 2, and the saved level survives a reload', async () => {
      const ctx = await browser.newContext(contextOptions);
      const p = await ctx.newPage();
      const lines = [];
      watchConsole(p, lines);
      watchConsole(p, log);
      const steps = [];
      const player = new level.TouchPlayer(p, await ctx.newCDPSession(p), contextOptions.viewport.width, steps);
      const savedLevel = () => p.evaluate((k) => Module.ccall('wh_prefs_get', 'number', ['string', 'number'], [k, -1]),
                                          level.SavedLevelKey);
      const started = Date.now();
      try {
        fs.mkdirSync(artefacts, { recursive: true });
        await p.goto(url);
        await player.until((s) => s.screens && s.screens['0'] === 0 && s.game.player === 1, null, level.LoadFrames,
                           'the first level under the tap-to-start screen');
        let s = await player.state();
        expect(s.hud.level === 'LEVEL 1', `a fresh page starts on ${JSON.stringify(s.hud.level)}`);
        const playStart = await player.startRun(195, 450);
        await player.steer(level.readScript(), playStart);
        // The barrier, the pedestals and the finish walk need no finger; the sprint button shows at the race.
        await player.until((st, a) => st.game.state === a.finish || st.game.state >= a.completed,
                           { finish: level.FinishState, completed: level.CompletedState }, level.RoadFrames,
                           'the finish after the last drag');
        s = await player.state();
        expect(s.game.state === level.FinishState, `the run ended before the finish: state ${s.game.state}, ` +
                                                   `money ${s.game.money}; ${steps.join('; ')}`);
        const finishMoney = s.game.money, finishWealth = s.game.wealth;
        const taps = await player.tapUntil('SprintButton', (st) => st.game.state >= level.CompletedState,
                                           level.SprintFrames, 'the sprint race ending');
        await player.until((st, id) => st.screens['0'] === id && st.buttons.some((b) => b.name === 'NextButton'),
                           level.CompletedScreen, level.ScreenFrames, 'the round-completed screen with its next button');
        s = await player.state();
        expect(s.game.state === level.CompletedState, `the level ended in state ${s.game.state}, not RoundCompletedState`);
        expect(lines.some((l) => /race_ended place [123], won/.test(l)), 'no won race on the console');
        // Saved as the level ends, before any button.
        const saved = await savedLevel();
        expect(saved === 1, `${level.SavedLevelKey} is ${saved} on the result screen, 1 after the first level`);
        await p.waitForTimeout(700); // the screen's fade
        fs.writeFileSync(path.join(artefacts, 'round-completed.png'), await p.screenshot());

        await player.tapUntil('NextButton', (st) => st.game.state === level.NextLevelState, level.ScreenFrames,
                              'the next button taking a tap');
        await player.until((st) => st.screens['0'] === 0 && st.game.player === 1 && st.hud.level === 'LEVEL 2', null,
                           level.LoadFrames, 'the second level under the tap-to-start screen');
        expect(lines.some((l) => l.includes('level_spawned Levels/Level02')), 'Levels/Level02 was not spawned');

        await p.reload();
        await player.until((st) => st.screens && st.screens['0'] === 0 && st.game.player === 1, null, level.LoadFrames,
                           'a level under the tap-to-start screen after the reload');
        s = await player.state();
        const reloaded = await savedLevel();
        expect(reloaded === 1, `after a reload ${level.SavedLevelKey} is ${reloaded}`);
        expect(s.hud.level === 'LEVEL 2', `after a reload the start screen shows ${JSON.stringify(s.hud.level)}`);
        return `finish with money ${finishMoney}, wealth ${finishWealth}, drags up to ` +
               `${Math.round(player.latestStart * 1000)} ms of game time late; ${taps} sprint taps; ` +
               `${Math.round((Date.now() - started) / 1000)} s; round-completed.png in ${artefacts}`;
      } finally {
        await ctx.close();
      }
    });

    await check('a wiring fault in the content shows its message on the page and stops the game', async () => {
      const { server: testServer, url: testUrl } = await serve(testSite);
      const ctx = await browser.newContext(contextOptions);
      const p = await ctx.newPage();
      const lines = [];
      watchConsole(p, lines);
      try {
        await p.goto(`${testUrl}?assets=/fixtures/missing-injection`);
        await p.waitForFunction(() => window.whState && window.whState.error, null, { timeout: 20000 });
        const panel = await p.$eval('#error', (e) => ({ text: e.textContent, shown: !e.hidden && e.offsetHeight > 0 }));
        expect(panel.shown, 'the error panel is not visible');
        for (const name of ['NeedsUnprovidedServiceSystem', 'UnprovidedService'])
          expect(panel.text.includes(name), `the panel does not name ${name}: "${panel.text}"`);
        expect(lines.some((l) => l.startsWith('[error]') && l.includes('UnprovidedService')),
               'the error was not logged at error level');
        expect(!lines.some((l) => l.startsWith('page error')), `the page threw: ${lines.filter((l) => l.startsWith('page error'))}`);
        const s = await state(p);
        expect(s.stopped === undefined || s.stopped === 1, `stopped with ${s.stopped}`);
        expect(!s.frames, `the game ran ${s.frames} frames after the error`);
        return `"${panel.text.split('\n')[0]}"`;
      } finally {
        await ctx.close();
        testServer.close();
      }
    });

    await check('the pinned headless run gives the trace hash the native build gives (tests/data/trace-hash.txt)', async () => {
      const pinned = pinnedRun();
      // The browser tests' build packs scripts/input at /input.
      expect(/^scripts\/input\/[A-Za-z0-9_.-]+$/.test(pinned.input || ''), `input ${pinned.input} is not under scripts/input`);
      const { server: testServer, url: testUrl } = await serve(testSite);
      const ctx = await browser.newContext(contextOptions);
      const p = await ctx.newPage();
      const lines = [];
      watchConsole(p, lines);
      try {
        const query = new URLSearchParams({ headless: '1', input: `/input/${path.basename(pinned.input)}`,
                                            frames: pinned.frames, seed: pinned.seed, trace: '/tmp/trace.jsonl' });
        const start = Date.now();
        await p.goto(`${testUrl}?${query}`);
        // The whole run happens inside the page's main(), so the page is watched from here, not polled.
        const prefix = 'wrenhollow: trace hash ';
        let line;
        for (const deadline = Date.now() + LEVEL_LIMIT_MS * 2; Date.now() < deadline; await new Promise((r) => setTimeout(r, 200))) {
          line = lines.find((l) => l.startsWith(prefix));
          const failure = lines.find((l) => l.startsWith('page error') || l.startsWith('[error]'));
          if (line || failure) {
            expect(!failure, `the headless run failed: ${failure}`);
            break;
          }
        }
        expect(line, `no trace hash on the console after ${Date.now() - start} ms; last lines: ${lines.slice(-5).join(' | ')}`);
        const hash = line.slice(prefix.length).trim();
        expect(hash === pinned.hash, `the web build's run of ${pinned.input} (${pinned.frames} frames, seed ${pinned.seed}) ` +
                                     `gives ${hash}, the pinned native hash is ${pinned.hash}`);
        return `${hash} after ${pinned.frames} frames, ${Date.now() - start} ms`;
      } finally {
        await ctx.close();
        testServer.close();
      }
    });

    await check('a hidden page pauses the game and a shown one resumes it where it was', async () => {
      const ctx = await browser.newContext(contextOptions);
      const p = await ctx.newPage();
      watchConsole(p, log);
      try {
        await p.goto(url);
        await p.waitForFunction(() => window.whState.game && window.whState.game.player === 1, null, { timeout: LEVEL_LIMIT_MS });
        // The browser's own hiding cannot be asked for in a headless page: the page's state is set as a hidden
        // tab has it, and the event the browser sends then is sent.
        const setHidden = (hidden) => p.evaluate((h) => {
          Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
          Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
          document.dispatchEvent(new Event('visibilitychange'));
        }, hidden);
        await setHidden(true);
        await p.waitForFunction(() => window.whState.paused === true, null, { timeout: STEP_LIMIT_MS });
        const hidden = await state(p);
        await waitFrames(p, hidden.frames + 30, STEP_LIMIT_MS);
        const still = await state(p);
        expect(still.paused && still.gameTime === hidden.gameTime,
               `the game's time ran on while hidden: ${hidden.gameTime} -> ${still.gameTime}`);
        await setHidden(false);
        await p.waitForFunction(() => window.whState.paused === false, null, { timeout: STEP_LIMIT_MS });
        await waitFrames(p, (await state(p)).frames + 10, STEP_LIMIT_MS);
        const resumed = await state(p);
        expect(resumed.gameTime > still.gameTime, `the game did not go on: ${still.gameTime} -> ${resumed.gameTime}`);
        return `game time held at ${still.gameTime.toFixed(3)} s for ${still.frames - hidden.frames} frames, then ${resumed.gameTime.toFixed(3)} s`;
      } finally {
        await ctx.close();
      }
    });

    await check('a preference written by the game survives a reload and a browser restart', async () => {
      const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'wh-web-profile-'));
      const key = 'web_test_value';
      const value = 1000 + Math.floor(Math.random() * 9000);
      try {
        let ctx = await chromium.launchPersistentContext(profile, { executablePath, headless: true, args: launchArgs, ...contextOptions });
        let p = ctx.pages()[0] || await ctx.newPage();
        await p.goto(url);
        await waitFrames(p, 2, 20000);
        await p.evaluate(([k, v]) => Module.ccall('wh_prefs_set', null, ['string', 'number'], [k, v]), [key, value]);
        await p.reload();
        await waitFrames(p, 2, 20000);
        const afterReload = await p.evaluate((k) => Module.ccall('wh_prefs_get', 'number', ['string', 'number'], [k, -1]), key);
        expect(afterReload === value, `after a reload the game reads ${afterReload}, ${value} was written`);
        await ctx.close();
        ctx = await chromium.launchPersistentContext(profile, { executablePath, headless: true, args: launchArgs, ...contextOptions });
        p = ctx.pages()[0] || await ctx.newPage();
        await p.goto(url);
        await waitFrames(p, 2, 20000);
        const afterRestart = await p.evaluate((k) => Module.ccall('wh_prefs_get', 'number', ['string', 'number'], [k, -1]), key);
        expect(afterRestart === value, `after a browser restart the game reads ${afterRestart}, ${value} was written`);
        await ctx.close();
        return `${key} = ${value} kept`;
      } finally {
        fs.rmSync(profile, { recursive: true, force: true });
      }
    });
  } finally {
    await browser.close();
    server.close();
  }
  if (failed) {
    console.log('--- page console ---');
    for (const line of log.slice(-40)) console.log(line);
  }
  console.log(failed ? `web tests: ${failed} failed` : `web tests: all ${results.length} passed`);
  process.exit(failed ? 1 : 0);
}

main().catch((e) => { console.error(`web tests: ${e.stack || e}`); process.exit(1); });
