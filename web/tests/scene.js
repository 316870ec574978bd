// A tolerant check that a picture shows a level in play: the road in the lower middle of the picture,
// and, for the level's objects (pickups, hazards), some pixels of their colours on or beside the road.
// Colours are matched by chromaticity (the share of each channel) and a brightness band, so that the
// lighting's shading still matches; the colours come from the road's look and the object templates.
//   node web/tests/scene.js PNG LEVEL_JSON        exits 1 when the picture is not a level in play
//   node web/tests/scene.js --self-test           checks the check on made-up pictures
'use strict';
const fs = require('fs');
const path = require('path');
const png = require('./png');

const assets = path.join(__dirname, '../../assets');
// look/RoadLook.h's defaults: the road's surface, and its centre stripe (gold, like the coins).
const road = [0.36, 0.38, 0.44];
// Templates of the run's objects: anything the player picks up or runs into.
const objectTemplates = ['Coin', 'MedPack', 'Diamond', 'Rake', 'Trap', 'Nurse', 'Walker', 'Car', 'Wall', 'Gate',
                         'Barrier', 'Pedestal', 'Girl'];
const minRoadShare = 0.15;   // of the road area
const minObjectPixels = 40;  // at 1280 x 720; scaled by the picture's size

function hex(c) { return [1, 3, 5].map((i) => parseInt(c.slice(i, i + 2), 16) / 255); }
function chroma([r, g, b]) { const s = r + g + b || 1e-6; return [r / s, g / s, b / s, (r + g + b) / 3]; }
function saturation([r, g, b]) { const hi = Math.max(r, g, b), lo = Math.min(r, g, b); return hi > 0 ? (hi - lo) / hi : 0; }

// Does a pixel (0..255) show `colour` (0..1) under some light?
function matches(p, colour, chromaTolerance) {
  const a = chroma(p.map((v) => v / 255)), b = chroma(colour);
  const d = Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
  const ratio = a[3] / (b[3] || 1e-6);
  return d <= chromaTolerance && ratio >= 0.45 && ratio <= 1.9;
}

