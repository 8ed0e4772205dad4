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

// Marquees and click targets are in the example's pixels, which are its SVG
// user units (y down); the shapes are those examples/make_example_image.cpp
// draws.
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
    marquee: [215, 60, 230, 200], // the plate's left edge, a hair off vertical
    apply: 'marquee',
    check(before, after, marquee) {
      const pairs = pairedInside(before, after, marquee);
      assert.ok(pairs.some(([b, a]) => distance(a.p, b.p) > 0.01), 'anchors move onto the line');
      const line = [pairs[0][1].p, pairs.at(-1)[1].p];
      for (const [, a] of pairs) assert.ok(lineDistance(...line, a.p) < 0.05, `${a.p} lies on the line`);
      // The curves between the run's anchors become that line too.
      for (let i = 0; i + 1 < pairs.length; i++) {
        const [a, b] = [pairs[i][1], pairs[i + 1][1]];
        if (a.subpathIndex !== b.subpathIndex || b.index !== a.index + 1) continue;
        for (const handle of [a.out, b.in]) assert.ok(lineDistance(...line, handle) < 0.05, 'the run is straight');
      }
    },
  },
  {
    tool: 5,
    title: 'Smooth Points',
    marquee: [20, 40, 200, 220], // the ring, whose joins are almost smooth
    apply: 'marquee',
    check(before, after, marquee) {
      const pairs = pairedInside(before, after, marquee).filter(([b]) => (turnAngle(b) ?? 90) <= 10);
      assert.ok(pairs.some(([b]) => turnAngle(b) > 1), 'the ring has joins to smooth');
      // The document comes at two decimals, as vectorize writes it: that
      // rounding alone turns a handle half a unit long by up to 0.6°.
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
