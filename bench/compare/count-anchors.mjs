// Counts the anchors (path nodes) of every path in an SVG file: one per
// drawing segment of each subpath, plus the start of a subpath that is not
// closed back onto itself, so "M a L b L c Z" and "M a L b L c L a Z" both
// count three. Handles absolute and relative commands and implicit repeats.
// usage: node count-anchors.mjs FILE.svg  ->  prints the count
import fs from 'node:fs';

const kArity = { m: 2, l: 2, h: 1, v: 1, c: 6, s: 4, q: 4, t: 2, a: 7, z: 0 };

function CountPathAnchors(d) {
  const tokens = d.match(/[a-df-zA-DF-Z]|[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?/g) ?? [];
  let anchors = 0;
  let x = 0;
  let y = 0;
  let startX = 0;
  let startY = 0;
  let segments = 0;
  let command = '';
  const FinishSubpath = (closed) => {
    if (segments === 0) return;
    const closedOntoStart = Math.abs(x - startX) < 1e-3 && Math.abs(y - startY) < 1e-3;
    anchors += closed && closedOntoStart ? segments : segments + 1;
    segments = 0;
  };
  let i = 0;
  while (i < tokens.length) {
    if (/[a-zA-Z]/.test(tokens[i])) command = tokens[i++];
    const lower = command.toLowerCase();
    const relative = command === lower;
    if (lower === 'z') {
      FinishSubpath(true);
      x = startX;
      y = startY;
      continue;
    }
    const arity = kArity[lower];
    if (arity === undefined || i + arity > tokens.length) break;
    const n = tokens.slice(i, i + arity).map(Number);
    i += arity;
    const ox = relative ? x : 0;
    const oy = relative ? y : 0;
    if (lower === 'm') {
      FinishSubpath(false);
      x = ox + n[0];
      y = oy + n[1];
      startX = x;
      startY = y;
      // Further pairs after a moveto are linetos.
      command = relative ? 'l' : 'L';
      continue;
    }
    if (lower === 'h') x = ox + n[0];
    else if (lower === 'v') y = oy + n[0];
    else {
      x = ox + n[arity - 2];
      y = oy + n[arity - 1];
    }
    ++segments;
  }
  FinishSubpath(false);
  return anchors;
}

const text = fs.readFileSync(process.argv[2], 'utf8');
let total = 0;
for (const match of text.matchAll(/<path\b[^>]*?\sd\s*=\s*("([^"]*)"|'([^']*)')/g)) {
  total += CountPathAnchors(match[2] ?? match[3]);
}
console.log(total);
