// The tool-settings palette in the studio, as a user works it with the mouse
// and the keyboard: every page with its values and tips, the fields' ranges,
// settings that the next click uses and the next studio remembers, the
// palette's menu (Reset to Defaults, About, Help), the colour list's New,
// edit and Delete, colours dragged onto the list from the swatches or as
// text, the size box, and a screenshot of each page.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import test from 'node:test';
import { fileURLToPath } from 'node:url';
import { openStudioPage, sharedBrowser } from './lib/browser.mjs';
import { documentSvg, vectorizeByClick } from './lib/flows.mjs';
import { hooks } from './lib/hooks.mjs';
import { decodePng, differentPixelShare } from './lib/png.mjs';
import { exampleImage, Studio, temporaryFolder } from './lib/studio.mjs';

const fixture = (name) => fileURLToPath(new URL(`./fixtures/${name}`, import.meta.url));
const REFERENCES = path.join(path.dirname(fileURLToPath(import.meta.url)), 'screenshots');
const ALLOWED_SHARE = 0.04;

const browser = sharedBrowser(test);

const NAME = 'ContorneumToolSetupDialog';
const hook = (name) => `[data-test="${name}"]`;
const palette = hook(`palette-${NAME}`);
const item = (id) => hook(`palette-${NAME}-item-${id}`);
const row = (index) => hook(`palette-${NAME}-item-17-row-${index}`);
const menuEntry = (index) => hook(`palette-${NAME}-menu-${index}`);
const marker = hook(`palette-${NAME}-drop-marker`);
const frame = hook(`palette-${NAME}-drop-frame`);
const NO_TOOL = -1;
const EXTRACT = 1;
const range = (first, last) => Array.from({ length: last - first + 1 }, (_, k) => first + k);

// The menu's entries: options, reset, separator, About, Help.
const OPTIONS = 0;
const RESET = 1;
const ABOUT = 3;
const HELP = 4;

// Each page: its items, the values its fields and buttons show at the
// defaults, and the tips of some items (the help strings of the items).
const PAGES = [
  { name: 'no tool', tool: NO_TOOL, items: [55], values: { 55: 'Select a Contorneum Tool' }, tips: {} },
  {
    name: 'Vectorize Raster Image', tool: 0, items: range(1, 12),
    // Nested areas start as Trap, which keeps the holes of a fresh install's
    // first tracing.
    values: { 1: 'Tolerance:', 2: '1.5', 3: 'Ignore Dust:', 4: '8', 5: 'Method:', 6: true, 7: false, 8: false,
      9: 'Nested Areas:', 10: true, 11: false, 12: false },
    tips: {
      2: 'Maximum distance between the pixels\' outline and the curves, in pixels',
      4: 'Areas smaller than this number of pixels are ignored',
      6: 'Black & White: vectorize dark areas against light ones',
      7: 'Colors: one path per area of each color of the color list',
      8: 'Mask Path: clipping paths around everything that does not match the color',
      10: 'Trap: nested areas are cut out of the areas around them',
      11: 'Overlap: nested areas are stacked on the areas around them',
      12: 'Vectorize the white areas too',
    },
  },
  {
    name: 'Extract Colors', tool: EXTRACT, items: range(13, 19),
    values: { 13: false, 14: true, 15: 'Colors:', 16: 'auto' },
    tips: {
      13: 'Add the color under the click to the color list', 14: 'Extract the main colors of the clicked image',
      16: 'Number of colors to extract, or auto', 17: 'The color list; drop colors here',
      18: 'Delete the selected colors', 19: 'New color',
    },
  },
  {
    name: 'Right Drawing', tool: 2, items: [20], values: {},
    tips: { 20: 'Right the whole drawing to put the selected points on the nearest axis' },
  },
  {
    name: 'Sharpen Corners', tool: 3, items: range(21, 30), values: { 25: '1.5', 26: '20' }, degrees: [26],
    // The fields' tips are on the pictures beside them.
    tips: {
      21: 'Search the next truncated or rounded corner', 22: 'Search all truncated or rounded corners',
      23: 'Sharpen the selected corner(s) by extending the surrounding lines',
      24: 'Sharpen the selected corner(s) and search the next one', 25: '', 26: '',
      27: 'Maximum distance around surrounding lines when searching corners',
      28: 'Minimum angle between surrounding lines when searching corners',
      29: 'Read the corner tolerance from the selected corner(s)', 30: 'Read the corner angle from the selected corner(s)',
    },
  },
  {
    name: 'Align Points', tool: 4, items: range(31, 40), values: { 34: '1.5', 35: '0', 37: false }, degrees: [35],
    tips: {
      31: 'Search the next aligment of points', 32: 'Align the selected points to a straight line',
      33: 'Align the selected points and search the next alignment',
      34: '', 35: '', 36: 'Maximum distance around axis when searching alignments of points',
      38: 'Reference angle used to search and/or align points',
      37: 'When checked, the reference angle is used to search and/or align points; else any angle is found or used',
      39: 'Read the aligment tolerance from the selected points', 40: 'Read the average angle from the selected points',
    },
  },
  {
    name: 'Smooth Points', tool: 5, items: range(41, 47), values: { 45: '10' }, degrees: [45],
    tips: {
      41: 'Search the next almost smooth connection between curves',
      43: 'Smooth the selected connection between curves',
      45: 'Maximum angle between curves around a point when searching smooth points',
      47: 'Read the maximum angle between curves around the selected points',
    },
  },
  {
    name: 'Simplify Path', tool: 6, items: range(48, 54), values: { 52: '0.15' },
    tips: {
      48: 'Search the next section of path to simplify', 50: 'Simplify the selected path section(s) by single curve(s)',
      52: 'Maximum area between path section and simplified curve when searching path sections',
      54: 'Read the area between selected path section and simplified curve',
    },
  },
];

