// The preview palette through the page, with the mouse: the image classified
// by each vectorization method, each correction tool's result before it is
// applied against what applying then gives, zoom and drag-to-scroll, and the
// outline of the previewed area in the document.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import { fileURLToPath } from 'node:url';
import { openStudioPage, sharedBrowser } from './lib/browser.mjs';
import { correctionCases } from './lib/correction-cases.mjs';
import { vectorizeByClick, VECTORIZE_TOOL } from './lib/flows.mjs';
import { distance, documentAnchors, nearestOutlinePoint } from './lib/geometry.mjs';
import { decodePng, encodePng } from './lib/png.mjs';
import { exampleImage, Studio, temporaryFolder } from './lib/studio.mjs';

const fixture = (name) => fileURLToPath(new URL(`./fixtures/${name}`, import.meta.url));
const browser = sharedBrowser(test);

const PREVIEW = 'ContorneumPreviewDialog';
const SETTINGS = 'ContorneumToolSetupDialog';
const item = (palette, id) => `[data-test="palette-${palette}-item-${id}"]`;
const AREA = item(PREVIEW, 1);
const SHOW_ORIGINAL = 2;
const SHOW_PREVIEW = 3;
const SHOW_BOUNDS = 4;
const ZOOM_OUT = 5;
const ZOOM_SLIDER = 6;
const ZOOM_IN = 7;
// The preview area is 208 x 180 dialog units, one picture pixel each; the
// page draws a unit as 1.5 CSS pixels.
const AREA_WIDTH = 208;
const AREA_HEIGHT = 180;
const UNIT = 1.5;
const METHOD_ITEMS = { blackAndWhite: 6, colors: 7, maskPath: 8 };
const EXTRACT_COLORS_TOOL = 1;
const SHARPEN_CORNERS_TOOL = 3;
const ALIGN_POINTS_TOOL = 4;

// Three bands, 100 pixels wide each: dark red and green (both dark: black in
// "Black & White"), and light blue (white).
const BANDS = [[150, 20, 20], [40, 160, 40], [170, 200, 255]];
function bandsPng(bands = BANDS) {
  const width = 300;
  const height = 100;
  const pixels = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) pixels.set(bands[Math.floor(x / 100)], (y * width + x) * 3);
  }
  return encodePng({ width, height, channels: 3, pixels });
}

async function startOnBands(t, bands = BANDS) {
  const image = path.join(temporaryFolder(t), 'bands.png');
  fs.writeFileSync(image, bandsPng(bands));
  const studio = await Studio.start(t, image);
  const sp = await openStudioPage(t, browser(), studio);
  return { studio, sp };
}

async function palette(studio, name) {
  return (await studio.json('/api/palettes')).find((p) => p.name === name);
}

async function areaItem(studio) {
  return (await palette(studio, PREVIEW)).items.find((i) => i.id === 1);
}

// Shows the preview palette with its menu command, as a user would.
async function showPreview(sp) {
  const { menus } = await sp.studio.state();
  const index = menus.findIndex((m) => m.text === 'Show Contorneum Preview');
  assert.ok(index >= 0, `the menu offers "Show Contorneum Preview": ${JSON.stringify(menus)}`);
  await sp.clickElement('[data-test="window-menu"]');
  await sp.clickElement(`[data-test="menu-${index}"]`);
  await sp.page.locator(`[data-test="palette-${PREVIEW}"]`).waitFor({ state: 'visible', timeout: 15_000 });
  await sp.page.locator(`[data-test="menu-${index}"]`).filter({ hasText: 'Hide Contorneum Preview' })
    .waitFor({ state: 'attached', timeout: 15_000 });
  // Out of the way of the tool-settings palette, which grows with its pages:
  // down to the bottom-right corner by its title bar.
  const title = sp.page.locator(`[data-test="palette-${PREVIEW}-title"]`);
  const bar = await title.boundingBox();
  const panel = await sp.page.locator(`[data-test="palette-${PREVIEW}"]`).boundingBox();
  const viewport = sp.page.viewportSize();
  const to = { x: viewport.width - panel.width - 8, y: viewport.height - panel.height - 8 };
  await sp.mouse.move(bar.x + 20, bar.y + bar.height / 2);
  await sp.mouse.down();
  await sp.mouse.move(to.x + 20, to.y + bar.height / 2, { steps: 5 });
  await sp.mouse.up();
}

