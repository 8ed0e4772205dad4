// The five correction tools on the traced example, through the page: a
// marquee drag shows the dotted rectangle and selects anchors by the tool's
// rules; Alt applies the tool; Undo gives the document back exactly.
import assert from 'node:assert/strict';
import test from 'node:test';
import { openStudioPage, sharedBrowser } from './lib/browser.mjs';
import { assertRectAmong, dashedRects, documentSvg, vectorizeByClick } from './lib/flows.mjs';
import { correctionCases } from './lib/correction-cases.mjs';
import { documentAnchors, inside, nearestOutlinePoint } from './lib/geometry.mjs';
import { hooks } from './lib/hooks.mjs';
import { exampleImage, Studio } from './lib/studio.mjs';

const browser = sharedBrowser(test);

for (const c of correctionCases) {
  test(`${c.title}: marquee, then Alt applies, then Undo restores`, async (t) => {
    const studio = await Studio.start(t, exampleImage());
    const sp = await openStudioPage(t, browser(), studio);
    const { document: { height } } = await vectorizeByClick(sp);
    const traced = await documentSvg(studio);
    await sp.selectTool(c.tool);

    // The plain marquee: dotted while dragging, anchors selected after.
    await sp.drag(c.marquee, async ({ from, to }) => {
      const { scale } = from;
      // Within two screen pixels: the page's pixels, converted, are where
      // the host draws the rectangle.
      const slack = 2 / scale;
      let rects = [];
      const deadline = Date.now() + 10_000;
      while (Date.now() < deadline) {
        rects = await dashedRects(studio, height);
        if (rects.length > 0) break;
        await new Promise((r) => setTimeout(r, 50));
      }
      assertRectAmong(rects, c.marquee, slack);
      await sp.waitForOverlayRect(from, to);
    });
    await studio.waitForIdle();
    const { paths } = await studio.json('/api/selection');
    const selected = paths.flatMap((p) => p.anchors).filter((a) => a.state !== 0)
      .map((a) => [a.p[0], height - a.p[1]]);
    assert.ok(selected.length > 0, 'the marquee selects anchors');
    assert.ok(selected.some((p) => inside(c.marquee, p)), 'anchors inside the marquee are selected');
    assert.equal(await documentSvg(studio), traced, 'selecting changes no geometry');
    assert.deepEqual((await dashedRects(studio, height)), [], 'the rectangle goes with the release');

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
    assert.equal(undone.undo, 'Undo Vectorize');
    assert.equal(await documentSvg(studio), traced, 'Undo gives back the document exactly');
  });
}