// What an item shows: a field's text, a radio's or check box's state, a
// label's text; and its tip, as the pointer resting on it shows it.
async function shown(sp, id) {
  return sp.page.locator(item(id)).evaluate((element) => {
    const radio = element.getAttribute('role') === 'radio';
    let value;
    if (radio) value = element.getAttribute('aria-checked') === 'true';
    else if (element.type === 'checkbox') value = element.checked;
    else if (element.tagName === 'INPUT') value = element.value;
    else value = element.textContent;
    const tip = element.title || element.closest('label')?.title || '';
    const unit = element.parentElement.querySelector('.tk-unit');
    return { value, tip, degrees: Boolean(unit && !unit.hidden) };
  });
}

async function visibleItems(sp) {
  const ids = [];
  for (let id = 1; id <= 55; id += 1) {
    if (await sp.page.locator(item(id)).isVisible()) ids.push(id);
  }
  return ids;
}

async function showPage(sp, tool) {
  if (tool === NO_TOOL) {
    await sp.studio.waitForState((s) => s.currentTool === NO_TOOL, 'no tool');
  } else {
    await sp.selectTool(tool);
  }
  await waitUntil(sp, async () => (await visibleItems(sp)).length === (PAGES.find((p) => p.tool === tool).items.length),
    `the page of tool ${tool}`);
}

async function waitUntil(sp, predicate, what, timeout = 15_000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    if (await predicate()) return;
    if (Date.now() > deadline) throw new Error(`waited ${timeout / 1000} s for ${what}`);
    await sp.page.waitForTimeout(50);
  }
}

async function waitForShown(sp, id, value) {
  await waitUntil(sp, async () => (await shown(sp, id)).value === value, `item ${id} to show ${value}`)
    .catch(async (error) => {
      throw new Error(`${error.message}; it shows ${JSON.stringify((await shown(sp, id)).value)}`);
    });
}

// Types text into a field as a user does: click, select all, type, Return.
async function typeInto(sp, id, text) {
  await sp.clickElement(item(id));
  await sp.keyboard.press('Control+A');
  await sp.keyboard.type(text);
  await sp.keyboard.press('Enter');
}

async function chooseMenu(sp, entry) {
  await sp.clickElement(hook(`palette-${NAME}-menu`));
  await sp.page.locator(menuEntry(entry)).waitFor({ state: 'visible', timeout: 10_000 });
  await sp.clickElement(menuEntry(entry));
}

async function rowNames(sp) {
  return sp.page.locator(`${item(17)} [role="option"]`).allTextContents();
}

async function waitForRows(sp, names) {
  await waitUntil(sp, async () => JSON.stringify(await rowNames(sp)) === JSON.stringify(names),
    `the rows ${JSON.stringify(names)}`).catch(async (error) => {
    throw new Error(`${error.message}; the list shows ${JSON.stringify(await rowNames(sp))}`);
  });
}

