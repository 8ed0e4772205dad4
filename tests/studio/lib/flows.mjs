// Gestures several tests share, each through the page with the mouse.
import assert from 'node:assert/strict';

export const VECTORIZE_TOOL = 0;

// Clicks the image with the Vectorize tool and waits for the run to end.
export async function vectorizeByClick(sp, [x, y] = [320, 20]) {
  await sp.selectTool(VECTORIZE_TOOL);
  await sp.clickAt(x, y);
  const state = await sp.studio.waitForState(
    (s) => s.undo === 'Undo Vectorize' && !s.progress.open && s.dialogs.length === 0,
    'the vectorization to finish', 60_000);
  await sp.settle();
  return state;
}

export async function documentSvg(studio) {
  return studio.text('/api/document.svg');
}

// The dashed rectangles of the overlay, in SVG user space (y down).
export async function dashedRects(studio, height) {
  const { shapes } = await studio.json('/api/overlay');
  return shapes.filter((s) => s.kind === 'rect' && s.dash)
    .map((s) => s.points.map(([h, v]) => [h, height - v]));
}

const boxOf = (points) => [Math.min(...points.map((p) => p[0])), Math.min(...points.map((p) => p[1])),
  Math.max(...points.map((p) => p[0])), Math.max(...points.map((p) => p[1]))];

// Whether one of rects spans the corners of `rect` within `slack`.
export function hasRectAmong(rects, [x0, y0, x1, y1], slack) {
  const wanted = [Math.min(x0, x1), Math.min(y0, y1), Math.max(x0, x1), Math.max(y0, y1)];
  return rects.map(boxOf).some((b) => b.every((value, k) => Math.abs(value - wanted[k]) <= slack));
}

// Asserts that one of rects spans the corners of `rect` within `slack`.
export function assertRectAmong(rects, rect, slack) {
  assert.ok(hasRectAmong(rects, rect, slack),
    `no dashed rectangle at ${JSON.stringify(rect)} (±${slack}) among ${JSON.stringify(rects.map(boxOf))}`);
}
