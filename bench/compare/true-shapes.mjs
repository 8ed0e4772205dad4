// How close contorneum's curves come to the shapes the pixels were drawn
// from. Each family (discs and rings of several radii, rounded rectangles,
// triangles and star tips of 30 to 120 degrees, thin strokes) is drawn from
// exact geometry into a PBM, vectorized, and the SVG rendered at 4x by
// rsvg-convert; the exact shape is sampled at the same 4x pixel centres.
// Printed per family and tolerance: the mismatched share of 4x pixels, the
// largest distance of the path (24 samples per curve) from the exact
// outline, and the anchor count; in the same run the peers on the same
// pixels, which have no tolerance: potrace -s on the PBM and vtracer's
// black-and-white preset on a PNG of it (mismatch and anchors; their path
// data is relative and transformed, so the distance is contorneum's only).
//
// usage: node true-shapes.mjs CONTORNEUM WORKDIR [TOLERANCE...]
//   POTRACE=path (default: potrace on the PATH; "none" leaves it out)
//   VTRACER=0 leaves vtracer out
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';

const kZoom = 4;

// --- exact geometry: every shape is a signed distance (negative inside) ---
const Disc = (cx, cy, r) => (x, y) => Math.hypot(x - cx, y - cy) - r;
const Ring = (cx, cy, R, r) => (x, y) => {
  const d = Math.hypot(x - cx, y - cy);
  return Math.max(d - R, r - d);
};
const RoundRect = (x0, y0, x1, y1, r) => (x, y) => {
  const cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const qx = Math.abs(x - cx) - ((x1 - x0) / 2 - r), qy = Math.abs(y - cy) - ((y1 - y0) / 2 - r);
  return Math.hypot(Math.max(qx, 0), Math.max(qy, 0)) + Math.min(Math.max(qx, qy), 0) - r;
};
function SegmentDistance(px, py, ax, ay, bx, by) {
  const dx = bx - ax, dy = by - ay;
  const t = Math.max(0, Math.min(1, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)));
  return Math.hypot(px - ax - t * dx, py - ay - t * dy);
}
// A simple polygon (even-odd inside test).
const Polygon = (points) => (x, y) => {
  let d = Infinity, inside = false;
  for (let i = 0, j = points.length - 1; i < points.length; j = i++) {
    const [ax, ay] = points[j], [bx, by] = points[i];
    d = Math.min(d, SegmentDistance(x, y, ax, ay, bx, by));
    if ((ay > y) !== (by > y) && x < ax + ((y - ay) * (bx - ax)) / (by - ay)) inside = !inside;
  }
  return inside ? -d : d;
};
// An isosceles triangle standing on its base with the given apex angle.
function Triangle(cx, baseY, height, apexDegrees) {
  const half = height * Math.tan((apexDegrees * Math.PI) / 360);
  return Polygon([[cx, baseY - height], [cx + half, baseY], [cx - half, baseY]]);
}
// A star whose tips are `tipDegrees` wide.
function Star(cx, cy, R, tips, tipDegrees, turn) {
  // The inner radius that gives the tip angle: the tip at angle 0, the
  // neighbouring inner vertex at pi/tips.
  const beta = Math.PI / tips, alpha = (tipDegrees * Math.PI) / 360;
  const r = (R * Math.sin(alpha)) / Math.sin(alpha + beta);
  const points = [];
  for (let k = 0; k < 2 * tips; ++k) {
    const a = turn + k * beta, rad = k % 2 ? r : R;
    points.push([cx + rad * Math.cos(a), cy + rad * Math.sin(a)]);
  }
  return Polygon(points);
}
const Stroke = (ax, ay, bx, by, width) => (x, y) => SegmentDistance(x, y, ax, ay, bx, by) - width / 2;