// A row is drawn anew whenever the host's rows change: Playwright's click
// finds it again right before pressing (still the real mouse).
async function clickRow(sp, index, modifiers = []) {
  await sp.page.locator(row(index)).click({ modifiers });
}

async function rowFill(sp, index) {
  return sp.page.locator(`${row(index)} .row-swatch`).evaluate((e) => getComputedStyle(e).backgroundColor);
}

// The host's colour picker: the colour typed as #rrggbb, then OK.
async function pickColour(sp, hex, { expectInitial } = {}) {
  await sp.studio.waitForState((s) => s.dialogs.length === 1, 'the picker to open');
  await sp.page.locator(hooks.dialog).waitFor({ state: 'visible', timeout: 10_000 });
  const picker = hooks.dialogItem(3);
  if (expectInitial) await waitUntil(sp, async () => (await sp.page.locator(picker).inputValue()) === expectInitial,
    `the picker to open on ${expectInitial}`);
  await sp.clickElement(picker);
  await sp.keyboard.press('Control+A');
  await sp.keyboard.type(hex);
  await sp.keyboard.press('Enter');
  await sp.studio.waitForState((s) => s.dialogs[0]?.items?.find((i) => i.id === 3)?.text === hex, `the picker to hold ${hex}`);
  await sp.clickElement(hooks.dialogItem(1));
  await sp.studio.waitForIdle('the picker to close');
  // The page too, before anything else is clicked.
  await sp.page.locator(hooks.dialog).waitFor({ state: 'hidden', timeout: 15_000 });
}

async function newColour(sp, hex) {
  await sp.clickElement(item(19));
  await pickColour(sp, hex);
}

test('every page shows its items with their values, units and tips; hidden options leave the short form', async (t) => {
  const studio = await Studio.start(t, exampleImage());
  const sp = await openStudioPage(t, browser(), studio);
  for (const page of PAGES) {
    await t.test(page.name, async () => {
      await showPage(sp, page.tool);
      assert.deepEqual(await visibleItems(sp), page.items);
      for (const [id, value] of Object.entries(page.values)) {
        assert.equal((await shown(sp, Number(id))).value, value, `item ${id} of ${page.name}`);
      }
      for (const [id, tip] of Object.entries(page.tips)) assert.equal((await shown(sp, Number(id))).tip, tip, `tip of ${id}`);
      for (const id of page.degrees ?? []) assert.ok((await shown(sp, id)).degrees, `item ${id} shows degrees`);
      if (page.tool === NO_TOOL) {
        // Sized to item 55 (bottom 20) and 4 units below it, 1.5 pixels a unit.
        const surface = await sp.page.locator(`${palette} .tk-surface`).boundingBox();
        assert.equal(Math.round(surface.height), 36);
      }
    });
  }
  await t.test('Hide Options on Sharpen Corners leaves items 21 to 24', async () => {
    await showPage(sp, 3);
    await chooseMenu(sp, OPTIONS);
    await waitUntil(sp, async () => (await visibleItems(sp)).length === 4, 'the short form');
    assert.deepEqual(await visibleItems(sp), range(21, 24));
    await chooseMenu(sp, OPTIONS);
    await waitUntil(sp, async () => (await visibleItems(sp)).length === 10, 'the options again');
  });
});

test('a field takes only values within its range, typed or stepped', async (t) => {
  const studio = await Studio.start(t, exampleImage());
  const sp = await openStudioPage(t, browser(), studio);
  const cases = [
    { tool: 0, id: 2, typed: '25', shows: '10' },      // Tolerance 0.5 to 10
    { tool: 0, id: 2, typed: '0.1', shows: '0.5' },
    { tool: 0, id: 4, typed: '-3', shows: '0' },       // Ignore Dust from 0
    { tool: 3, id: 26, typed: '200', shows: '90' },    // 0 to 90 degrees
    { tool: 3, id: 26, typed: 'sharp', shows: '90' },  // no number: the value stays
    { tool: 5, id: 45, typed: '-1', shows: '0' },
    { tool: 6, id: 52, typed: '-0.5', shows: '0' },
  ];
  for (const c of cases) {
    await t.test(`item ${c.id} given ${c.typed}`, async () => {
      await sp.selectTool(c.tool);
      await typeInto(sp, c.id, c.typed);
      await waitForShown(sp, c.id, c.shows);
    });
  }
  await t.test('the arrows stop at the range\'s end', async () => {
    await sp.selectTool(3);
    await sp.clickElement(hook(`palette-${NAME}-item-26-up`));
    await sp.page.waitForTimeout(300);
    await waitForShown(sp, 26, '90');
    await sp.clickElement(hook(`palette-${NAME}-item-26-down`));
    await waitForShown(sp, 26, '89');
  });
});

