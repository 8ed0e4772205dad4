// Runs the colour peer, vtracer's "poster" preset, on one image:
// node vtracer.mjs INPUT.png OUTPUT.svg
import fs from 'node:fs';
import vectorizer from '@neplex/vectorizer';

const [input, output] = process.argv.slice(2);
if (!input || !output) {
  console.error('usage: node vtracer.mjs INPUT.png OUTPUT.svg');
  process.exit(2);
}
const svg = vectorizer.vectorizeSync(fs.readFileSync(input), vectorizer.Preset.Poster);
fs.writeFileSync(output, svg);