const kFamilies = [
  { name: 'discs', width: 200, height: 80,
    shapes: [Disc(12, 40, 4.3), Disc(35, 40, 8.2), Disc(70, 40, 16.4), Disc(140, 40, 32.3)] },
  { name: 'rings', width: 220, height: 90,
    shapes: [Ring(25, 45, 14.2, 7.1), Ring(85, 45, 30.3, 18.2), Ring(170, 45, 40.4, 30.1)] },
  { name: 'rounded rectangles', width: 240, height: 80,
    shapes: [RoundRect(8, 10, 68, 70, 4), RoundRect(80, 10, 150, 60, 10), RoundRect(160, 12, 232, 72, 18)] },
  { name: 'triangles', width: 320, height: 90,
    shapes: [Triangle(20, 80, 70, 30), Triangle(80, 80, 60, 60), Triangle(160, 80, 45, 90), Triangle(260, 80, 28, 120)] },
  { name: 'stars', width: 300, height: 100,
    shapes: [Star(50, 50, 44, 5, 30, -Math.PI / 2), Star(150, 50, 44, 5, 60, -Math.PI / 2),
             Star(250, 50, 44, 6, 90, 0.1)] },
  { name: 'thin strokes', width: 160, height: 100,
    shapes: [Stroke(5, 95, 60, 5, 1), Stroke(40, 95, 150, 40, 1), Stroke(70, 10, 150, 30, 2),
             Stroke(20, 20, 40, 90, 1.5)] },
];

const Inside = (family, x, y) => family.shapes.some((f) => f(x, y) <= 0);
const OutlineDistance = (family, x, y) => Math.min(...family.shapes.map((f) => Math.abs(f(x, y))));

function WritePbm(file, family) {
  const stride = Math.ceil(family.width / 8);
  const bits = Buffer.alloc(stride * family.height);
  for (let y = 0; y < family.height; y++) {
    for (let x = 0; x < family.width; x++) {
      if (Inside(family, x + 0.5, y + 0.5)) bits[y * stride + (x >> 3)] |= 0x80 >> (x & 7);
    }
  }
  fs.writeFileSync(file, Buffer.concat([Buffer.from(`P4\n${family.width} ${family.height}\n`), bits]));
}

// A grey PNG of the same pixels, for vtracer (which reads no PBM).
function Crc32(bytes) {
  let c = ~0;
  for (const b of bytes) {
    c ^= b;
    for (let k = 0; k < 8; k++) c = c & 1 ? (c >>> 1) ^ 0xedb88320 : c >>> 1;
  }
  return ~c >>> 0;
}
function WritePng(file, family) {
  const raw = Buffer.alloc((family.width + 1) * family.height);
  for (let y = 0; y < family.height; y++) {
    for (let x = 0; x < family.width; x++) {
      raw[y * (family.width + 1) + 1 + x] = Inside(family, x + 0.5, y + 0.5) ? 0 : 255;
    }
  }
  const chunk = (type, body) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(body.length, 0);
    head.write(type, 4, 'latin1');
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(Crc32(Buffer.concat([head.subarray(4), body])));
    return Buffer.concat([head, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(family.width, 0);
  header.writeUInt32BE(family.height, 4);
  header[8] = 8; // depth
  header[9] = 0; // grey
  fs.writeFileSync(file, Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]));
}

// --- reading the results ---
function ReadPng(file) {
  const bytes = fs.readFileSync(file);
  let pos = 8, width = 0, height = 0, colourType = 0;
  const data = [];
  while (pos < bytes.length) {
    const length = bytes.readUInt32BE(pos), type = bytes.toString('latin1', pos + 4, pos + 8);
    const body = bytes.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0), height = body.readUInt32BE(4), colourType = body[9];
      if (body[8] !== 8) throw new Error('8-bit PNG expected');
    } else if (type === 'IDAT') data.push(body);
    pos += 12 + length;
  }
  const channels = { 0: 1, 2: 3, 4: 2, 6: 4 }[colourType];
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels, pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? pixels[y * stride + i - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + i] : 0;
      const c = y > 0 && i >= channels ? pixels[(y - 1) * stride + i - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      pixels[y * stride + i] = (line[i] + predictor) & 0xff;
    }
  }
  // Dark where drawn: rsvg-convert leaves the background transparent.
  const dark = (i) => (channels === 4 ? pixels[i + 3] >= 128 && pixels[i] < 128 : pixels[i] < 128);
  return { width, height, dark: (x, y) => dark((y * width + x) * channels) };
}