test('a setting changed in the palette is used by the next click and kept by the next studio', async (t) => {
  const config = temporaryFolder(t);
  // Outlines, however they are gathered into compound paths.
  const countPaths = (svg) => [...svg.matchAll(/\sd="([^"]*)"/g)].reduce((n, m) => n + (m[1].match(/M/gi) || []).length, 0);
  const first = await Studio.start(t, exampleImage(), { config });
  let sp = await openStudioPage(t, browser(), first);
  await vectorizeByClick(sp);
  const withDefaults = countPaths(await documentSvg(first));
  await sp.clickElement(hooks.undo);
  await first.waitForState((s) => s.undo === null, 'the undo');

  // Ignore Dust above the small squares' area drops them from the next run.
  await sp.selectTool(0);
  await typeInto(sp, 4, '2000');
  await waitForShown(sp, 4, '2000');
  await vectorizeByClick(sp);
  const withDust = countPaths(await documentSvg(first));
  assert.ok(withDust < withDefaults, `Ignore Dust 2000 keeps ${withDust} paths of ${withDefaults}`);
  await sp.selectTool(EXTRACT);
  await sp.clickElement(item(13));
  await waitForShown(sp, 13, true);
  // Quit as the user does; the plug-in stores its settings as it shuts down.
  await sp.clickElement(hook('quit'));
  await sp.clickElement(hook('confirm-ok'));
  await sp.page.locator(hook('stopped')).waitFor({ state: 'visible', timeout: 15_000 });
  await first.exited;

  const second = await Studio.start(t, exampleImage(), { config });
  sp = await openStudioPage(t, browser(), second);
  await sp.selectTool(0);
  await waitForShown(sp, 4, '2000');
  await sp.selectTool(EXTRACT);
  await waitForShown(sp, 13, true);
  await waitForShown(sp, 14, false);
});

test('Reset to Defaults puts the current tool\'s settings back, and is disabled for Right Drawing', async (t) => {
  const studio = await Studio.start(t, exampleImage());
  const sp = await openStudioPage(t, browser(), studio);
  await sp.selectTool(3);
  await typeInto(sp, 25, '4');
  await waitForShown(sp, 25, '4');
  await typeInto(sp, 26, '45');
  await waitForShown(sp, 26, '45');
  await chooseMenu(sp, RESET);
  await waitForShown(sp, 25, '1.5');
  await waitForShown(sp, 26, '20');

  await sp.selectTool(2);
  await sp.clickElement(hook(`palette-${NAME}-menu`));
  await sp.page.locator(menuEntry(RESET)).waitFor({ state: 'visible', timeout: 10_000 });
  assert.equal(await sp.page.locator(menuEntry(RESET)).isDisabled(), true);
  assert.equal(await sp.page.locator(menuEntry(OPTIONS)).isDisabled(), true);
  assert.equal(await sp.page.locator(menuEntry(ABOUT)).isDisabled(), false);
  await sp.keyboard.press('Escape');
});

