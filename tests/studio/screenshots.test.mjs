// The studio's main states as a person sees them, against reference
// screenshots in screenshots/. Fonts and anti-aliasing differ between
// machines, so a few per cent of the pixels may differ; a moved palette, a
// missing document or a blank view do not pass. CONTORNEUM_UPDATE_SCREENSHOTS=1
// rewrites the references (and a missing one is written).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import test from 'node:test';
import { fileURLToPath } from 'node:url';
import { openStudioPage, sharedBrowser } from './lib/browser.mjs';
import { vectorizeByClick, VECTORIZE_TOOL } from './lib/flows.mjs';
import { hooks } from './lib/hooks.mjs';
import { decodePng, differentPixelShare, plainPng } from './lib/png.mjs';
import { exampleImage, Studio, temporaryFolder } from './lib/studio.mjs';

const REFERENCES = path.join(path.dirname(fileURLToPath(import.meta.url)), 'screenshots');
const ALLOWED_SHARE = 0.04;

const browser = sharedBrowser(test);

async function compareWithReference(t, sp, name) {
  await sp.page.evaluate(() => document.fonts.ready);
  const actual = await sp.page.screenshot({ animations: 'disabled', caret: 'hide' });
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
    assert.fail(`${(share * 100).toFixed(1)} % of the pixels differ from ${reference}; this run's screenshot: ${kept}`);
  }
}

// Each state: how to reach it from a fresh studio, and the screenshot taken
// there (the marquee's is taken with the button still down).
const states = [
  {
    name: 'empty-document',
    file: () => null,
    async reach(sp) {
      await sp.settle();
      await compareWithReference(this.t, sp, this.name);
    },
  },
  {
    name: 'after-vectorize',
    file: () => exampleImage(),
    async reach(sp) {
      await vectorizeByClick(sp);
      await compareWithReference(this.t, sp, this.name);
    },
  },
  {
    name: 'marquee-mid-drag',
    file: () => exampleImage(),
    async reach(sp) {
      await vectorizeByClick(sp);
      await sp.selectTool(3);
      await sp.drag([200, 30, 300, 110], async ({ from, to }) => {
        await sp.waitForOverlayRect(from, to);
        await compareWithReference(this.t, sp, this.name);
      });
    },
  },
  {
    name: 'preview-palette',
    // The preview palette beside the Vectorize page: the example classified
    // in black and white, before anything is traced.
    file: () => exampleImage(),
    async reach(sp) {
      const { menus } = await sp.studio.state();
      const index = menus.findIndex((m) => m.text === 'Show Contorneum Preview');
      await sp.clickElement('[data-test="window-menu"]');
      await sp.clickElement(`[data-test="menu-${index}"]`);
      await sp.selectTool(VECTORIZE_TOOL);
      await sp.page.waitForFunction(() => {
        const image = document.querySelector('[data-test="palette-ContorneumPreviewDialog-item-1"] img');
        return image && !image.hidden && image.complete && image.naturalWidth > 0;
      }, null, { timeout: 15_000 });
      // Below the Vectorize page, by its title bar, as a user would lay them out.
      await sp.page.locator('[data-test="palette-ContorneumToolSetupDialog-item-12"]')
        .waitFor({ state: 'visible', timeout: 15_000 });
      await sp.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      const settings = await sp.page.locator('[data-test="palette-ContorneumToolSetupDialog"]').boundingBox();
      const bar = await sp.page.locator('[data-test="palette-ContorneumPreviewDialog-title"]').boundingBox();
      await sp.mouse.move(bar.x + 20, bar.y + bar.height / 2);
      await sp.mouse.down();
      await sp.mouse.move(settings.x + 20, settings.y + settings.height + 8 + bar.height / 2, { steps: 5 });
      await sp.mouse.up();
      await sp.studio.waitForIdle();
      await sp.settle();
      await compareWithReference(this.t, sp, this.name);
    },
  },
  {
    name: 'error-dialog',
    // One grey everywhere: Extract Colors finds fewer than two colours.
    file: (folder) => {
      const image = path.join(folder, 'plain.png');
      fs.writeFileSync(image, plainPng(320, 160, 200));
      return image;
    },
    async reach(sp) {
      await sp.selectTool(VECTORIZE_TOOL);
      await sp.withAlt(() => sp.clickAt(160, 80));
      const state = await sp.studio.waitForState((s) => s.dialogs.length === 1, 'the error dialog');
      assert.equal(state.dialogs[0].id, 16051);
      await sp.page.locator(hooks.dialog).waitFor({ state: 'visible', timeout: 10_000 });
      await sp.settle();
      await compareWithReference(this.t, sp, this.name);
      await sp.clickElement(hooks.dialogItem(1));
      await sp.studio.waitForState((s) => s.dialogs.length === 0, 'OK to close the dialog');
    },
  },
];

for (const state of states) {
  test(`screenshot: ${state.name}`, { todo: state.todo }, async (t) => {
    const studio = await Studio.start(t, state.file(temporaryFolder(t)));
    const sp = await openStudioPage(t, browser(), studio);
    await state.reach.call({ ...state, t }, sp);
  });
}
