// Writes the comparison images: black-and-white pages of text-like glyphs
// and of clip-art shapes (PBM and PNG), flat-colour posters (PNG), 1-bit
// random noise and a Floyd-Steinberg dithered photograph (PBM and PNG).
// Every drawn scene is in unit coordinates and rasterised without
// antialiasing, so each size is the same drawing at a higher resolution
// and the colour images hold exactly their palette.
//
// usage: node make-images.mjs OUTDIR [--side N]
//   --side N  every scene once, N by N pixels, named SCENE-small (the
//             output hash test draws them small)
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const kBwMegapixels = [0.25, 1, 4, 16];
const kColourMegapixels = [1, 4];
const kNoiseMegapixels = [1, 4, 16];
// 1920 x 1280: the size of a photograph scanned or printed at a few hundred
// dots per inch.
const kDitheredSize = [1920, 1280];

// Small deterministic generator so every run draws the same images.
function Mulberry32(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function DistanceToSegment(px, py, ax, ay, bx, by) {
  const dx = bx - ax;
  const dy = by - ay;
  const len2 = dx * dx + dy * dy;
  let t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
  t = Math.max(0, Math.min(1, t));
  const ex = px - (ax + t * dx);
  const ey = py - (ay + t * dy);
  return Math.sqrt(ex * ex + ey * ey);
}

function InsidePolygon(px, py, pts) {
  let inside = false;
  for (let i = 0, j = pts.length - 1; i < pts.length; j = i++) {
    const [xi, yi] = pts[i];
    const [xj, yj] = pts[j];
    if (yi > py !== yj > py && px < ((xj - xi) * (py - yi)) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

// Shapes: { box: [x0, y0, x1, y1], inside(x, y), value } in unit coordinates.
function Capsule(ax, ay, bx, by, r, value) {
  return {
    box: [Math.min(ax, bx) - r, Math.min(ay, by) - r, Math.max(ax, bx) + r, Math.max(ay, by) + r],
    inside: (x, y) => DistanceToSegment(x, y, ax, ay, bx, by) <= r,
    value,
  };
}

function Arc(cx, cy, radius, r, from, to, value) {
  const full = to - from >= 2 * Math.PI;
  return {
    box: [cx - radius - r, cy - radius - r, cx + radius + r, cy + radius + r],
    inside: (x, y) => {
      const d = Math.hypot(x - cx, y - cy);
      if (Math.abs(d - radius) > r) return false;
      if (full) return true;
      let a = Math.atan2(y - cy, x - cx);
      while (a < from) a += 2 * Math.PI;
      return a <= to;
    },
    value,
  };
}

function Ellipse(cx, cy, rx, ry, angle, value) {
  const c = Math.cos(angle);
  const s = Math.sin(angle);
  const m = Math.max(rx, ry);
  return {
    box: [cx - m, cy - m, cx + m, cy + m],
    inside: (x, y) => {
      const u = ((x - cx) * c + (y - cy) * s) / rx;
      const v = (-(x - cx) * s + (y - cy) * c) / ry;
      return u * u + v * v <= 1;
    },
    value,
  };
}

function Polygon(pts, value) {
  const xs = pts.map((p) => p[0]);
  const ys = pts.map((p) => p[1]);
  return {
    box: [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)],
    inside: (x, y) => InsidePolygon(x, y, pts),
    value,
  };
}

function Star(cx, cy, outer, inner, points, angle, value) {
  const pts = [];
  for (let i = 0; i < points * 2; ++i) {
    const r = i % 2 === 0 ? outer : inner;
    const a = angle + (i * Math.PI) / points;
    pts.push([cx + r * Math.cos(a), cy + r * Math.sin(a)]);
  }
  return Polygon(pts, value);
}

function RandomPolygon(rand, cx, cy, radius, value) {
  const n = 3 + Math.floor(rand() * 6);
  const pts = [];
  for (let i = 0; i < n; ++i) {
    const a = (i / n) * 2 * Math.PI + rand() * 0.5;
    const r = radius * (0.5 + 0.5 * rand());
    pts.push([cx + r * Math.cos(a), cy + r * Math.sin(a)]);
  }
  return Polygon(pts, value);
}

// A page of lines of "words" whose glyphs are stems, bars, diagonals and bowls.
function TextScene() {
  const rand = Mulberry32(6);
  const shapes = [];
  const lineHeight = 0.026;
  const glyphHeight = lineHeight * 0.68;
  const stroke = glyphHeight * 0.07;
  for (let baseline = 0.06; baseline < 0.95; baseline += lineHeight) {
    let x = 0.05 + rand() * 0.02;
    while (x < 0.93) {
      const letters = 2 + Math.floor(rand() * 8);
      for (let l = 0; l < letters && x < 0.94; ++l) {
        const w = glyphHeight * (0.45 + rand() * 0.3);
        const top = baseline - glyphHeight * (rand() < 0.3 ? 1 : 0.65);
        const bottom = baseline;
        const mid = (top + bottom) / 2;
        const strokes = 1 + Math.floor(rand() * 3);
        for (let s = 0; s < strokes; ++s) {
          switch (Math.floor(rand() * 6)) {
            case 0:
              shapes.push(Capsule(x, top, x, bottom, stroke, 1));
              break;
            case 1:
              shapes.push(Capsule(x + w, top, x + w, bottom, stroke, 1));
              break;
            case 2: {
              const y = [top, mid, bottom][Math.floor(rand() * 3)];
              shapes.push(Capsule(x, y, x + w, y, stroke, 1));
              break;
            }
            case 3:
              shapes.push(rand() < 0.5 ? Capsule(x, bottom, x + w, top, stroke, 1) : Capsule(x, top, x + w, bottom, stroke, 1));
              break;
            default: {
              const r = Math.min(w, bottom - top) / 2;
              const from = rand() < 0.5 ? 0 : rand() * Math.PI;
              shapes.push(Arc(x + w / 2, bottom - r, r, stroke, from, from + (rand() < 0.5 ? 2 * Math.PI : 1.4 * Math.PI), 1));
            }
          }
        }
        x += w + glyphHeight * 0.3;
      }
      x += glyphHeight * 0.7;
    }
  }
  return shapes;
}

// Clip art: overlapping filled shapes, rings and stars, some painted in the
// background value so that holes and nested islands appear.
function ClipArtScene(values, seed) {
  const rand = Mulberry32(seed);
  const shapes = [];
  const pick = () => values[Math.floor(rand() * values.length)];
  for (let i = 0; i < 70; ++i) {
    const cx = 0.05 + rand() * 0.9;
    const cy = 0.05 + rand() * 0.9;
    const size = 0.03 + rand() * 0.12;
    const value = pick();
    switch (Math.floor(rand() * 5)) {
      case 0:
        shapes.push(Ellipse(cx, cy, size, size * (0.4 + rand() * 0.6), rand() * Math.PI, value));
        break;
      case 1:
        shapes.push(Arc(cx, cy, size, size * (0.1 + rand() * 0.2), 0, 2 * Math.PI, value));
        break;
      case 2:
        shapes.push(Star(cx, cy, size, size * (0.35 + rand() * 0.3), 5 + Math.floor(rand() * 4), rand(), value));
        break;
      case 3:
        shapes.push(RandomPolygon(rand, cx, cy, size, value));
        break;
      default:
        shapes.push(Capsule(cx, cy, cx + (rand() - 0.5) * 0.3, cy + (rand() - 0.5) * 0.3, size * 0.2, value));
    }
  }
  return shapes;
}

// Paints shapes in order into a one-byte-per-pixel index image.
function Rasterise(shapes, width, height, background) {
  const pixels = new Uint8Array(width * height).fill(background);
  const scale = Math.max(width, height);
  for (const shape of shapes) {
    const x0 = Math.max(0, Math.floor(shape.box[0] * scale));
    const y0 = Math.max(0, Math.floor(shape.box[1] * scale));
    const x1 = Math.min(width - 1, Math.ceil(shape.box[2] * scale));
    const y1 = Math.min(height - 1, Math.ceil(shape.box[3] * scale));
    for (let y = y0; y <= y1; ++y) {
      const uy = (y + 0.5) / scale;
      for (let x = x0; x <= x1; ++x) {
        if (shape.inside((x + 0.5) / scale, uy)) pixels[y * width + x] = shape.value;
      }
    }
  }
  return pixels;
}

function WritePbm(file, pixels, width, height) {
  const rowBytes = Math.ceil(width / 8);
  const header = Buffer.from(`P4\n${width} ${height}\n`, 'ascii');
  const body = Buffer.alloc(rowBytes * height);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      if (pixels[y * width + x]) body[y * rowBytes + (x >> 3)] |= 0x80 >> (x & 7);
    }
  }
  fs.writeFileSync(file, Buffer.concat([header, body]));
}

const kCrcTable = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function Crc32(buffers) {
  let c = 0xffffffff;
  for (const b of buffers) for (let i = 0; i < b.length; ++i) c = kCrcTable[(c ^ b[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function Chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const name = Buffer.from(type, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(Crc32([name, data]));
  return Buffer.concat([length, name, data, crc]);
}

// Writes an 8-bit greyscale (channels 1) or RGB (channels 3) PNG from
// index pixels and a palette of [r, g, b] entries.
function WritePng(file, pixels, width, height, palette, channels) {
  const stride = width * channels + 1;
  const raw = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    let o = y * stride + 1;
    for (let x = 0; x < width; ++x) {
      const rgb = palette[pixels[y * width + x]];
      if (channels === 1) raw[o++] = rgb[0];
      else {
        raw[o++] = rgb[0];
        raw[o++] = rgb[1];
        raw[o++] = rgb[2];
      }
    }
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8;
  ihdr[9] = channels === 1 ? 0 : 2;
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  fs.writeFileSync(
    file,
    Buffer.concat([signature, Chunk('IHDR', ihdr), Chunk('IDAT', zlib.deflateSync(raw, { level: 6 })), Chunk('IEND', Buffer.alloc(0))]),
  );
}

// Flat colours far apart, white first as the background.
export const kPosterPalette = [
  [255, 255, 255],
  [20, 20, 30],
  [215, 40, 45],
  [245, 190, 30],
  [40, 120, 200],
  [60, 165, 85],
  [140, 70, 160],
  [250, 130, 170],
];

// Half the pixels black, each on its own: the most junctions an image can
// have, close to what a dirty or halftoned scan gives.
function Noise(width, height, seed) {
  const rand = Mulberry32(seed);
  const pixels = new Uint8Array(width * height);
  for (let i = 0; i < pixels.length; ++i) pixels[i] = rand() < 0.5 ? 1 : 0;
  return pixels;
}

// A continuous-tone picture in unit coordinates, 0 (black) to 1 (white):
// a lit sky gradient, soft hills, blurred round objects and fine texture,
// the mix of smooth areas and detail a photograph has.
function PhotographTone(u, v) {
  let tone = 0.85 - 0.35 * v + 0.05 * Math.sin(9 * u + 2 * v);
  const hill = 0.62 + 0.08 * Math.sin(5.5 * u) + 0.04 * Math.sin(17 * u + 1);
  if (v > hill) tone = 0.35 + 0.2 * Math.sin(3 * u + 11 * v) - 0.25 * (v - hill);
  const blobs = [
    [0.25, 0.35, 0.12, 0.15],
    [0.7, 0.3, 0.09, 0.8],
    [0.55, 0.75, 0.15, 0.1],
    [0.85, 0.8, 0.07, 0.95],
  ];
  for (const [cx, cy, r, shade] of blobs) {
    const d = Math.hypot(u - cx, v - cy) / r;
    if (d < 1.3) {
      const w = Math.min(1, Math.max(0, (1.3 - d) / 0.3));
      tone = tone * (1 - w) + (shade + 0.15 * (1 - d * d)) * w;
    }
  }
  tone += 0.04 * Math.sin(180 * u) * Math.sin(140 * v);
  return Math.min(1, Math.max(0, tone));
}

// Floyd-Steinberg error diffusion to 1 bit (1 black), as a scanner or a
// printer driver dithers.
function DitheredPhotograph(width, height) {
  const scale = Math.max(width, height);
  const tone = new Float64Array(width * height);
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) tone[y * width + x] = PhotographTone((x + 0.5) / scale, (y + 0.5) / scale);
  const pixels = new Uint8Array(width * height);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const i = y * width + x;
      const white = tone[i] >= 0.5;
      pixels[i] = white ? 0 : 1;
      const error = tone[i] - (white ? 1 : 0);
      if (x + 1 < width) tone[i + 1] += (error * 7) / 16;
      if (y + 1 < height) {
        if (x > 0) tone[i + width - 1] += (error * 3) / 16;
        tone[i + width] += (error * 5) / 16;
        if (x + 1 < width) tone[i + width + 1] += error / 16;
      }
    }
  }
  return pixels;
}

const outDir = process.argv[2];
const sideAt = process.argv.indexOf('--side');
const smallSide = sideAt > 0 ? Number(process.argv[sideAt + 1]) : 0;
if (!outDir || outDir.startsWith('--') || (sideAt > 0 && !(smallSide > 0))) {
  console.error('usage: node make-images.mjs OUTDIR [--side N]');
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });

const bwPalette = [
  [255, 255, 255],
  [0, 0, 0],
];
function WriteBw(base, pixels, width, height) {
  WritePbm(`${base}.pbm`, pixels, width, height);
  WritePng(`${base}.png`, pixels, width, height, bwPalette, 1);
}
// Each size once: [name suffix, width, height].
const Sizes = (megapixels) =>
  smallSide > 0
    ? [['small', smallSide, smallSide]]
    : megapixels.map((mp) => [`${mp}mp`, Math.round(Math.sqrt(mp * 1e6)), Math.round(Math.sqrt(mp * 1e6))]);

const bwScenes = { text: TextScene(), clipart: ClipArtScene([1, 1, 1, 0], 11) };
for (const [name, shapes] of Object.entries(bwScenes)) {
  for (const [suffix, width, height] of Sizes(kBwMegapixels)) {
    WriteBw(path.join(outDir, `${name}-${suffix}`), Rasterise(shapes, width, height, 0), width, height);
  }
}

const posterShapes = ClipArtScene([1, 2, 3, 4, 5, 6, 7, 0], 23);
for (const [suffix, width, height] of Sizes(kColourMegapixels)) {
  const pixels = Rasterise(posterShapes, width, height, 0);
  WritePng(path.join(outDir, `poster-${suffix}.png`), pixels, width, height, kPosterPalette, 3);
}

for (const [suffix, width, height] of Sizes(kNoiseMegapixels)) {
  WriteBw(path.join(outDir, `noise-${suffix}`), Noise(width, height, 31), width, height);
}
{
  const [width, height] = smallSide > 0 ? [smallSide, smallSide] : kDitheredSize;
  WriteBw(path.join(outDir, smallSide > 0 ? 'dithered-small' : 'dithered'), DitheredPhotograph(width, height), width, height);
}
console.log(kPosterPalette.length);
