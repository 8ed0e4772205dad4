// The five correction tools on the traced example, through the page: a
// marquee drag shows the dotted rectangle and selects anchors by the tool's
// rules; Alt applies the tool; Undo gives the document back exactly.
import assert from 'node:assert/strict';
import test from 'node:test';
import { openStudioPage, sharedBrowser } from './lib/browser.mjs';
import { assertRectAmong, dashedRects, hasRectAmong, documentSvg, vectorizeByClick } from './lib/flows.mjs';
import { correctionCases } from './lib/correction-cases.mjs';
import { documentAnchors, inside, nearestOutlinePoint, pathData } from './lib/geometry.mjs';
import { hooks } from './lib/hooks.mjs';
import { exampleImage, Studio } from './lib/studio.mjs';
import { fileURLToPath } from 'node:url';

const fixture = (name) => fileURLToPath(new URL(`./fixtures/${name}`, import.meta.url));

const browser = sharedBrowser(test);

for (const c of correctionCases) {
  test(`${c.title}: marquee, then Alt applies, then Undo restores`, { todo: c.todo }, async (t) => {
    // A case with a drawing of its own opens it; the others trace the example.
    const studio = await Studio.start(t, c.file ? fixture(c.file) : exampleImage());
    const sp = await openStudioPage(t, browser(), studio);
    const { document: { height } } = c.file ? await studio.json('/api/state') : await vectorizeByClick(sp);
    const traced = await documentSvg(studio);
    await sp.selectTool(c.tool);

    // The plain marquee: dotted while dragging, anchors selected after.
    await sp.drag(c.marquee, ({ from, to }) => t.test('the dotted marquee shows while dragging',
      async () => {
        // Within two screen pixels: the page's pixels, converted, are where
        // the host draws the rectangle.
        const slack = 2 / from.scale;
        let rects = [];
        const deadline = Date.now() + 10_000;
        while (Date.now() < deadline) {
          // The page sends the drag's steps one at a time: the host may
          // still show an earlier one.
          rects = await dashedRects(studio, height);
          if (hasRectAmong(rects, c.marquee, slack)) break;
          await new Promise((r) => setTimeout(r, 50));
        }
        assertRectAmong(rects, c.marquee, slack);
        await sp.waitForOverlayRect(from, to);
      }));
    // The page sends the release on its own time: wait for its outcome.
    let selected = [];
    const deadline = Date.now() + 15_000;
    while (selected.length === 0 && Date.now() < deadline) {
      const { paths } = await studio.json('/api/selection');
      selected = paths.flatMap((p) => p.anchors).filter((a) => a.state !== 0).map((a) => [a.p[0], height - a.p[1]]);
      if (selected.length === 0) await new Promise((r) => setTimeout(r, 100));
    }
    await studio.waitForIdle();
    assert.ok(selected.length > 0, 'the marquee selects anchors');
    assert.ok(selected.some((p) => inside(c.marquee, p)), 'anchors inside the marquee are selected');
    const selectedDocument = await documentSvg(studio);
    assert.deepEqual(pathData(selectedDocument), pathData(traced), 'selecting changes no geometry');

    if (c.apply === 'marquee') {
      await sp.withAlt(() => sp.drag(c.marquee));
    } else {
      const { point } = nearestOutlinePoint(traced, c.apply.click);
      await sp.withAlt(() => sp.clickAt(...point));
    }
    const applied = await studio.waitForState((s) => s.undo === `Undo ${c.title}` && !s.progress.open,
      `"Undo ${c.title}"`);
    assert.equal(applied.dialogs.length, 0, 'no error dialog');
    const corrected = await documentSvg(studio);
    c.check(documentAnchors(traced), documentAnchors(corrected), c.marquee);

    await sp.clickElement(hooks.undo);
    const undone = await studio.waitForState((s) => s.redo === `Redo ${c.title}`, `"Redo ${c.title}"`);
    assert.equal(await documentSvg(studio), selectedDocument, 'Undo gives back the document exactly');
    await t.test('the step below shows its own undo text again', () => {
      assert.equal(undone.undo, c.file ? null : 'Undo Vectorize');
    });
  });
}
