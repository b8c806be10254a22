// Draws the two logos of the editor page as RGBA PNG files: the word mark "QuorvaTrelix"
// (205 x 66) and the maker mark "Quorva" (526 x 135). Letters are round-capped strokes of a
// small built-in stroke font, rendered with 4 x 4 supersampling; the output is byte-identical
// on every run. Usage: node make-logos.mjs [output folder] (default: ./logos beside this file).
import { writeFileSync, mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { deflateSync } from 'node:zlib';

const kAmber = [255, 205, 67];
const kBlack = [0, 0, 0];

// --- stroke font: glyph coordinates in units, baseline y = 0, cap height 10, x-height 7 ----------

function arc(cx, cy, rx, ry, fromDeg, toDeg, steps = 28) {
  const points = [];
  for (let i = 0; i <= steps; i++) {
    const a = ((fromDeg + ((toDeg - fromDeg) * i) / steps) * Math.PI) / 180;
    points.push([cx + rx * Math.cos(a), cy + ry * Math.sin(a)]);
  }
  return points;
}

const kGlyphs = {
  Q: { width: 8, strokes: [arc(4, 5, 4, 5, 0, 360, 48), [[5, 2.2], [8.6, -1]]] },
  T: { width: 7, strokes: [[[0, 10], [7, 10]], [[3.5, 10], [3.5, 0]]] },
  u: { width: 5, strokes: [[[0, 7], ...arc(2.5, 2.5, 2.5, 2.5, 180, 360)], [[5, 7], [5, 0]]] },
  o: { width: 5.6, strokes: [arc(2.8, 3.5, 2.8, 3.5, 0, 360, 40)] },
  r: { width: 4, strokes: [[[0, 7], [0, 0]], arc(3.4, 3.6, 3.4, 3.4, 180, 80)] },
  v: { width: 5.6, strokes: [[[0, 7], [2.8, 0], [5.6, 7]]] },
  a: { width: 5, strokes: [arc(2.5, 3.5, 2.5, 3.5, 0, 360, 40), [[5, 7], [5, 0]]] },
  e: { width: 5.6, strokes: [[[0.1, 3.5], [5.6, 3.5], ...arc(2.8, 3.5, 2.8, 3.5, 0, 310).slice(1)]] },
  l: { width: 0, strokes: [[[0, 10.4], [0, 0]]] },
  i: { width: 0, strokes: [[[0, 7], [0, 0]], [[0, 9.4], [0, 9.4]]] },
  x: { width: 5.2, strokes: [[[0, 7], [5.2, 0]], [[0, 0], [5.2, 7]]] },
};
const kLetterGap = 1.8;

// Segments of a text laid out from x = 0, with its extent in units.
function layoutText(text) {
  const segments = [];
  let x = 0;
  for (const ch of text) {
    const glyph = kGlyphs[ch];
    if (!glyph) throw new Error(`no glyph for ${ch}`);
    for (const stroke of glyph.strokes) {
      const pts = stroke.length === 1 ? [stroke[0], stroke[0]] : stroke;
      for (let i = 1; i < pts.length; i++) {
        segments.push([pts[i - 1][0] + x, pts[i - 1][1], pts[i][0] + x, pts[i][1]]);
      }
    }
    x += glyph.width + kLetterGap;
  }
  return { segments, width: x - kLetterGap };
}

// --- rasteriser -------------------------------------------------------------------------------

// A layer is a coverage map 0..1 of width x height; shapes are segments in pixel coordinates
// (y down) with a stroke radius, or rings.
function newLayer(width, height) {
  return { width, height, cover: new Float64Array(width * height) };
}

function segmentDistance(px, py, [x0, y0, x1, y1]) {
  const dx = x1 - x0;
  const dy = y1 - y0;
  const len2 = dx * dx + dy * dy;
  const t = len2 === 0 ? 0 : Math.min(1, Math.max(0, ((px - x0) * dx + (py - y0) * dy) / len2));
  return Math.hypot(px - (x0 + t * dx), py - (y0 + t * dy));
}

// Fills everything within `radius` of any segment, 4 x 4 samples per pixel.
function strokeSegments(layer, segments, radius) {
  const kSub = 4;
  for (let y = 0; y < layer.height; y++) {
    for (let x = 0; x < layer.width; x++) {
      const near = segments.filter(
        (s) =>
          Math.min(s[0], s[2]) - radius - 1 <= x + 1 && Math.max(s[0], s[2]) + radius + 1 >= x &&
          Math.min(s[1], s[3]) - radius - 1 <= y + 1 && Math.max(s[1], s[3]) + radius + 1 >= y);
      if (near.length === 0) continue;
      let hits = 0;
      for (let sy = 0; sy < kSub; sy++) {
        for (let sx = 0; sx < kSub; sx++) {
          const px = x + (sx + 0.5) / kSub;
          const py = y + (sy + 0.5) / kSub;
          if (near.some((s) => segmentDistance(px, py, s) <= radius)) hits++;
        }
      }
      const i = y * layer.width + x;
      layer.cover[i] = Math.max(layer.cover[i], hits / (kSub * kSub));
    }
  }
}

// Segments of a text scaled to `unitPx` pixels per unit, its baseline at `baseY`, starting at `left`.
function placeText(text, unitPx, left, baseY) {
  const { segments, width } = layoutText(text);
  const placed = segments.map(([x0, y0, x1, y1]) => [
    left + x0 * unitPx, baseY - y0 * unitPx, left + x1 * unitPx, baseY - y1 * unitPx,
  ]);
  return { segments: placed, width: width * unitPx };
}

// Paints `layer` shifted by (dx, dy) in `colour` over the RGBA pixels (source-over).
function paint(rgba, layer, colour, dx = 0, dy = 0) {
  for (let y = 0; y < layer.height; y++) {
    for (let x = 0; x < layer.width; x++) {
      const sx = x - dx;
      const sy = y - dy;
      if (sx < 0 || sy < 0 || sx >= layer.width || sy >= layer.height) continue;
      const a = layer.cover[sy * layer.width + sx];
      if (a === 0) continue;
      const i = (y * layer.width + x) * 4;
      const da = rgba[i + 3] / 255;
      const outA = a + da * (1 - a);
      for (let c = 0; c < 3; c++) {
        rgba[i + c] = Math.round((colour[c] * a + rgba[i + c] * da * (1 - a)) / outA);
      }
      rgba[i + 3] = Math.round(outA * 255);
    }
  }
}

// --- PNG writer -------------------------------------------------------------------------------

const kCrcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = kCrcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

function encodePng(width, height, rgba) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8; // bits per sample
  ihdr[9] = 6; // RGBA
  const rows = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; y++) {
    rows[y * (width * 4 + 1)] = 0; // filter: none
    Buffer.from(rgba.buffer, y * width * 4, width * 4).copy(rows, y * (width * 4 + 1) + 1);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(rows, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// --- the two logos ----------------------------------------------------------------------------

// Word mark: black letters on an amber pill with a hard black offset shadow, so it reads the
// same on the light and the dark page.
function drawWordMark() {
  const width = 205;
  const height = 66;
  const shadow = 4;
  const pillRadius = (height - shadow) / 2;
  const pill = newLayer(width, height);
  strokeSegments(pill, [[pillRadius, pillRadius, width - shadow - pillRadius, pillRadius]], pillRadius);
  const letters = newLayer(width, height);
  const textWidth = width - shadow - 2 * 16;
  const unitPx = textWidth / layoutText('QuorvaTrelix').width;
  const { segments } = placeText('QuorvaTrelix', unitPx, 16, pillRadius + 5 * unitPx);
  strokeSegments(letters, segments, 1.9);
  const rgba = new Uint8ClampedArray(width * height * 4);
  paint(rgba, pill, kBlack, shadow, shadow);
  paint(rgba, pill, kAmber);
  paint(rgba, letters, kBlack);
  return encodePng(width, height, rgba);
}

// Maker mark: a ring emblem and the name, black on transparent (the page inverts it when dark).
function drawMakerMark() {
  const width = 526;
  const height = 135;
  const strokeRadius = 6.5;
  const layer = newLayer(width, height);
  const ring = arc(64, 67.5, 50, 50, 0, 360, 96);
  const ringSegments = [];
  for (let i = 1; i < ring.length; i++) ringSegments.push([...ring[i - 1], ...ring[i]]);
  ringSegments.push([64, 67.5, 64, 67.5]);
  strokeSegments(layer, ringSegments, 9);
  const left = 146;
  const unitPx = (width - left - strokeRadius - 4) / layoutText('Quorva').width;
  const { segments } = placeText('Quorva', unitPx, left, 67.5 + 5 * unitPx);
  strokeSegments(layer, segments, strokeRadius);
  const rgba = new Uint8ClampedArray(width * height * 4);
  paint(rgba, layer, kBlack);
  return encodePng(width, height, rgba);
}

const here = dirname(fileURLToPath(import.meta.url));
const outDir = process.argv[2] ?? join(here, 'logos');
mkdirSync(outDir, { recursive: true });
writeFileSync(join(outDir, 'quorvatrelix.png'), drawWordMark());
writeFileSync(join(outDir, 'quorva.png'), drawMakerMark());
