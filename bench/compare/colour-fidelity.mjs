// How close each tool's colour output, rendered back, comes to the source:
// contorneum vectorize --method colors against vtracer's "poster" preset on
// the same PNG files. Each SVG is rendered by rsvg-convert at the source's
// size on white; printed per image and tool: PSNR over the RGB channels, the
// mean absolute error per channel (0 to 255), anchors and output size.
//
// usage: node colour-fidelity.mjs CONTORNEUM WORKDIR IMAGE.png[:COLOURS]...
//   COLOURS: the --colors count for contorneum (default: its automatic count)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';

const here = path.dirname(new URL(import.meta.url).pathname);
const vectorizer = createRequire(import.meta.url)('@neplex/vectorizer');
const kVtracerPoster = 1; // Preset.Poster: the binding's enum is a type only

// 8-bit PNGs of every colour type but interlaced ones, as RGB.
function ReadPng(file) {
  const bytes = fs.readFileSync(file);
  let pos = 8, width = 0, height = 0, colourType = 0, palette = null;
  const data = [];
  while (pos < bytes.length) {
    const length = bytes.readUInt32BE(pos), type = bytes.toString('latin1', pos + 4, pos + 8);
    const body = bytes.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0), height = body.readUInt32BE(4), colourType = body[9];
      if (body[8] !== 8 || body[12] !== 0) throw new Error(`${file}: 8-bit, non-interlaced PNG expected`);
    } else if (type === 'PLTE') palette = body;
    else if (type === 'IDAT') data.push(body);
    pos += 12 + length;
  }
  const channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[colourType];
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
  const rgb = Buffer.alloc(width * height * 3);
  for (let k = 0; k < width * height; k++) {
    const at = k * channels;
    let colour;
    if (colourType === 3) colour = [...palette.subarray(3 * pixels[at], 3 * pixels[at] + 3)];
    else if (channels <= 2) colour = [pixels[at], pixels[at], pixels[at]];
    else colour = [pixels[at], pixels[at + 1], pixels[at + 2]];
    // Drawn over white, as the renderings are.
    const alpha = channels === 4 ? pixels[at + 3] / 255 : channels === 2 ? pixels[at + 1] / 255 : 1;
    for (let c = 0; c < 3; c++) rgb[3 * k + c] = Math.round(colour[c] * alpha + 255 * (1 - alpha));
  }
  return { width, height, rgb };
}

function Compare(source, svg, png) {
  execFileSync('rsvg-convert', ['-w', String(source.width), '-h', String(source.height), '-b', 'white', svg, '-o', png]);
  const rendered = ReadPng(png);
  let squares = 0, absolute = 0;
  for (let i = 0; i < source.rgb.length; i++) {
    const d = source.rgb[i] - rendered.rgb[i];
    squares += d * d;
    absolute += Math.abs(d);
  }
  const mse = squares / source.rgb.length;
  return { psnr: mse > 0 ? 10 * Math.log10((255 * 255) / mse) : Infinity, mean: absolute / source.rgb.length };
}

const [contorneum, work, ...images] = process.argv.slice(2);
fs.mkdirSync(work, { recursive: true });
const anchorsOf = (svg) => Number(execFileSync('node', [path.join(here, 'count-anchors.mjs'), svg]));
console.log('| image | tool | PSNR (dB) | mean error per channel | anchors | output (KB) |');
console.log('|---|---|---:|---:|---:|---:|');
for (const spec of images) {
  const [image, colours] = spec.split(':');
  const name = path.basename(image, '.png');
  const source = ReadPng(image);
  const outputs = [
    ['contorneum', `${name}-contorneum.svg`, (svg) => execFileSync(contorneum, ['vectorize', image, '-o', svg,
      '--method', 'colors', ...(colours ? ['--colors', colours] : []), '--jobs', '1'])],
    ['vtracer poster', `${name}-vtracer.svg`,
     (svg) => fs.writeFileSync(svg, vectorizer.vectorizeSync(fs.readFileSync(image), kVtracerPoster))],
  ];
  outputs.forEach(([tool, file, run], k) => {
    const svg = path.join(work, file);
    run(svg);
    const { psnr, mean } = Compare(source, svg, path.join(work, `${name}-${k}.png`));
    console.log(`| ${k === 0 ? `${name} (${source.width} x ${source.height})` : ''} | ${tool} | ${psnr.toFixed(2)} | ` +
                `${mean.toFixed(2)} | ${anchorsOf(svg)} | ${(fs.statSync(svg).size / 1024).toFixed(1)} |`);
  });
}