test('Help opens the tool\'s help page in a new tab; About shows the About box, whose Help opens the start page', async (t) => {
  const studio = await Studio.start(t, exampleImage());
  const sp = await openStudioPage(t, browser(), studio);
  const context = sp.page.context();
  await context.route('https://contorneum.org/**', (route) => route.fulfill({ contentType: 'text/html', body: '<p>help</p>' }));
  const cases = [{ tool: 3, page: 'pgs/sharpen.htm' }, { tool: 6, page: 'pgs/simplify.htm' }];
  for (const c of cases) {
    await sp.selectTool(c.tool);
    const opened = context.waitForEvent('page', { timeout: 15_000 });
    await chooseMenu(sp, HELP);
    const tab = await opened;
    await tab.waitForLoadState();
    assert.equal(tab.url(), `https://contorneum.org/help/en/${c.page}`);
    await tab.close();
  }
  // The host's selection tool leaves the plug-in's tools; Help then opens the
  // start page.
  await sp.selectTool(NO_TOOL);
  const started = context.waitForEvent('page', { timeout: 15_000 });
  await chooseMenu(sp, HELP);
  const start = await started;
  await start.waitForLoadState();
  assert.equal(start.url(), 'https://contorneum.org/help/en/');
  await start.close();

  await chooseMenu(sp, ABOUT);
  const state = await studio.waitForState((s) => s.dialogs.length === 1, 'the About box');
  assert.equal(state.dialogs[0].id, 16050);
  assert.equal(state.dialogs[0].title, 'About Contorneum Plug-in');
  await sp.page.locator(hooks.dialog).waitFor({ state: 'visible', timeout: 10_000 });
  assert.match(await sp.page.locator(hooks.dialogItem(4)).textContent(), /Contorneum/);
  const opened = context.waitForEvent('page', { timeout: 15_000 });
  await sp.clickElement(hooks.dialogItem(2));
  const tab = await opened;
  await tab.waitForLoadState();
  assert.equal(tab.url(), 'https://contorneum.org/help/en/');
  await studio.waitForState((s) => s.dialogs.length === 0, 'the About box to close');
});

test('New color, a double click that edits it, and Delete color with its confirmation', async (t) => {
  const studio = await Studio.start(t, exampleImage());
  const sp = await openStudioPage(t, browser(), studio);
  await sp.selectTool(EXTRACT);
  await waitUntil(sp, async () => sp.page.locator(item(18)).isDisabled(), 'Delete disabled without a selection');

  await newColour(sp, '#ff0000');
  await newColour(sp, '#00ff00');
  await newColour(sp, '#0000ff');
  await waitForRows(sp, ['100R0G0B', '0R100G0B', '0R0G100B']);

  // A double click opens the picker on the row's colour; the name stays.
  await sp.page.locator(row(1)).dblclick();
  await pickColour(sp, '#ffff00', { expectInitial: '#00ff00' });
  await waitUntil(sp, async () => (await rowFill(sp, 1)) === 'rgb(255, 255, 0)', 'the edited colour');
  assert.deepEqual(await rowNames(sp), ['100R0G0B', '0R100G0B', '0R0G100B']);

  // Delete asks; Cancel keeps the rows, Delete removes the selected ones.
  await clickRow(sp, 0);
  await clickRow(sp, 2, ['Control']);
  await waitUntil(sp, async () => !(await sp.page.locator(item(18)).isDisabled()), 'Delete enabled');
  for (const answer of [2, 1]) {
    await sp.clickElement(item(18));
    const state = await studio.waitForState((s) => s.dialogs.length === 1, 'the confirmation');
    assert.equal(state.dialogs[0].id, 16030);
    assert.equal(state.dialogs[0].title, 'Delete Colors');
    assert.equal(await sp.page.locator(hooks.dialogItem(3)).textContent(), 'Are you sure you want to delete the selected colors?');
    await sp.clickElement(hooks.dialogItem(answer));
    await studio.waitForIdle('the confirmation to close');
  }
  await waitForRows(sp, ['0R100G0B']);
  await waitUntil(sp, async () => sp.page.locator(item(18)).isDisabled(), 'Delete disabled again');

  // With Alt held the question is skipped.
  await clickRow(sp, 0);
  await waitUntil(sp, async () => !(await sp.page.locator(item(18)).isDisabled()), 'Delete enabled');
  await sp.withAlt(() => sp.clickElement(item(18)));
  await waitForRows(sp, []);
  assert.equal((await studio.state()).dialogs.length, 0);
});

// Drags from the centre of source to point with the mouse, as a user drags;
// `whileOver` runs before the release.
async function dragTo(sp, source, point, whileOver = async () => {}) {
  const box = await sp.page.locator(source).boundingBox();
  await sp.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await sp.mouse.down();
  await sp.mouse.move(box.x + box.width / 2 + 10, box.y + box.height / 2 + 10, { steps: 4 });
  await sp.mouse.move(point.x, point.y, { steps: 12 });
  await sp.mouse.move(point.x + 1, point.y, { steps: 2 });
  await whileOver();
  await sp.mouse.up();
}

async function shownBox(sp, selector) {
  await sp.page.locator(selector).waitFor({ state: 'visible', timeout: 10_000 });
  return sp.page.locator(selector).boundingBox();
}