// The absolute M/L/C/Z paths that contorneum writes: lists of segments.
function ReadSegments(svg) {
  const segments = [];
  let anchors = 0;
  for (const match of svg.matchAll(/ d="([^"]*)"/g)) {
    const tokens = match[1].match(/[MLCZ]|-?[0-9.]+(?:e-?[0-9]+)?/g);
    let i = 0, command = '', start = [0, 0], at = [0, 0];
    const number = () => Number(tokens[i++]);
    while (i < tokens.length) {
      if (/[MLCZ]/.test(tokens[i])) command = tokens[i++];
      if (command === 'M') { at = start = [number(), number()]; anchors++; command = 'L'; }
      else if (command === 'L') { const to = [number(), number()]; segments.push([at, to]); at = to; anchors++; }
      else if (command === 'C') {
        const c = [at, [number(), number()], [number(), number()], [number(), number()]];
        segments.push(c); at = c[3]; anchors++;
      } else if (command === 'Z') { segments.push([at, start]); at = start; anchors--; }
    }
  }
  return { segments, anchors };
}

function LargestDistance(family, segments) {
  let largest = 0;
  for (const s of segments) {
    for (let k = 0; k <= 24; k++) {
      const t = k / 24, u = 1 - t;
      const p = s.length === 2
        ? [u * s[0][0] + t * s[1][0], u * s[0][1] + t * s[1][1]]
        : [0, 1].map((c) => u * u * u * s[0][c] + 3 * u * u * t * s[1][c] + 3 * u * t * t * s[2][c] + t * t * t * s[3][c]);
      largest = Math.max(largest, OutlineDistance(family, p[0], p[1]));
    }
  }
  return largest;
}

const [contorneum, work, ...tolerances] = process.argv.slice(2);
fs.mkdirSync(work, { recursive: true });
const potrace = process.env.POTRACE ?? 'potrace';
const vectorizer = process.env.VTRACER === '0' ? null : createRequire(import.meta.url)('@neplex/vectorizer');
const kVtracerBw = 0; // Preset.Bw: the binding's enum is a type only

// The mismatched share of the SVG rendered at 4x against the exact shape.
function Mismatch(family, svg, png) {
  execFileSync('rsvg-convert', ['-w', String(kZoom * family.width), '-h', String(kZoom * family.height), '-b', 'white',
    svg, '-o', png]);
  const rendered = ReadPng(png);
  let mismatched = 0;
  for (let y = 0; y < rendered.height; y++) {
    for (let x = 0; x < rendered.width; x++) {
      if (rendered.dark(x, y) !== Inside(family, (x + 0.5) / kZoom, (y + 0.5) / kZoom)) mismatched++;
    }
  }
  return mismatched / (rendered.width * rendered.height);
}
const CountAnchors = (svg) =>
  Number(execFileSync('node', [path.join(path.dirname(new URL(import.meta.url).pathname), 'count-anchors.mjs'), svg]));

console.log('| family | tool | tolerance | mismatch at 4x | largest distance from the exact outline | anchors |');
console.log('|---|---|---|---|---|---|');
for (const family of kFamilies) {
  const base = path.join(work, family.name.replaceAll(' ', '-'));
  WritePbm(`${base}.pbm`, family);
  for (const tolerance of tolerances.length ? tolerances : ['1.5']) {
    const svg = `${base}-${tolerance}.svg`;
    execFileSync(contorneum, ['vectorize', `${base}.pbm`, '-o', svg, '--tolerance', tolerance, '--jobs', '1']);
    const mismatch = Mismatch(family, svg, `${base}-${tolerance}.png`);
    const { segments, anchors } = ReadSegments(fs.readFileSync(svg, 'utf8'));
    console.log(`| ${family.name} | contorneum | ${tolerance} | ${mismatch.toFixed(5)} | ` +
                `${LargestDistance(family, segments).toFixed(2)} | ${anchors} |`);
  }
  if (potrace !== 'none') {
    const svg = `${base}-potrace.svg`;
    execFileSync(potrace, ['-s', `${base}.pbm`, '-o', svg]);
    console.log(`| | potrace -s | | ${Mismatch(family, svg, `${base}-potrace.png`).toFixed(5)} | | ${CountAnchors(svg)} |`);
  }
  if (vectorizer) {
    const svg = `${base}-vtracer.svg`;
    WritePng(`${base}.png`, family);
    fs.writeFileSync(svg, vectorizer.vectorizeSync(fs.readFileSync(`${base}.png`), kVtracerBw));
    console.log(`| | vtracer bw | | ${Mismatch(family, svg, `${base}-vtracer.png`).toFixed(5)} | | ${CountAnchors(svg)} |`);
  }
}
