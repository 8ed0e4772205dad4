// Draws over the document, in screen pixels so marks keep their size at any
// zoom: the annotators' shapes and the selected paths with their anchors.

const NS = 'http://www.w3.org/2000/svg';
const LAYER_COLOUR = '#4f7fff';
const ANCHOR = 5;       // side of an anchor square, pixels
const DOT = 2.5;        // radius of a handle's end

const ANCHOR_SELECTED = 1;
const IN_HANDLE = 2;
const OUT_HANDLE = 3;
const BOTH_HANDLES = 4;

const REDRAW_AFTER_ZOOM_MS = 120;

export class Overlay {
  // The selection has an element of its own, a layer of its own for the
  // compositor: a marquee moving over a large selection repaints only itself.
  constructor(selectionSvg, shapesSvg) {
    this.selection = { paths: [] };
    this.shapes = { shapes: [] };
    this.selectionLayer = element('g', { class: 'selection' });
    this.shapeLayer = element('g', { class: 'shapes' });
    selectionSvg.appendChild(this.selectionLayer);
    shapesSvg.appendChild(this.shapeLayer);
    this.built = null;     // the view the selection layer was drawn for
    this.stale = true;
    this.timer = 0;
  }

  setSelection(selection) {
    this.selection = selection && Array.isArray(selection.paths) ? selection : { paths: [] };
    this.stale = true;
  }

  setShapes(shapes) { this.shapes = shapes && Array.isArray(shapes.shapes) ? shapes : { shapes: [] }; }

  // The selection of a large drawing is costly to draw: a pan moves the drawn
  // layer, a zoom scales it until the wheel rests, and only a new selection
  // or a settled zoom draws it again. The shapes are few and always redrawn.
  draw(view) {
    const at = (point) => view.toScreen(point[0], point[1]);
    clear(this.shapeLayer);
    for (const shape of this.shapes.shapes) this.drawShape(shape, at);
    const built = this.built;
    if (this.stale || !built || built.height !== view.height) {
      this.redrawSelection(view);
      return;
    }
    const k = view.zoom / built.zoom;
    if (k === 1 && view.ox === built.ox && view.oy === built.oy) return;
    this.selectionLayer.setAttribute('transform',
      `translate(${view.ox - built.ox * k} ${view.oy - built.oy * k}) scale(${k})`);
    if (k !== 1) {
      clearTimeout(this.timer);
      this.timer = setTimeout(() => this.redrawSelection(view), REDRAW_AFTER_ZOOM_MS);
    }
  }

  redrawSelection(view) {
    clearTimeout(this.timer);
    clear(this.selectionLayer);
    this.selectionLayer.removeAttribute('transform');
    this.built = { ox: view.ox, oy: view.oy, zoom: view.zoom, height: view.height };
    this.stale = false;
    this.drawSelection((point) => view.toScreen(point[0], point[1]));
  }

  drawSelection(at) {
    const outlines = [];
    const selected = [];
    const hollow = [];
    const handles = [];
    const dots = [];
    const half = ANCHOR / 2;
    const square = (p) => `M${p[0] - half} ${p[1] - half}h${ANCHOR}v${ANCHOR}h${-ANCHOR}Z`;
    const handle = (p, q) => {
      if (!Array.isArray(q) || (Math.abs(p[0] - q[0]) < 0.5 && Math.abs(p[1] - q[1]) < 0.5)) return;
      handles.push(`M${p[0]} ${p[1]}L${q[0]} ${q[1]}`);
      dots.push(`M${q[0] - DOT} ${q[1]}a${DOT} ${DOT} 0 1 0 ${2 * DOT} 0a${DOT} ${DOT} 0 1 0 ${-2 * DOT} 0`);
    };
    for (const path of this.selection.paths) {
      const anchors = Array.isArray(path.anchors) ? path.anchors : [];
      if (anchors.length === 0) continue;
      outlines.push(pathData(anchors, path.closed, at));
      for (const anchor of anchors) {
        const state = anchor.state | 0;
        const p = at(anchor.p);
        if (state === ANCHOR_SELECTED || state === IN_HANDLE || state === BOTH_HANDLES) handle(p, anchor.in && at(anchor.in));
        if (state === ANCHOR_SELECTED || state === OUT_HANDLE || state === BOTH_HANDLES) handle(p, anchor.out && at(anchor.out));
        (state === ANCHOR_SELECTED ? selected : hollow).push(square(p));
      }
    }
    if (outlines.length === 0) return;
    const add = (cls, d, paint) => {
      if (d.length === 0) return;
      this.selectionLayer.appendChild(element('path', { class: cls, d: d.join(''), ...paint }));
    };
    add('sel-path', outlines, { stroke: LAYER_COLOUR, fill: 'none' });
    add('handle-line', handles, { stroke: LAYER_COLOUR, fill: 'none' });
    add('handle-dot', dots, { fill: LAYER_COLOUR });
    add('anchor hollow', hollow, { fill: '#ffffff', stroke: LAYER_COLOUR });
    add('anchor selected', selected, { fill: LAYER_COLOUR, stroke: LAYER_COLOUR });
  }

  drawShape(shape, at) {
    const points = (Array.isArray(shape.points) ? shape.points : []).map(at);
    if (points.length === 0) return;
    const colour = /^#[0-9a-fA-F]{6}$/.test(shape.colour || '') ? shape.colour : '#000000';
    const cls = shape.dash ? 'shape dash' : 'shape';
    let node;
    if (shape.kind === 'rect' && points.length >= 2) {
      // A rectangle comes as two or four corners: draw the box around them.
      const xs = points.map((p) => p[0]);
      const ys = points.map((p) => p[1]);
      const left = Math.min(...xs);
      const top = Math.min(...ys);
      node = element('rect', {
        x: String(left), y: String(top),
        width: String(Math.max(...xs) - left), height: String(Math.max(...ys) - top),
      });
    } else {
      node = element('polyline', { points: points.map((p) => `${p[0]},${p[1]}`).join(' ') });
    }
    node.setAttribute('class', cls);
    node.setAttribute('stroke', colour);
    this.shapeLayer.appendChild(node);
  }
}

function pathData(anchors, closed, at) {
  const parts = [];
  const first = at(anchors[0].p);
  parts.push(`M${first[0]} ${first[1]}`);
  const count = anchors.length;
  const segments = closed ? count : count - 1;
  for (let i = 0; i < segments; i += 1) {
    const a = anchors[i];
    const b = anchors[(i + 1) % count];
    const c1 = at(a.out || a.p);
    const c2 = at(b.in || b.p);
    const end = at(b.p);
    parts.push(`C${c1[0]} ${c1[1]} ${c2[0]} ${c2[1]} ${end[0]} ${end[1]}`);
  }
  if (closed) parts.push('Z');
  return parts.join(' ');
}

function clear(node) {
  while (node.firstChild) node.removeChild(node.firstChild);
}

function element(name, attributes = {}) {
  const node = document.createElementNS(NS, name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
  return node;
}