test('a swatch dragged between two rows lands where the marker showed; a text colour too; other pages refuse', async (t) => {
  const studio = await Studio.start(t, fixture('three-colours.svg'));
  const sp = await openStudioPage(t, browser(), studio);
  await sp.page.locator(hook('swatch-2')).waitFor({ state: 'visible', timeout: 15_000 });
  assert.deepEqual(await sp.page.locator('[data-test^="swatch-"]').evaluateAll((s) => s.map((e) => e.dataset.colour)),
    ['#e63946', '#2a9d8f', '#264653']);

  await t.test('another tool\'s page takes no colour', async () => {
    await sp.selectTool(0);
    const box = await sp.page.locator(palette).boundingBox();
    await dragTo(sp, hook('swatch-1'), { x: box.x + box.width / 2, y: box.y + box.height / 2 }, async () => {
      await sp.page.waitForTimeout(300);
      assert.equal(await sp.page.locator(frame).isVisible(), false);
    });
  });

  await sp.selectTool(EXTRACT);
  await newColour(sp, '#ff0000');
  await newColour(sp, '#00ff00');
  await waitForRows(sp, ['100R0G0B', '0R100G0B']);

  // The lower half of row 0: the marker lies between rows 0 and 1.
  const first = await sp.page.locator(row(0)).boundingBox();
  let markerBox;
  await dragTo(sp, hook('swatch-1'), { x: first.x + 40, y: first.y + first.height * 0.8 }, async () => {
    await shownBox(sp, frame);
    markerBox = await shownBox(sp, marker);
  });
  assert.ok(Math.abs(markerBox.y - (first.y + first.height)) <= 3,
    `the marker at ${markerBox.y} lies between rows 0 and 1 (${first.y + first.height})`);
  await waitForRows(sp, ['100R0G0B', 'R=42 G=157 B=143', '0R100G0B']);
  const landed = await sp.page.locator(row(1)).boundingBox();
  assert.ok(Math.abs(landed.y - markerBox.y) <= 3, `the new row at ${landed.y} is where the marker was (${markerBox.y})`);
  assert.equal(await rowFill(sp, 1), 'rgb(42, 157, 143)');
  assert.equal(await sp.page.locator(marker).isVisible(), false, 'the marker goes with the drop');

  // A colour dragged from elsewhere as text, below the last row: appended.
  await sp.page.evaluate(() => {
    const source = document.createElement('div');
    source.textContent = '#336699';
    source.draggable = true;
    source.dataset.test = 'text-colour';
    Object.assign(source.style, { position: 'fixed', left: '300px', top: '700px', padding: '6px', background: '#fff', zIndex: 100 });
    source.addEventListener('dragstart', (event) => event.dataTransfer.setData('text/plain', source.textContent));
    document.body.appendChild(source);
  });
  const list = await sp.page.locator(item(17)).boundingBox();
  await dragTo(sp, hook('text-colour'), { x: list.x + 40, y: list.y + list.height - 10 }, async () => {
    markerBox = await shownBox(sp, marker);
  });
  const last = await sp.page.locator(row(2)).boundingBox();
  assert.ok(Math.abs(markerBox.y + markerBox.height - (last.y + last.height)) <= 3, 'the marker at the bottom of the last row');
  await waitForRows(sp, ['100R0G0B', 'R=42 G=157 B=143', '0R100G0B', '20R40G60B']);
  assert.equal(await rowFill(sp, 3), 'rgb(51, 102, 153)');
});

