// The Vectorize Raster Image tool through the page: a click traces, Alt-click
// extracts colours, Cancel stops a long run, Save writes what the command
// line writes.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import { openStudioPage, sharedBrowser } from './lib/browser.mjs';
import { documentSvg, vectorizeByClick, VECTORIZE_TOOL } from './lib/flows.mjs';
import { pathData } from './lib/geometry.mjs';
import { hooks } from './lib/hooks.mjs';
import { noisePng } from './lib/png.mjs';
import { exampleImage, runCli, Studio, temporaryFolder } from './lib/studio.mjs';

const browser = sharedBrowser(test);

async function openExample(t) {
  const studio = await Studio.start(t, exampleImage());
  const sp = await openStudioPage(t, browser(), studio);
  return { studio, sp };
}

test('a click with the Vectorize tool traces the image into paths the view shows', async (t) => {
  const { studio, sp } = await openExample(t);
  assert.deepEqual(pathData(await documentSvg(studio)), [], 'the example opens as an image alone');
  await sp.settle();
  await t.test('the view shows the image as it is: white paper, black ink', async () => {
    // A white gap above the plate and the inside of the tallest bar.
    assert.ok(await sp.greyAt(320, 20) > 200, 'paper is light');
    assert.ok(await sp.greyAt(551, 290) < 60, 'ink is dark');
  });

  const state = await vectorizeByClick(sp);
  assert.equal(state.undo, 'Undo Vectorize');
  assert.equal(state.document.dirty, true);

  const paths = pathData(await documentSvg(studio));
  assert.ok(paths.length > 0, 'document.svg holds the traced paths');
  assert.deepEqual(pathData(await sp.shownDocument()), paths, 'the view draws the paths document.svg holds');
});

test('Alt-click with the Vectorize tool extracts the image\'s colours into the palette\'s list', async (t) => {
  const { studio, sp } = await openExample(t);
  await sp.selectTool(VECTORIZE_TOOL);
  assert.equal(await sp.count(hooks.paletteRow), 0, 'no colours before extracting');

  await sp.withAlt(() => sp.clickAt(320, 20));
  // The page sends the click on its own time: wait for the list to fill
  // before changing the tool, which would change what Alt means.
  const deadline = Date.now() + 30_000;
  const rowsInList = async () => {
    const palettes = await studio.json('/api/palettes');
    const list = palettes.flatMap((p) => p.items).find((item) => item.id === 17);
    return list?.rows?.length ?? 0;
  };
  while ((await rowsInList()) < 2 && Date.now() < deadline) await new Promise((r) => setTimeout(r, 100));
  const state = await studio.waitForIdle('the colour extraction to finish');
  // The colour list lives on the Extract Colors page. Black shapes on white:
  // it holds those two colours at least.
  await sp.selectTool(1);
  await sp.page.locator(hooks.paletteRow).filter({ visible: true }).nth(1).waitFor({ timeout: 30_000 });
  assert.equal(state.dialogs.length, 0);
  assert.deepEqual(pathData(await documentSvg(studio)), [], 'Alt extracts colours only: nothing traced');
});

test('Cancel during a long vectorization leaves the document as it was', async (t) => {
  const folder = temporaryFolder(t);
  const image = path.join(folder, 'noise.png');
  // Grey noise: over a million tiny regions, many seconds of tracing.
  fs.writeFileSync(image, noisePng(1200, 1200));
  const studio = await Studio.start(t, image);
  const sp = await openStudioPage(t, browser(), studio);
  const before = await documentSvg(studio);

  await sp.selectTool(VECTORIZE_TOOL);
  await sp.clickAt(600, 600);
  await studio.waitForState((s) => s.progress.open, 'the progress to show');
  await sp.clickElement(hooks.progressCancel);

  const state = await studio.waitForIdle('the run to stop after Cancel');
  assert.equal(state.undo, null, 'a cancelled run leaves nothing to undo');
  assert.equal(state.document.dirty, false);
  assert.equal(await documentSvg(studio), before);
});

test('Save writes the SVG the command line writes for the same image and settings', async (t) => {
  const { studio, sp } = await openExample(t);
  await vectorizeByClick(sp);

  const download = sp.page.waitForEvent('download', { timeout: 30_000 });
  await sp.clickElement(hooks.save);
  const saved = fs.readFileSync(await (await download).path());

  const folder = temporaryFolder(t);
  const expected = path.join(folder, 'shapes.svg');
  // The studio saves the whole document, the source image with the paths.
  await runCli(['vectorize', exampleImage(), '--keep-raster', '-o', expected],
    { env: { CONTORNEUM_CONFIG_DIR: folder } });
  assert.ok(saved.equals(fs.readFileSync(expected)), 'the saved SVG differs from contorneum vectorize\'s');
});
