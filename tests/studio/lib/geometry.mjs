// The host writer's SVG paths as anchors with handles, in SVG user space
// (y down), for checking what a correction tool did.

// Every <path d> of an SVG document, in document order.
export function pathData(svg) {
  return [...svg.matchAll(/<path\b[^>]*?\sd="([^"]*)"/g)].map((m) => m[1]);
}

// Subpaths of one d attribute: [{ closed, anchors: [{ p, in, out }] }]. The
// host writes absolute M, L, C and Z only.
export function parsePath(d) {
  const tokens = d.match(/[MLCZmlcz]|-?(?:\d+\.?\d*|\.\d+)(?:e[-+]?\d+)?/g) ?? [];
  const subpaths = [];
  let current = null;
  let i = 0;
  const number = () => Number(tokens[i++]);
  const point = () => [number(), number()];
  while (i < tokens.length) {
    const command = tokens[i++];
    if (command === 'M') {
      const p = point();
      current = { closed: false, anchors: [{ p, in: p, out: p }] };
      subpaths.push(current);
    } else if (command === 'L') {
      const p = point();
      current.anchors.push({ p, in: p, out: p });
    } else if (command === 'C') {
      const c1 = point();
      const c2 = point();
      const p = point();
      current.anchors.at(-1).out = c1;
      current.anchors.push({ p, in: c2, out: p });
    } else if (command === 'Z' || command === 'z') {
      current.closed = true;
      const first = current.anchors[0];
      const last = current.anchors.at(-1);
      // A closing curve back onto the first anchor ends on a copy of it.
      if (current.anchors.length > 1 && last.p[0] === first.p[0] && last.p[1] === first.p[1]) {
        first.in = last.in;
        current.anchors.pop();
      }
    } else {
      throw new Error(`unexpected path command ${command} in ${d.slice(0, 80)}`);
    }
  }
  return subpaths;
}

// Every anchor of the document, each with its subpath's index.
export function documentAnchors(svg) {
  const anchors = [];
  pathData(svg).forEach((d, pathIndex) => {
    parsePath(d).forEach((subpath, subpathIndex) => {
      subpath.anchors.forEach((anchor, index) => anchors.push({ ...anchor, pathIndex, subpathIndex, index }));
    });
  });
  return anchors;
}

export function inside([x0, y0, x1, y1], [x, y]) {
  return x >= Math.min(x0, x1) && x <= Math.max(x0, x1) && y >= Math.min(y0, y1) && y <= Math.max(y0, y1);
}

export const distance = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1]);

// The distance of c from the line through a and b.
export function lineDistance(a, b, c) {
  const length = distance(a, b);
  if (length === 0) return distance(a, c);
  return Math.abs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / length;
}

// The angle in degrees by which the path turns at an anchor (0: smooth);
// null when a handle lies on the anchor.
export function turnAngle(anchor) {
  const a = [anchor.p[0] - anchor.in[0], anchor.p[1] - anchor.in[1]];
  const b = [anchor.out[0] - anchor.p[0], anchor.out[1] - anchor.p[1]];
  if (Math.hypot(...a) < 1e-9 || Math.hypot(...b) < 1e-9) return null;
  const cos = (a[0] * b[0] + a[1] * b[1]) / (Math.hypot(...a) * Math.hypot(...b));
  return (Math.acos(Math.max(-1, Math.min(1, cos))) * 180) / Math.PI;
}

function bezierPoint(p0, c1, c2, p1, t) {
  const u = 1 - t;
  return [0, 1].map((k) => u * u * u * p0[k] + 3 * u * u * t * c1[k] + 3 * u * t * t * c2[k] + t * t * t * p1[k]);
}

// The point of the document's outlines nearest `target`, sampled along every
// curve: where a click surely hits the path.
export function nearestOutlinePoint(svg, target) {
  let best = null;
  for (const d of pathData(svg)) {
    for (const { closed, anchors } of parsePath(d)) {
      const count = closed ? anchors.length : anchors.length - 1;
      for (let i = 0; i < count; i++) {
        const a = anchors[i];
        const b = anchors[(i + 1) % anchors.length];
        for (let s = 1; s < 64; s++) {
          const p = bezierPoint(a.p, a.out, b.in, b.p, s / 64);
          const dist = distance(p, target);
          if (!best || dist < best.dist) best = { point: p, dist };
        }
      }
    }
  }
  return best;
}