test('the colour page\'s size box resizes the palette and the list fills it', async (t) => {
  const studio = await Studio.start(t, exampleImage());
  const sp = await openStudioPage(t, browser(), studio);
  await sp.selectTool(0);
  assert.equal(await sp.page.locator(hook(`palette-${NAME}-size-box`)).isVisible(), false, 'no size box on page 0');
  await sp.selectTool(EXTRACT);
  // Room to grow: the palette moves left by its title bar first.
  const title = await sp.page.locator(hook(`palette-${NAME}-title`)).boundingBox();
  await sp.mouse.move(title.x + 30, title.y + title.height / 2);
  await sp.mouse.down();
  await sp.mouse.move(title.x - 400, title.y + 100, { steps: 8 });
  await sp.mouse.up();
  const sizeBox = hook(`palette-${NAME}-size-box`);
  await sp.page.locator(sizeBox).waitFor({ state: 'visible', timeout: 10_000 });
  const before = { palette: await sp.page.locator(palette).boundingBox(), list: await sp.page.locator(item(17)).boundingBox() };
  const handle = await sp.page.locator(sizeBox).boundingBox();
  await sp.mouse.move(handle.x + handle.width / 2, handle.y + handle.height / 2);
  await sp.mouse.down();
  await sp.mouse.move(handle.x + handle.width / 2 + 90, handle.y + handle.height / 2 + 60, { steps: 10 });
  await sp.mouse.up();
  await waitUntil(sp, async () => (await sp.page.locator(item(17)).boundingBox()).width > before.list.width + 80, 'a wider list');
  const after = { palette: await sp.page.locator(palette).boundingBox(), list: await sp.page.locator(item(17)).boundingBox(),
    remove: await sp.page.locator(item(18)).boundingBox() };
  assert.ok(Math.abs(after.palette.width - before.palette.width - 90) <= 3,
    `the palette follows the pointer (${before.palette.width} to ${after.palette.width} px)`);
  assert.ok(Math.abs(after.list.height - before.list.height - 60) <= 3,
    `the list grows with it (${before.list.height} to ${after.list.height} px)`);
  const rightGap = after.palette.x + after.palette.width - (after.list.x + after.list.width);
  assert.ok(rightGap > 3 && rightGap < 10, `the list fills the width (${rightGap} px to the edge)`);
  assert.ok(Math.abs(after.remove.x + after.remove.width - (after.list.x + after.list.width)) <= 1, 'Delete color at the right');
  assert.ok(after.remove.y > after.list.y + after.list.height, 'the buttons below the list');

  // Too small a size stops at the smallest page.
  const grown = await sp.page.locator(sizeBox).boundingBox();
  await sp.mouse.move(grown.x + grown.width / 2, grown.y + grown.height / 2);
  await sp.mouse.down();
  await sp.mouse.move(grown.x - 600, grown.y - 600, { steps: 10 });
  await sp.mouse.up();
  await waitUntil(sp, async () => (await sp.page.locator(palette).boundingBox()).width < before.palette.width, 'a smaller palette');
  const { size } = (await studio.json('/api/palettes')).find((p) => p.name === NAME);
  assert.deepEqual(size, [143, 96]);
});

// Each page's look, against the references in screenshots/ (written when
// missing or with CONTORNEUM_UPDATE_SCREENSHOTS=1), as the screenshot tests do.
test('screenshots of every page of the palette', async (t) => {
  const studio = await Studio.start(t, fixture('three-colours.svg'));
  const sp = await openStudioPage(t, browser(), studio);
  await showPage(sp, NO_TOOL);
  await comparePage(t, sp, 'palette-page-none');
  // The colour page with two colours, the second selected.
  await sp.selectTool(EXTRACT);
  await newColour(sp, '#e63946');
  await newColour(sp, '#2a9d8f');
  await clickRow(sp, 1);
  for (const page of PAGES.filter((p) => p.tool !== NO_TOOL)) {
    await showPage(sp, page.tool);
    await comparePage(t, sp, `palette-page-${page.tool}`);
  }
});

async function comparePage(t, sp, name) {
  await sp.page.mouse.move(5, 790);
  await sp.page.waitForTimeout(200);
  await sp.page.evaluate(() => document.fonts.ready);
  const actual = await sp.page.locator(palette).screenshot({ animations: 'disabled', caret: 'hide' });
  const reference = path.join(REFERENCES, `${name}.png`);
  if (process.env.CONTORNEUM_UPDATE_SCREENSHOTS === '1' || !fs.existsSync(reference)) {
    fs.mkdirSync(REFERENCES, { recursive: true });
    fs.writeFileSync(reference, actual);
    t.diagnostic(`wrote the reference ${reference}`);
    return;
  }
  const share = differentPixelShare(decodePng(fs.readFileSync(reference)), decodePng(actual));
  if (share > ALLOWED_SHARE) {
    const kept = path.join(os.tmpdir(), `contorneum-studio-${name}-actual.png`);
    fs.writeFileSync(kept, actual);
    assert.fail(`${(share * 100).toFixed(1)} % of ${name} differs from ${reference}; this run's screenshot: ${kept}`);
  }
}
