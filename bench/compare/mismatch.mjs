// Fidelity of a vectorization: the share of pixels whose rendered colour is
// not the source's. The SVG is rendered by rsvg-convert at the source's size
// (the same renderer for every tool); its antialiased pixels are classified
// to the nearest colour of the source (black or white for a PBM), which
// amounts to sampling each pixel near its centre.
//
// usage: node mismatch.mjs SOURCE.pbm|SOURCE.png RENDERED.png
// prints the mismatched fraction, e.g. 0.00123
import fs from 'node:fs';
import zlib from 'node:zlib';

function ReadPbm(bytes) {
  // P4: magic, width, height, then rows of bits (1 is black).
  const header = [];
  let pos = 0;
  while (header.length < 3) {
    while (/\s/.test(String.fromCharCode(bytes[pos]))) pos++;
    if (bytes[pos] === 0x23) {  // a comment
      while (bytes[pos] !== 0x0a) pos++;
      continue;
    }
    let token = '';
    while (!/\s/.test(String.fromCharCode(bytes[pos]))) token += String.fromCharCode(bytes[pos++]);
    header.push(token);
  }
  if (header[0] !== 'P4') throw new Error('not a binary PBM');
  const width = Number(header[1]);
  const height = Number(header[2]);
  pos++;
  const stride = Math.ceil(width / 8);
  const rgb = new Uint8Array(width * height * 3);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const black = (bytes[pos + y * stride + (x >> 3)] >> (7 - (x & 7))) & 1;
      rgb.fill(black ? 0 : 255, 3 * (y * width + x), 3 * (y * width + x) + 3);
    }
  }
  return { width, height, rgb };
}

function ReadPng(bytes) {
  let pos = 8;
  let width = 0, height = 0, colourType = 0, depth = 0;
  const idat = [];
  while (pos < bytes.length) {
    const length = bytes.readUInt32BE(pos);
    const type = bytes.toString('latin1', pos + 4, pos + 8);
    const data = bytes.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      depth = data[8];
      colourType = data[9];
      if (data[12] !== 0) throw new Error('interlaced PNG');
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + length;
  }
  const channels = { 0: 1, 2: 3, 4: 2, 6: 4 }[colourType];
  if (depth !== 8 || channels === undefined) throw new Error(`PNG of depth ${depth}, colour type ${colourType}`);
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const pixels = new Uint8Array(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = pixels.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? pixels.subarray((y - 1) * stride, y * stride) : new Uint8Array(stride);
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? out[i - channels] : 0;
      const b = up[i];
      const c = i >= channels ? up[i - channels] : 0;
      let predictor = 0;
      if (filter === 1) predictor = a;
      else if (filter === 2) predictor = b;
      else if (filter === 3) predictor = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[i] = (line[i] + predictor) & 0xff;
    }
  }
  // To RGB over white (unpainted is the paper).
  const rgb = new Uint8Array(width * height * 3);
  for (let i = 0; i < width * height; i++) {
    const p = pixels.subarray(i * channels, (i + 1) * channels);
    const grey = channels <= 2;
    const alpha = channels === 2 ? p[1] : channels === 4 ? p[3] : 255;
    for (let k = 0; k < 3; k++) {
      const value = grey ? p[0] : p[k];
      rgb[3 * i + k] = Math.round((value * alpha + 255 * (255 - alpha)) / 255);
    }
  }
  return { width, height, rgb };
}

function Read(file) {
  const bytes = fs.readFileSync(file);
  return bytes[0] === 0x50 ? ReadPbm(bytes) : ReadPng(bytes);
}

const [sourceFile, renderedFile] = process.argv.slice(2);
const source = Read(sourceFile);
const rendered = Read(renderedFile);
if (source.width !== rendered.width || source.height !== rendered.height) {
  throw new Error(`rendered at ${rendered.width}x${rendered.height}, source is ${source.width}x${source.height}`);
}
// The source's colours (flat images: a handful).
const palette = new Map();
for (let i = 0; i < source.rgb.length && palette.size <= 256; i += 3) {
  const key = (source.rgb[i] << 16) | (source.rgb[i + 1] << 8) | source.rgb[i + 2];
  palette.set(key, [source.rgb[i], source.rgb[i + 1], source.rgb[i + 2]]);
}
if (palette.size > 256) throw new Error('the source is not a flat-colour image');
const colours = [...palette.entries()];
const nearestCache = new Map();
function Nearest(r, g, b) {
  const key = (r << 16) | (g << 8) | b;
  let best = nearestCache.get(key);
  if (best !== undefined) return best;
  let bestDistance = Infinity;
  for (const [k, [cr, cg, cb]] of colours) {
    const d = (r - cr) ** 2 + (g - cg) ** 2 + (b - cb) ** 2;
    if (d < bestDistance) {
      bestDistance = d;
      best = k;
    }
  }
  nearestCache.set(key, best);
  return best;
}
let mismatched = 0;
for (let i = 0; i < source.rgb.length; i += 3) {
  const want = (source.rgb[i] << 16) | (source.rgb[i + 1] << 8) | source.rgb[i + 2];
  if (Nearest(rendered.rgb[i], rendered.rgb[i + 1], rendered.rgb[i + 2]) !== want) mismatched++;
}
console.log((mismatched / (source.width * source.height)).toFixed(5));