// The distinct, saturated colours of the object templates that a level instances (greys and whites would
// match the road and its lines).
function levelObjectColours(levelFile) {
  const level = fs.readFileSync(levelFile, 'utf8');
  const colours = [];
  for (const name of objectTemplates) {
    if (!level.includes(`"templates/${name}"`)) continue;
    const text = fs.readFileSync(path.join(assets, 'templates', `${name}.json`), 'utf8');
    for (const m of text.matchAll(/"(?:Color|StartColor)":\s*"(#[0-9a-fA-F]{6})/g)) {
      const c = hex(m[1]);
      // Dark colours (hair, tyres) read as shadows.
      if (saturation(c) >= 0.45 && chroma(c)[3] >= 0.3 && !colours.some((o) => o.hex === m[1])) colours.push({ template: name, hex: m[1], rgb: c });
    }
  }
  return colours;
}

// Counts, inside the road area (the lower 85 % of the picture, its middle 70 %), the road's pixels and
// those of each object colour on the road or at its edges, row by row, leaving out the centre stripe.
function inspect(image, colours) {
  const { width, height, pixels } = image;
  const x0 = Math.floor(width * 0.15), x1 = Math.ceil(width * 0.85), y0 = Math.floor(height * 0.15);
  let roadPixels = 0, area = 0;
  const counts = colours.map(() => 0);
  const at = (x, y) => { const i = (y * width + x) * 4; return [pixels[i], pixels[i + 1], pixels[i + 2]]; };
  for (let y = y0; y < height; ++y) {
    let left = -1, right = -1;
    const rowMatches = [];
    for (let x = x0; x < x1; ++x) {
      ++area;
      const p = at(x, y);
      if (matches(p, road, 0.025)) {
        ++roadPixels;
        if (left < 0) left = x;
        right = x;
        continue;
      }
      const k = colours.findIndex((c) => matches(p, c.rgb, 0.06));
      if (k >= 0) rowMatches.push([x, k]);
    }
    if (left < 0) continue; // no road in this row: nothing on it either
    // On the road or just beside it (an object standing on its edge), not in the scenery further out.
    const centre = (left + right) / 2, half = (right - left) / 2;
    const stripeHalf = Math.max(2, half * 0.05), reach = half * 1.25 + 2;
    for (const [x, k] of rowMatches) {
      const off = Math.abs(x - centre);
      if (off > stripeHalf && off <= reach) ++counts[k];
    }
  }
  return { roadShare: roadPixels / area, counts };
}

function check(image, colours) {
  const r = inspect(image, colours);
  const scale = (image.width * image.height) / (1280 * 720);
  const objectPixels = r.counts.reduce((a, b) => a + b, 0);
  const wanted = colours.length ? Math.max(4, Math.round(minObjectPixels * scale)) : 0;
  const problems = [];
  if (r.roadShare < minRoadShare) problems.push(`the road covers ${(r.roadShare * 100).toFixed(1)} % of the road area (at least ${minRoadShare * 100} %)`);
  if (objectPixels < wanted) problems.push(`${objectPixels} pixels of the level's object colours (at least ${wanted})`);
  const byTemplate = {};
  colours.forEach((c, i) => { byTemplate[c.template] = (byTemplate[c.template] || 0) + r.counts[i]; });
  const text = `road ${(r.roadShare * 100).toFixed(1)} % of the road area; objects: ` +
               (colours.length ? Object.entries(byTemplate).map(([k, v]) => `${k} ${v}`).join(', ') : 'none in this level');
  return { ok: problems.length === 0, text: problems.length ? `${problems.join('; ')} (${text})` : text };
}

function selfTest() {
  const w = 320, h = 180;
  const make = (paint) => {
    const pixels = Buffer.alloc(w * h * 4);
    for (let y = 0; y < h; ++y) for (let x = 0; x < w; ++x) {
      const c = paint(x, y); const i = (y * w + x) * 4;
      pixels[i] = c[0]; pixels[i + 1] = c[1]; pixels[i + 2] = c[2]; pixels[i + 3] = 255;
    }
    return { width: w, height: h, pixels };
  };
  const grass = [179, 255, 150], roadLit = [117, 124, 146], stripe = [255, 255, 100];
  const coin = { template: 'Coin', hex: '#f7c531', rgb: hex('#f7c531') };
  const onRoad = (x) => Math.abs(x - w / 2) < w * 0.25;
  const level = (withCoin) => make((x, y) => {
    if (!onRoad(x)) return grass;
    if (Math.abs(x - w / 2) <= 1) return stripe;
    if (withCoin && y > 120 && y < 130 && x > 100 && x < 112) return [235, 190, 50];
    return roadLit;
  });
  const cases = [
    ['a blank frame', make(() => [30, 30, 30]), [], false],
    ['grass without a road', make(() => grass), [], false],
    ['a road, no objects in the level', level(false), [], true],
    ['a road with a coin', level(true), [coin], true],
    ['a road whose coins are missing (the stripe is not a coin)', level(false), [coin], false],
  ];
  let failed = 0;
  for (const [name, image, colours, ok] of cases) {
    const r = check(image, colours);
    const good = r.ok === ok;
    if (!good) ++failed;
    console.log(`${good ? 'ok  ' : 'FAIL'} scene check: ${name}: ${r.ok ? 'passes' : 'fails'} (${r.text})`);
  }
  return failed === 0;
}

module.exports = { levelObjectColours, inspect, check };

if (require.main === module) {
  if (process.argv[2] === '--self-test') process.exit(selfTest() ? 0 : 1);
  const [file, levelFile] = process.argv.slice(2);
  const colours = levelObjectColours(levelFile || path.join(assets, 'levels/Level01.json'));
  const r = check(png.decode(fs.readFileSync(file)), colours);
  console.log(`${file}: ${r.text}`);
  process.exit(r.ok ? 0 : 1);
}