// Runs action, then waits until the page shows a picture newer than the one
// shown before it; returns the picture's address.
async function newPicture(sp, action) {
  const before = (await areaItem(sp.studio)).drawing;
  await action();
  const deadline = Date.now() + 20_000;
  for (;;) {
    await sp.studio.waitForIdle();
    const { drawing } = await areaItem(sp.studio);
    if (drawing && drawing !== before) {
      const shown = await sp.page.waitForFunction(([selector, wanted]) => {
        const image = document.querySelector(`${selector} img`);
        return image && !image.hidden && image.complete && image.naturalWidth > 0 &&
          image.getAttribute('src') === wanted;
      }, [AREA, drawing], { timeout: 10_000, polling: 50 }).then(() => true, () => false);
      // A still newer picture may have replaced it meanwhile.
      if (shown || (await areaItem(sp.studio)).drawing === drawing) {
        assert.ok(shown, `the page shows the picture ${drawing}`);
        return drawing;
      }
    }
    if (Date.now() > deadline) throw new Error(`no new preview picture after the action (still ${before})`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// The picture's pixels as the page holds them: the image it shows, at one
// pixel per dialog unit.
async function shownPicture(sp) {
  const bytes = await sp.page.evaluate(async (selector) => {
    const image = document.querySelector(`${selector} img`);
    const response = await fetch(image.currentSrc);
    return Array.from(new Uint8Array(await response.arrayBuffer()));
  }, AREA);
  const picture = decodePng(Buffer.from(bytes));
  assert.equal(picture.width, AREA_WIDTH);
  assert.equal(picture.height, AREA_HEIGHT);
  return picture;
}

// The colour the page shows at a picture pixel, from a screenshot of the
// area (what the user sees, scaled).
async function shownColour(sp, x, y) {
  const box = await sp.page.locator(AREA).boundingBox();
  const shot = decodePng(await sp.page.screenshot({
    clip: { x: Math.round(box.x + (x + 0.5) * UNIT) - 1, y: Math.round(box.y + (y + 0.5) * UNIT) - 1, width: 3, height: 3 },
  }));
  const centre = 4 * 4;
  return [shot.rgba[centre], shot.rgba[centre + 1], shot.rgba[centre + 2]];
}

const near = (a, b, slack) => a.every((c, k) => Math.abs(c - b[k]) <= slack);

async function clickItem(sp, palette, id) {
  await sp.clickElement(item(palette, id));
}

// Sets a picture check box of the preview palette, waiting for the host.
async function setOption(sp, id, on) {
  const selector = item(PREVIEW, id);
  const checked = await sp.page.locator(selector).getAttribute('aria-checked');
  if ((checked === 'true') === on) return;
  await clickItem(sp, PREVIEW, id);
  await sp.page.waitForFunction(([s, wanted]) => document.querySelector(s)?.getAttribute('aria-checked') === wanted,
    [selector, String(on)], { timeout: 10_000 });
}

// Where band k's centre lies in the picture of the bands image at zoom 8
// with no scroll: the raster is fitted with 4 pixels on the limiting side and
// centred.
function bandCentre(k, { scale = (AREA_WIDTH - 8) / 300, scrollX = 0 } = {}) {
  const width = 300 * scale;
  const left = (AREA_WIDTH - Math.ceil(width)) / 2 + scrollX;
  return [Math.round(left + (k * 100 + 50) * scale), AREA_HEIGHT / 2];
}

async function bandColours(sp, options) {
  const colours = [];
  for (let k = 0; k < 3; k++) colours.push(await shownColour(sp, ...bandCentre(k, options)));
  return colours;
}

async function listColours(studio) {
  const list = (await palette(studio, SETTINGS)).items.find((i) => i.kind === 'list-box');
  return (list?.rows ?? []).filter((r) => typeof r.fill === 'string')
    .map((r) => [1, 3, 5].map((k) => Number.parseInt(r.fill.slice(k, k + 2), 16)));
}

test('The preview shows the image classified by Black & White, Colors and Mask Path, refreshed on each settings change',
  async (t) => {
    // The colour list outlives documents: it is extracted from an image of
    // the dark red and the light blue alone, then the three bands are opened.
    const { studio, sp } = await startOnBands(t, [BANDS[0], BANDS[2], BANDS[2]]);
    await showPreview(sp);
    await sp.selectTool(VECTORIZE_TOOL);
    await sp.withAlt(() => sp.clickAt(150, 50));
    // The run leaves its progress text behind.
    await studio.waitForState((s) => s.progress.text === 'Extracting Colors...', 'the colour extraction to start');
    await studio.waitForIdle('the colour extraction to finish');
    // The list's rows show on the Extract Colors page.
    await sp.selectTool(EXTRACT_COLORS_TOOL);
    const deadline = Date.now() + 30_000;
    while ((await listColours(studio)).length < 2 && Date.now() < deadline) await new Promise((r) => setTimeout(r, 100));
    const list = await listColours(studio);
    assert.equal(list.length, 2, `the list holds the two colours: ${JSON.stringify(list)}`);
    await sp.selectTool(VECTORIZE_TOOL);
    const bands = path.join(temporaryFolder(t), 'three-bands.png');
    fs.writeFileSync(bands, bandsPng());
    await newPicture(sp, () => sp.page.locator('[data-test="open-input"]').setInputFiles(bands));
    await studio.waitForState((s) => s.document.name === 'three-bands.png', 'the three bands to open');
    // Taking colours from an image makes the method Colors: back to Black & White.
    await newPicture(sp, () => clickItem(sp, SETTINGS, METHOD_ITEMS.blackAndWhite));

    await t.test('Black & White: the dark bands black, the light one white', async () => {
      const colours = await bandColours(sp);
      assert.ok(near(colours[0], [0, 0, 0], 8), `dark red shows black: ${colours[0]}`);
      assert.ok(near(colours[1], [0, 0, 0], 8), `green shows black: ${colours[1]}`);
      assert.ok(near(colours[2], [255, 255, 255], 8), `light blue shows white: ${colours[2]}`);
    });

    const nearest = (colour) => {
      const distance = (a, b) => a.reduce((sum, c, k) => sum + (c - b[k]) ** 2, 0);
      return list.reduce((best, c) => (distance(c, colour) < distance(best, colour) ? c : best));
    };
    await newPicture(sp, () => clickItem(sp, SETTINGS, METHOD_ITEMS.colors));
    await t.test('Colors: every band shows the list colour nearest to it, green the dark red', async () => {
      const colours = await bandColours(sp);
      colours.forEach((shown, k) => {
        assert.ok(near(shown, nearest(BANDS[k]), 3), `band ${k} shows ${nearest(BANDS[k])}: ${shown}`);
      });
      assert.ok(near(colours[1], colours[0], 3), 'green takes the dark red of the list');
    });

    await newPicture(sp, () => clickItem(sp, SETTINGS, METHOD_ITEMS.maskPath));
    await t.test('Mask Path: the bands of list colours are whitened, the green keeps its colour', async () => {
      const colours = await bandColours(sp);
      assert.ok(near(colours[0], [255, 255, 255], 3), `dark red is whitened: ${colours[0]}`);
      assert.ok(near(colours[1], BANDS[1], 6), `green keeps its colour: ${colours[1]}`);
      assert.ok(near(colours[2], [255, 255, 255], 3), `light blue is whitened: ${colours[2]}`);
    });
    assert.equal((await studio.state()).dialogs.length, 0, 'no error dialog');
  });

test('Zoom and drag scroll the preview; Show bounds outlines the area it shows', async (t) => {
  const { studio, sp } = await startOnBands(t);
  await showPreview(sp);
  await newPicture(sp, () => sp.selectTool(VECTORIZE_TOOL));
  const fitted = (AREA_WIDTH - 8) / 300;

  await t.test('three steps in double the scale', async () => {
    for (let step = 0; step < 3; step++) await newPicture(sp, () => clickItem(sp, PREVIEW, ZOOM_IN));
    const slider = sp.page.locator(item(PREVIEW, ZOOM_SLIDER));
    assert.equal(await slider.inputValue(), '11');
    // At twice the scale the middle band spans 133 pixels about the centre:
    // 60 pixels to either side of it is still green, 80 is not.
    const at = async (dx) => shownColour(sp, AREA_WIDTH / 2 + dx, AREA_HEIGHT / 2);
    assert.ok(near(await at(-60), [0, 0, 0], 8) && near(await at(60), [0, 0, 0], 8), 'the middle band is wide');
    assert.ok(near(await at(80), [255, 255, 255], 8), 'the light band begins past 67 pixels');
  });

  await t.test('the slider and zoom out come back to the fitted picture', async () => {
    // Keyboard on the slider: two steps down, then one with the button.
    await sp.page.locator(item(PREVIEW, ZOOM_SLIDER)).focus();
    await newPicture(sp, () => sp.keyboard.press('ArrowLeft'));
    await newPicture(sp, () => sp.keyboard.press('ArrowLeft'));
    await newPicture(sp, () => clickItem(sp, PREVIEW, ZOOM_OUT));
    assert.equal(await sp.page.locator(item(PREVIEW, ZOOM_SLIDER)).inputValue(), '8');
    const colours = await bandColours(sp, { scale: fitted });
    assert.deepEqual(colours.map((c) => c[0] < 128), [true, true, false], `the bands fit again: ${colours}`);
  });

  await t.test('dragging the picture moves it with the mouse', async () => {
    const box = await sp.page.locator(AREA).boundingBox();
    // From the band boundary at the left of the light band, 30 units right.
    const [bx] = bandCentre(2);
    const from = { x: box.x + (bx - 50 * fitted - 6) * UNIT, y: box.y + 60 * UNIT };
    await newPicture(sp, async () => {
      await sp.mouse.move(from.x, from.y);
      await sp.mouse.down();
      await sp.mouse.move(from.x + 30 * UNIT, from.y + 10 * UNIT, { steps: 6 });
      await sp.mouse.up();
    });
    // The last drags may still be on their way when the first picture shows.
    await studio.waitForIdle();
    await newPicture(sp, async () => {}).catch(() => {});
    const colours = await bandColours(sp, { scrollX: 30 });
    assert.deepEqual(colours.map((c) => c[0] < 128), [true, true, false], `the bands moved 30 pixels: ${colours}`);
    const moved = await shownColour(sp, bandCentre(2)[0] - 50 * fitted + 10, AREA_HEIGHT / 2);
    assert.ok(near(moved, [0, 0, 0], 8), `the green band now lies where the light one began: ${moved}`);
  });

  await t.test('Show bounds outlines the document area of the picture, moved by the scroll', async () => {
    // Show bounds is on by default: off and on again.
    await newPicture(sp, () => setOption(sp, SHOW_BOUNDS, false));
    await newPicture(sp, () => setOption(sp, SHOW_BOUNDS, true));
    const { document: { height } } = await studio.state();
    let rect = null;
    const deadline = Date.now() + 10_000;
    while (!rect && Date.now() < deadline) {
      const { shapes } = await studio.json('/api/overlay');
      rect = shapes.find((s) => s.kind === 'rect' && !s.dash && s.colour === '#ff0000');
      if (!rect) await new Promise((r) => setTimeout(r, 50));
    }
    assert.ok(rect, 'the overlay holds the bounds outline');
    const hs = rect.points.map((p) => p[0]);
    const vs = rect.points.map((p) => p[1]);
    const [left, right, bottom, top] = [Math.min(...hs), Math.max(...hs), Math.min(...vs), Math.max(...vs)];
    // The picture shows 208 x 180 pixels at the fitted scale; the outline
    // lies 2 view pixels outside (a small fraction of a unit at this zoom).
    const slack = 5;
    assert.ok(Math.abs(right - left - AREA_WIDTH / fitted) < slack, `width ${right - left}`);
    assert.ok(Math.abs(top - bottom - AREA_HEIGHT / fitted) < slack, `height ${top - bottom}`);
    // Scrolled 30 pixels right and 10 down: the area shown moved left and up.
    const centre = [(left + right) / 2, (top + bottom) / 2];
    // A scroll of one pixel more or less, from the page's rounding, is 1.5 units.
    assert.ok(Math.abs(centre[0] - (150 - 30 / fitted)) < 2, `centre h ${centre[0]}`);
    assert.ok(Math.abs(centre[1] - (height - 50 + 10 / fitted)) < 2, `centre v ${centre[1]}`);
    // And the page draws it.
    await sp.page.locator('[data-test="overlay"] rect.shape:not(.dash)').first().waitFor({ timeout: 10_000 });
    await newPicture(sp, () => setOption(sp, SHOW_BOUNDS, false));
    await sp.page.waitForFunction(() => !document.querySelector('[data-test="overlay"] rect.shape:not(.dash)'),
      null, { timeout: 10_000 });
  });
});

// Ink: anything drawn, in any colour but the lightest shades.
const inkAt = (picture, x, y) => {
  if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return false;
  const i = (y * picture.width + x) * 4;
  return (picture.rgba[i] + picture.rgba[i + 1] + picture.rgba[i + 2]) / 3 < 215;
};
// Highlight: the selected parts in the layer's blue, where the tool works.
const highlightAt = (picture, x, y) => {
  const i = (y * picture.width + x) * 4;
  return picture.rgba[i + 2] > picture.rgba[i] + 60 && picture.rgba[i] < 200;
};

// The document rectangle a picture shows, from the bounds outline: it is the
// picture's 208 x 179 pixels (the last row is the palette's line) at scale s,
// widened on every side by the outline's margin m; two sizes give both.
async function shownRect(studio) {
  const { shapes } = await studio.json('/api/overlay');
  const rect = shapes.find((s) => s.kind === 'rect' && !s.dash && s.colour === '#ff0000');
  assert.ok(rect, 'the bounds outline shows');
  const hs = rect.points.map((p) => p[0]);
  const vs = rect.points.map((p) => p[1]);
  const width = Math.max(...hs) - Math.min(...hs);
  const height = Math.max(...vs) - Math.min(...vs);
  const aspect = AREA_WIDTH / (AREA_HEIGHT - 1);
  const shownHeight = (width - height) / (aspect - 1);
  const margin = (height - shownHeight) / 2;
  return { left: Math.min(...hs) + margin, top: Math.max(...vs) - margin, scale: (AREA_HEIGHT - 1) / shownHeight };
}

// The picture the page shows and the document rectangle of that very
// picture: the outline is read between two looks at the same paint.
async function capture(sp) {
  const deadline = Date.now() + 15_000;
  for (;;) {
    await sp.studio.waitForIdle();
    const first = (await areaItem(sp.studio)).drawing;
    const { shapes } = await sp.studio.json('/api/overlay');
    const second = (await areaItem(sp.studio)).drawing;
    const outline = shapes.some((s) => s.kind === 'rect' && !s.dash && s.colour === '#ff0000');
    const shown = await sp.page.evaluate((selector) => document.querySelector(`${selector} img`)?.getAttribute('src'), AREA);
    if (first === second && shown === first && outline) {
      return { picture: await shownPicture(sp), rect: await shownRect(sp.studio) };
    }
    if (Date.now() > deadline) {
      const { dialogs } = await sp.studio.state();
      throw new Error(`no steady picture with its outline (${first}, ${second}, shown ${shown}, outline ${outline}); ` +
        `dialogs: ${JSON.stringify(dialogs)}`);
    }
    await new Promise((r) => setTimeout(r, 100));
  }
}


// The share of the pixels of `a` that `which` picks that fall, through the
// two pictures' document rectangles, within `radius` pixels of ink of `b`.
function inkCovered(a, rectA, b, rectB, which, radius = 3) {
  let inked = 0;
  let covered = 0;
  for (let y = 0; y < a.height - 1; y++) {
    for (let x = 0; x < a.width; x++) {
      // The mark of a tool that would change nothing, in the top-left corner,
      // is the palette's, not the drawing's.
      if (x < 18 && y < 18) continue;
      if (!which(a, x, y)) continue;
      const h = rectA.left + (x + 0.5) / rectA.scale;
      const v = rectA.top - (y + 0.5) / rectA.scale;
      const bx = Math.floor((h - rectB.left) * rectB.scale);
      const by = Math.floor((rectB.top - v) * rectB.scale);
      if (bx < radius || by < radius || bx >= b.width - radius || by >= b.height - 1 - radius) continue;
      inked++;
      let found = false;
      for (let dy = -radius; dy <= radius && !found; dy++) {
        for (let dx = -radius; dx <= radius && !found; dx++) found = inkAt(b, bx + dx, by + dy);
      }
      if (found) covered++;
    }
  }
  return { inked, share: inked === 0 ? 0 : covered / inked };
}

for (const c of correctionCases) {
  test(`${c.title}: the preview of the result matches the drawing after applying`, async (t) => {
    const studio = await Studio.start(t, c.file ? fixture(c.file) : exampleImage());
    const sp = await openStudioPage(t, browser(), studio);
    if (!c.file) await vectorizeByClick(sp);
    await showPreview(sp);
    await sp.selectTool(c.tool);
    await setOption(sp, SHOW_BOUNDS, true);
    await setOption(sp, SHOW_PREVIEW, true);
    await setOption(sp, SHOW_ORIGINAL, false);
    // The outline's corners are whole view pixels, about a unit here: a
    // preview at the scale's cap of 10 (a corner) is compared at a quarter of
    // it, so that a unit stays within the comparison's reach.
    if (c.tool === SHARPEN_CORNERS_TOOL) {
      for (let step = 0; step < 6; step++) await newPicture(sp, () => clickItem(sp, PREVIEW, ZOOM_OUT));
    }
    await newPicture(sp, () => sp.drag(c.marquee));
    const { picture: result, rect: resultRect } = await capture(sp);

    const traced = documentAnchors(await studio.text('/api/document.svg'));
    if (c.apply === 'marquee') {
      await sp.withAlt(() => sp.drag(c.marquee));
    } else {
      const svg = await studio.text('/api/document.svg');
      const { point } = nearestOutlinePoint(svg, c.apply.click);
      await sp.withAlt(() => sp.clickAt(...point));
    }
    await studio.waitForState((s) => s.undo === `Undo ${c.title}` && !s.progress.open, `"Undo ${c.title}"`);
    // Sharpening leaves nothing selected: the new corner is selected with a
    // click of Align Points, whose preview then frames it as closely.
    if (c.tool === SHARPEN_CORNERS_TOOL) {
      const known = new Set(traced.map((a) => String(a.p)));
      const corner = documentAnchors(await studio.text('/api/document.svg'))
        .find((a) => !known.has(String(a.p)) && distance(a.p, [220, 50]) < 10);
      assert.ok(corner, 'the sharpened corner is there');
      await sp.selectTool(ALIGN_POINTS_TOOL);
      await newPicture(sp, () => sp.clickAt(...corner.p));
    }
    await setOption(sp, SHOW_ORIGINAL, true);
    await newPicture(sp, () => setOption(sp, SHOW_PREVIEW, false));
    const { picture: applied, rect: appliedRect } = await capture(sp);

    // What the tool works on, highlighted in the preview, lies on the drawing
    // after applying; and everything drawn after applying was in the
    // preview. (Applying may leave other paths unselected, which the drawing
    // after then leaves out: the converse of the second does not hold.)
    const worked = inkCovered(result, resultRect, applied, appliedRect, highlightAt);
    assert.ok(worked.inked > 10, `the preview highlights what the tool works on (${worked.inked} pixels)`);
    assert.ok(worked.share > 0.9, `the highlighted result lies on the drawing after (${(worked.share * 100).toFixed(1)} %)`);
    const after = inkCovered(applied, appliedRect, result, resultRect, inkAt);
    assert.ok(after.inked > 40, `the drawing after applying is drawn (${after.inked} pixels)`);
    assert.ok(after.share > 0.9, `the drawing after lies on the preview before (${(after.share * 100).toFixed(1)} %)`);
    assert.equal((await studio.state()).dialogs.length, 0, 'no error dialog');
  });
}

test('The Extract Colors page previews the classified image too', async (t) => {
  const { studio, sp } = await startOnBands(t);
  await showPreview(sp);
  await newPicture(sp, () => sp.selectTool(EXTRACT_COLORS_TOOL));
  const colours = await bandColours(sp);
  assert.deepEqual(colours.map((c) => near(c, [0, 0, 0], 8)), [true, true, false], `black and white: ${colours}`);
  assert.equal((await studio.state()).dialogs.length, 0);
});
