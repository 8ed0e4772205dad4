// How quickly the studio answers the mouse, measured in a real browser: the
// time from releasing a Vectorize click on a 1 MP image to its paths drawn in
// the page (and, of that, the server's share), and the rate at which the page
// redraws the dotted marquee while it is dragged over a document of 10,000
// anchors.
//
// usage: node bench/studio/latency.mjs [CONTORNEUM]
//   CONTORNEUM  the executable (default: build/release/bin/contorneum)
// It uses the browser tests' helpers and their playwright-core: run
// `npm ci` in tests/studio first, or run the browser tests once.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
process.env.CONTORNEUM_EXECUTABLE ??= process.argv[2] ?? path.join(root, 'build/release/bin/contorneum');
const { launchBrowser, openStudioPage } = await import(`${root}/tests/studio/lib/browser.mjs`);
const { Studio } = await import(`${root}/tests/studio/lib/studio.mjs`);
const { encodePng } = await import(`${root}/tests/studio/lib/png.mjs`);
const { hooks } = await import(`${root}/tests/studio/lib/hooks.mjs`);

// The helpers clean up through a test's `after`; one stands in for it here.
const cleanups = [];
const t = { after: (action) => cleanups.push(action) };
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'contorneum-studio-bench-'));
const repeats = 5;

// A 1000 x 1000 page of rings, discs and bars.
function shapesPng(side) {
  const pixels = Buffer.alloc(side * side);
  for (let y = 0; y < side; y++) {
    for (let x = 0; x < side; x++) {
      const cx = (x % 125) - 62.5, cy = (y % 125) - 62.5, r = Math.hypot(cx, cy);
      const dark = r < 20 || (r > 35 && r < 45) || ((Math.floor(x / 250) + Math.floor(y / 250)) % 3 === 0 && r > 55);
      pixels[y * side + x] = dark ? 30 : 250;
    }
  }
  return encodePng({ width: side, height: side, channels: 1, pixels });
}

// 2,500 small squares: 10,000 anchors.
function squaresSvg() {
  const paths = [];
  for (let i = 0; i < 2500; i++) {
    const x = 10 + (i % 50) * 15, y = 10 + Math.floor(i / 50) * 15;
    paths.push(`<path d="M${x} ${y}h10v10h-10z"/>`);
  }
  return `<svg xmlns="http://www.w3.org/2000/svg" width="770" height="770" viewBox="0 0 770 770">${paths.join('')}</svg>`;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const browser = await launchBrowser();
try {
  const image = path.join(work, 'shapes.png');
  fs.writeFileSync(image, shapesPng(1000));
  const total = [], server = [];
  for (let run = 0; run < repeats; run++) {
    const studio = await Studio.start(t, image);
    const sp = await openStudioPage(t, browser, studio);
    await sp.selectTool(0);
    const p = await sp.screenPoint(500, 500);
    await sp.mouse.move(p.x, p.y);
    await sp.mouse.down();
    const start = performance.now();
    await sp.mouse.up();
    const serverDone = studio.waitForState((s) => s.undo === 'Undo Vectorize', 'the vectorization')
      .then(() => performance.now() - start);
    // Shown: the image the view draws holds paths and has loaded.
    await sp.page.waitForFunction(async (selector) => {
      const img = document.querySelector(selector);
      if (!img || !img.complete || img.naturalWidth === 0) return false;
      return (await (await fetch(img.currentSrc)).text()).includes('<path');
    }, hooks.documentImage, { polling: 'raf', timeout: 30_000 });
    total.push(performance.now() - start);
    server.push(await serverDone);
    while (cleanups.length > 0) await cleanups.pop()();
  }
  console.log(`Vectorize click on 1 MP, release to paths shown: ${median(total).toFixed(0)} ms ` +
    `(median of ${repeats}; the host's answer seen by polling at ${median(server).toFixed(0)} ms)`);

  const drawing = path.join(work, 'squares.svg');
  fs.writeFileSync(drawing, squaresSvg());
  const studio = await Studio.start(t, drawing);
  const sp = await openStudioPage(t, browser, studio);
  await sp.selectTool(6);
  const from = await sp.screenPoint(5, 5);
  const to = await sp.screenPoint(765, 765);
  await sp.page.evaluate((selector) => {
    window.benchRedraws = 0;
    new MutationObserver(() => { window.benchRedraws += 1; })
      .observe(document.querySelector(selector), { subtree: true, childList: true, attributes: true });
  }, hooks.overlay);
  await sp.mouse.move(from.x, from.y);
  await sp.mouse.down();
  // Pointer moves as fast as the browser takes them, far more than 60 a
  // second; the page keeps one drag in flight and redraws on each answer.
  const steps = 600;
  const start = performance.now();
  for (let i = 1; i <= steps; i++) {
    await sp.mouse.move(from.x + ((to.x - from.x) * i) / steps, from.y + ((to.y - from.y) * i) / steps);
  }
  const seconds = (performance.now() - start) / 1000;
  const redraws = await sp.page.evaluate(() => window.benchRedraws);
  await sp.mouse.up();
  console.log(`Marquee over 10,000 anchors: ${steps} pointer moves in ${seconds.toFixed(2)} s, ` +
    `${(redraws / seconds).toFixed(0)} overlay redraws per second`);
  while (cleanups.length > 0) await cleanups.pop()();
} finally {
  while (cleanups.length > 0) await cleanups.pop()().catch(() => {});
  await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
}
