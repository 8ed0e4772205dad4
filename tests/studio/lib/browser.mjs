// Debian's Chromium driven by playwright-core, and the page of a studio with
// every console error and uncaught exception recorded.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { onCleanup } from './cleanup.mjs';
import { hooks } from './hooks.mjs';
import { decodePng } from './png.mjs';

export const VIEWPORT = { width: 1280, height: 800 };

function findChromium() {
  const named = process.env.CONTORNEUM_CHROMIUM;
  if (named) {
    if (!fs.existsSync(named)) throw new Error(`CONTORNEUM_CHROMIUM names ${named}, which does not exist`);
    return named;
  }
  for (const folder of (process.env.PATH ?? '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(folder, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error('Chromium is not on PATH (scripts/install-dependencies installs Debian\'s chromium; ' +
    'CONTORNEUM_CHROMIUM may name another build)');
}

export async function launchBrowser() {
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update',
      '--disable-sync'],
  });
}

// One browser for a test file; each test gets its own context and page.
export function sharedBrowser(test) {
  let browser;
  test.before(async () => { browser = await launchBrowser(); });
  test.after(async () => { await browser?.close(); });
  return () => browser;
}

// Opens the studio's address in a new page of browser. The test fails at its
// end if the page logged a console error or threw.
export async function openStudioPage(t, browser, studio) {
  const context = await browser.newContext({ viewport: VIEWPORT, acceptDownloads: true, deviceScaleFactor: 1 });
  onCleanup(t, () => context.close());
  const page = await context.newPage();
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console error: ${message.text()} (${message.location().url})`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.stack ?? error.message}`));
  // Checked before the page closes, so that closing adds nothing.
  onCleanup(t, () => assert.deepEqual(problems, [], 'the page reported errors'));
  await page.goto(studio.url);
  await page.waitForSelector(hooks.view, { timeout: 15_000 });
  return new StudioPage(page, studio);
}

export class StudioPage {
  constructor(page, studio) {
    this.page = page;
    this.studio = studio;
    this.mouse = page.mouse;
    this.keyboard = page.keyboard;
  }

  // Waits until the page shows what the host holds now: its commands, its
  // progress and the document image it last wrote, decoded.
  async settle() {
    const state = await this.studio.state();
    const { version } = state;
    await this.page.waitForFunction(
      async ([h, undo, progressOpen, wanted]) => {
        const undoButton = document.querySelector(h.undo);
        const progress = document.querySelector(h.progress);
        const image = document.querySelector(h.documentImage);
        if (!undoButton || undoButton.textContent !== undo) return false;
        if (!progress || progress.hidden === progressOpen) return false;
        if (!image || !image.complete || image.naturalWidth === 0) return false;
        // The image is the latest document when it reads as the host's now.
        const [shown, current] = await Promise.all([fetch(image.currentSrc), fetch('/api/document.svg')]
          .map((p) => p.then((r) => r.text())));
        return shown === current;
      },
      [{ undo: hooks.undo, progress: hooks.progress, documentImage: hooks.documentImage },
        state.undo ?? 'Undo', Boolean(state.progress?.open), version],
      { timeout: 15_000, polling: 100 },
    );
  }

  // The SVG text the view's image shows.
  async shownDocument() {
    return this.page.evaluate(async (selector) => {
      const image = document.querySelector(selector);
      return (await fetch(image.currentSrc)).text();
    }, hooks.documentImage);
  }

  // The screen point (CSS pixels of the viewport) of a point of the
  // document's SVG user space (y down), as the page draws the document now:
  // the document's image spans the artboard.
  async screenPoint(x, y) {
    const [box, { width, height }] = await Promise.all([
      this.page.locator(hooks.documentImage).boundingBox(),
      this.studio.state().then((s) => s.document),
    ]);
    const scale = box.width / width;
    return { x: box.x + x * scale, y: box.y + y * (box.height / height), scale };
  }

  // Waits until the overlay draws a rectangle from one screen point to
  // another, within a pixel or two of stroke and rounding.
  async waitForOverlayRect(from, to) {
    const wanted = [Math.min(from.x, to.x), Math.min(from.y, to.y), Math.max(from.x, to.x), Math.max(from.y, to.y)];
    try {
      await this.page.waitForFunction(([selector, box]) => [...document.querySelectorAll(`${selector} rect`)].some((r) => {
        const b = r.getBoundingClientRect();
        return [b.left, b.top, b.right, b.bottom].every((value, k) => Math.abs(value - box[k]) <= 2.5);
      }), [hooks.overlay, wanted], { timeout: 10_000, polling: 50 });
    } catch (error) {
      const drawn = await this.page.locator(`${hooks.overlay} rect`).evaluateAll((rects) => rects.map((r) => {
        const b = r.getBoundingClientRect();
        return [b.left, b.top, b.right, b.bottom].map(Math.round);
      }));
      throw new Error(`the overlay draws no rectangle at ${wanted.map(Math.round)}; it draws ${JSON.stringify(drawn)}`);
    }
  }

  async selectTool(index) {
    await this.clickElement(hooks.tool(index));
    await this.studio.waitForState((s) => s.currentTool === index, `tool ${index} to be current`);
  }

  // Clicks an element with the mouse at its centre.
  async clickElement(selector) {
    const element = this.page.locator(selector);
    await element.waitFor({ state: 'visible', timeout: 15_000 });
    // As a person does, wait while the page shows it disabled (the host busy).
    await this.page.waitForFunction((e) => !e.disabled, await element.elementHandle(), { timeout: 15_000 });
    const box = await element.boundingBox();
    await this.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await this.mouse.down();
    await this.mouse.up();
  }

  async withAlt(action) {
    await this.keyboard.down('Alt');
    try {
      return await action();
    } finally {
      await this.keyboard.up('Alt');
    }
  }

  // A click at a point of the document's user space.
  async clickAt(x, y) {
    const p = await this.screenPoint(x, y);
    await this.mouse.move(p.x, p.y);
    await this.mouse.down();
    await this.mouse.up();
  }

  // Presses at one corner of a rectangle of user space and moves to the
  // other in steps; `whileDown` runs before the release. Returns the screen
  // points.
  async drag([x0, y0, x1, y1], whileDown = async () => {}) {
    const from = await this.screenPoint(x0, y0);
    const to = await this.screenPoint(x1, y1);
    await this.mouse.move(from.x, from.y);
    await this.mouse.down();
    await this.mouse.move(to.x, to.y, { steps: 8 });
    await whileDown({ from, to });
    await this.mouse.up();
    return { from, to };
  }

  // The grey level (0 to 255) the page shows at a point of user space.
  async greyAt(x, y) {
    const p = await this.screenPoint(x, y);
    const shot = decodePng(await this.page.screenshot({ clip: { x: Math.round(p.x) - 1, y: Math.round(p.y) - 1, width: 3, height: 3 } }));
    const centre = (1 * 3 + 1) * 4;
    return (shot.rgba[centre] + shot.rgba[centre + 1] + shot.rgba[centre + 2]) / 3;
  }

  // How many elements of selector the page shows (hidden ones not counted).
  async count(selector) {
    return this.page.locator(selector).filter({ visible: true }).count();
  }
}
