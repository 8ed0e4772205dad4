// The correction tools' cases: where each is dragged on the traced example
// and what its result must show.
import assert from 'node:assert/strict';
import { distance, inside, lineDistance, turnAngle } from './geometry.mjs';

// Anchors of `before` inside the marquee, paired with the same anchors of
// `after` (the tools that keep the anchor count keep their order).
function pairedInside(before, after, marquee) {
  assert.equal(after.length, before.length, 'the tool keeps every anchor');
  const pairs = before.map((b, i) => [b, after[i]]).filter(([b]) => inside(marquee, b.p));
  assert.ok(pairs.length >= 2, 'the marquee holds anchors');
  return pairs;
}

// Marquees and click targets are in SVG user units (y down): of the traced
// example, whose shapes examples/make_example_image.cpp draws, or of the
// case's own drawing in tests/studio/fixtures.
export const correctionCases = [
  {
    tool: 3,
    title: 'Sharpen Corners',
    marquee: [210, 40, 256, 86], // the plate's rounded top-left corner
    apply: { click: [228.2, 58.2] }, // on its arc
    check(before, after) {
      assert.ok(after.length < before.length, `the rounded corner's anchors merge (${before.length} -> ${after.length})`);
      // Alt-click selects the arc alone, so the corner lands where the lines
      // beside it meet: near the plate's corner, sharp.
      const known = new Set(before.map((a) => String(a.p)));
      const corners = after.filter((a) => !known.has(String(a.p)) && distance(a.p, [220, 50]) < 10);
      const near = after.filter((a) => inside([200, 30, 270, 100], a.p)).map((a) => a.p);
      assert.equal(corners.length, 1, `one new anchor at the plate's corner; near it: ${JSON.stringify(near)}`);
      assert.ok((turnAngle(corners[0]) ?? 90) > 60, `the corner is sharp (${turnAngle(corners[0])}°)`);
    },
  },
  {
    tool: 2,
    title: 'Right Drawing',
    marquee: [525, 40, 555, 90], // both ends of the star's steep top-right edge
    apply: 'marquee',
    check(before, after, marquee) {
      const [[b0, a0], [b1, a1]] = pairedInside(before, after, marquee);
      const offAxis = Math.min(Math.abs(a0.p[0] - a1.p[0]), Math.abs(a0.p[1] - a1.p[1]));
      assert.ok(offAxis < 0.05, `the edge is turned onto an axis: ${JSON.stringify([a0.p, a1.p])}`);
      assert.ok(Math.abs(distance(a0.p, a1.p) - distance(b0.p, b1.p)) < 0.05, 'a rotation keeps lengths');
    },
  },
  {
    tool: 4,
    title: 'Align Points',
    // The drawing's left edge, whose anchors wander a few tenths off x = 100.
    file: 'rough-drawing.svg',
    marquee: [90, 50, 110, 230],
    apply: 'marquee',
    check(before, after, marquee) {
      const was = before.filter((a) => inside(marquee, a.p)).map((a) => a.p);
      const now = after.filter((a) => inside(marquee, a.p)).map((a) => a.p);
      assert.ok(now.length >= 2, 'the edge keeps its ends');
      assert.notDeepEqual(now, was, 'the edge changes');
      const line = [now[0], now.at(-1)];
      for (const p of now) assert.ok(lineDistance(...line, p) < 0.05, `${p} lies on the line`);
      assert.ok(was.some((p) => lineDistance(...line, p) > 0.2), 'the anchors did not lie on it before');
    },
  },
  {
    tool: 5,
    title: 'Smooth Points',
    file: 'rough-drawing.svg',
    marquee: [220, 90, 340, 210], // the circle, whose joins turn by 4 degrees
    apply: 'marquee',
    check(before, after, marquee) {
      const pairs = pairedInside(before, after, marquee).filter(([b]) => (turnAngle(b) ?? 90) <= 10);
      assert.ok(pairs.some(([b]) => turnAngle(b) > 1), 'the ring has joins to smooth');
      // The document is written at a few decimals, which alone can turn a
      // short handle by a fraction of a degree.
      const rough = pairs.filter(([, a]) => !(turnAngle(a) < 0.75))
        .map(([b, a]) => `${b.p}: ${turnAngle(b).toFixed(3)}° -> ${turnAngle(a)?.toFixed(3)}°`);
      assert.deepEqual(rough, [], 'every almost smooth join of the ring is smooth after');
    },
  },
  {
    tool: 6,
    title: 'Simplify Path',
    marquee: [85, 40, 105, 55], // two anchors on the ring's outer top
    apply: 'marquee',
    check(before, after) {
      assert.ok(after.length < before.length, `the section becomes fewer curves (${before.length} -> ${after.length})`);
      const ringTop = after.filter((a) => inside([20, 40, 200, 220], a.p));
      assert.ok(ringTop.length > 0, 'the ring stays');
    },
  },
];
