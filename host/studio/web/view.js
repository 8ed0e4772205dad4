// The document view: the host's SVG on a white artboard, panned and zoomed,
// and the pointer turned into tool messages in document points (v up).

const MIN_ZOOM = 1 / 64;
const MAX_ZOOM = 64;
const ZOOM_STEP = 1.25;
const FIT_MARGIN = 24;
const MOVE_INTERVAL_MS = 40;
const ARROW_PAN = 40;

export class View {
  constructor({ viewport, artboard, image, onMouse, onChange, onPosition }) {
    this.viewport = viewport;
    this.artboard = artboard;
    this.image = image;
    this.onMouse = onMouse;
    this.onChange = onChange;
    this.onPosition = onPosition;
    this.width = 0;
    this.height = 0;
    this.zoom = 1;  // screen pixels per point
    this.ox = 0;    // the artboard's top-left corner, viewport pixels
    this.oy = 0;
    this.fitted = false;
    this.pressed = false;
    this.pan = null;
    this.spaceHeld = false;
    this.hovered = false;
    this.altHeld = false;
    this.cursor = '';
    this.altCursor = '';
    this.enabled = true;
    this.lastMove = 0;
    this.imageToken = 0;
    this.cursorToken = 0;
    this.image.classList.add('empty');
    this.bind();
  }

  // The artboard's size in points; a new size fits the view again.
  setDocumentSize(width, height) {
    if (width === this.width && height === this.height) return;
    this.width = width;
    this.height = height;
    this.fit();
  }

  // Loads the host's SVG behind the shown one and swaps it in once decoded,
  // so the view never flashes empty while a large document redraws.
  async reloadDocument() {
    const token = ++this.imageToken;
    const next = new Image();
    next.decoding = 'async';
    next.src = `/api/document.svg?t=${Date.now()}-${token}`;
    try {
      await next.decode();
    } catch {
      return;
    }
    if (token !== this.imageToken) return;
    this.image.src = next.src;
    this.image.classList.remove('empty');
  }

  clientRect() { return this.viewport.getBoundingClientRect(); }

  fit() {
    const rect = this.clientRect();
    if (!this.width || !this.height || rect.width <= 0 || rect.height <= 0) return;
    const zoom = Math.min((rect.width - 2 * FIT_MARGIN) / this.width, (rect.height - 2 * FIT_MARGIN) / this.height);
    this.zoom = clamp(zoom > 0 ? zoom : MIN_ZOOM, MIN_ZOOM, MAX_ZOOM);
    this.centre(rect);
    this.fitted = true;
    this.apply();
  }

  actualSize() {
    const rect = this.clientRect();
    const [h, v] = this.toDocument(rect.left + rect.width / 2, rect.top + rect.height / 2);
    this.zoom = 1;
    this.keepPoint(h, v, rect.width / 2, rect.height / 2);
  }

  centre(rect) {
    this.ox = (rect.width - this.width * this.zoom) / 2;
    this.oy = (rect.height - this.height * this.zoom) / 2;
  }

  // Zooms by factor keeping the document point under (x, y) viewport pixels.
  zoomBy(factor, x, y) {
    const rect = this.clientRect();
    const px = x ?? rect.width / 2;
    const py = y ?? rect.height / 2;
    const h = (px - this.ox) / this.zoom;
    const yDoc = (py - this.oy) / this.zoom;
    this.zoom = clamp(this.zoom * factor, MIN_ZOOM, MAX_ZOOM);
    this.ox = px - h * this.zoom;
    this.oy = py - yDoc * this.zoom;
    this.fitted = false;
    this.apply();
  }

  zoomIn() { this.zoomBy(ZOOM_STEP); }
  zoomOut() { this.zoomBy(1 / ZOOM_STEP); }

  keepPoint(h, v, px, py) {
    this.ox = px - h * this.zoom;
    this.oy = py - (this.height - v) * this.zoom;
    this.fitted = false;
    this.apply();
  }

  panBy(dx, dy) {
    this.ox += dx;
    this.oy += dy;
    this.fitted = false;
    this.apply();
  }

  apply() {
    const style = this.artboard.style;
    style.width = `${this.width * this.zoom}px`;
    style.height = `${this.height * this.zoom}px`;
    style.transform = `translate(${this.ox}px, ${this.oy}px)`;
    if (this.onChange) this.onChange(this);
  }

  // Client pixels to document points, v up.
  toDocument(clientX, clientY) {
    const rect = this.clientRect();
    const h = (clientX - rect.left - this.ox) / this.zoom;
    const y = (clientY - rect.top - this.oy) / this.zoom;
    return [h, this.height - y];
  }

  // Document points to viewport pixels.
  toScreen(h, v) {
    return [this.ox + h * this.zoom, this.oy + (this.height - v) * this.zoom];
  }

  // A tool's cursor from the host: a CSS cursor value, a picture's URL (its
  // hot spot read from the picture's data-hotspot), or {url, hotspot}.
  // Without one a tool gets the crosshair.
  async setCursors(cursor, altCursor, hasTool) {
    const token = ++this.cursorToken;
    const fallback = hasTool ? 'crosshair' : '';
    const [plain, alt] = await Promise.all([cssCursor(cursor, fallback), cssCursor(altCursor, '')]);
    if (token !== this.cursorToken) return;
    this.cursor = plain;
    this.altCursor = alt || plain;
    this.updateCursor();
  }

  updateCursor() {
    const panning = this.pan !== null;
    this.viewport.classList.toggle('panning', panning);
    this.viewport.classList.toggle('pan-ready', !panning && this.spaceHeld);
    this.viewport.style.cursor = panning || this.spaceHeld ? '' : (this.altHeld ? this.altCursor : this.cursor);
  }

  message(type, event) {
    const [h, v] = this.toDocument(event.clientX, event.clientY);
    return {
      type, h, v, shift: event.shiftKey, alt: event.altKey, ctrl: event.ctrlKey || event.metaKey, zoom: this.zoom,
    };
  }

  bind() {
    const vp = this.viewport;
    vp.addEventListener('pointerdown', (event) => this.pointerDown(event));
    vp.addEventListener('pointermove', (event) => this.pointerMove(event));
    vp.addEventListener('pointerup', (event) => this.pointerUp(event));
    vp.addEventListener('pointercancel', (event) => this.pointerUp(event));
    vp.addEventListener('pointerenter', () => { this.hovered = true; });
    vp.addEventListener('pointerleave', () => {
      this.hovered = false;
      if (this.onPosition) this.onPosition(null);
    });
    vp.addEventListener('contextmenu', (event) => event.preventDefault());
    vp.addEventListener('auxclick', (event) => event.preventDefault());
    vp.addEventListener('wheel', (event) => this.wheel(event), { passive: false });
    // The layout settles after the first state (panels fill, fonts load):
    // a fitted view stays fitted.
    new ResizeObserver(() => { if (this.fitted) this.fit(); else this.apply(); }).observe(vp);
    window.addEventListener('keydown', (event) => this.modifiers(event));
    window.addEventListener('keyup', (event) => this.modifiers(event));
    window.addEventListener('blur', () => { this.spaceHeld = false; this.altHeld = false; this.updateCursor(); });
  }

  modifiers(event) {
    if (event.altKey !== this.altHeld) {
      this.altHeld = event.altKey;
      this.updateCursor();
    }
  }

  // Space for the hand; called by the page's key handling.
  setSpace(held) {
    if (held === this.spaceHeld) return;
    this.spaceHeld = held;
    this.updateCursor();
  }

  pointerDown(event) {
    this.viewport.focus({ preventScroll: true });
    this.altHeld = event.altKey;
    if (event.button === 1 || (event.button === 0 && this.spaceHeld)) {
      event.preventDefault();
      this.pan = { x: event.clientX, y: event.clientY, id: event.pointerId };
      this.viewport.setPointerCapture(event.pointerId);
      this.updateCursor();
      return;
    }
    if (event.button !== 0 || !this.enabled || this.pressed) return;
    event.preventDefault();
    this.pressed = true;
    this.pointerId = event.pointerId;
    this.viewport.setPointerCapture(event.pointerId);
    this.onMouse(this.message('down', event));
  }

  pointerMove(event) {
    if (this.pan) {
      this.panBy(event.clientX - this.pan.x, event.clientY - this.pan.y);
      this.pan.x = event.clientX;
      this.pan.y = event.clientY;
      return;
    }
    const message = this.message(this.pressed ? 'drag' : 'move', event);
    if (this.onPosition) this.onPosition(message);
    if (this.altHeld !== event.altKey) {
      this.altHeld = event.altKey;
      this.updateCursor();
    }
    if (this.pressed) {
      if (event.pointerId === this.pointerId) this.onMouse(message);
      return;
    }
    if (!this.enabled) return;
    const now = performance.now();
    if (now - this.lastMove < MOVE_INTERVAL_MS) return;
    this.lastMove = now;
    this.onMouse(message);
  }

  pointerUp(event) {
    if (this.pan && event.pointerId === this.pan.id) {
      this.pan = null;
      this.releaseCapture(event.pointerId);
      this.updateCursor();
      return;
    }
    if (!this.pressed || event.pointerId !== this.pointerId) return;
    this.pressed = false;
    this.releaseCapture(event.pointerId);
    this.onMouse(this.message('up', event));
  }

  releaseCapture(id) {
    if (this.viewport.hasPointerCapture(id)) this.viewport.releasePointerCapture(id);
  }

  wheel(event) {
    event.preventDefault();
    const rect = this.clientRect();
    if (event.shiftKey && !event.ctrlKey) {
      this.panBy(-(event.deltaY || event.deltaX), 0);
      return;
    }
    const delta = event.deltaMode === 1 ? event.deltaY * 16 : event.deltaY;
    const factor = Math.exp(-clamp(delta, -300, 300) * (event.ctrlKey ? 0.01 : 0.002));
    this.zoomBy(factor, event.clientX - rect.left, event.clientY - rect.top);
  }

  // Arrow keys pan by a step (a larger one with Shift).
  arrow(key, large) {
    const step = large ? ARROW_PAN * 4 : ARROW_PAN;
    const moves = { ArrowLeft: [step, 0], ArrowRight: [-step, 0], ArrowUp: [0, step], ArrowDown: [0, -step] };
    const move = moves[key];
    if (!move) return false;
    this.panBy(move[0], move[1]);
    return true;
  }
}

const cursorCache = new Map();

async function cssCursor(value, fallback) {
  if (!value) return fallback;
  if (typeof value === 'object' && typeof value.url === 'string') {
    const [x, y] = Array.isArray(value.hotspot) ? value.hotspot : [0, 0];
    return `url("${value.url}") ${Number(x) || 0} ${Number(y) || 0}, crosshair`;
  }
  if (typeof value !== 'string') return fallback;
  if (!value.startsWith('/')) return value;
  if (!cursorCache.has(value)) cursorCache.set(value, hotspotOf(value));
  const [x, y] = await cursorCache.get(value);
  return `url("${value}") ${x} ${y}, crosshair`;
}

async function hotspotOf(url) {
  try {
    const response = await fetch(url, { credentials: 'same-origin' });
    if (!response.ok) return [0, 0];
    const svg = new DOMParser().parseFromString(await response.text(), 'image/svg+xml').documentElement;
    const numbers = (svg.getAttribute('data-hotspot') || '').trim().split(/[\s,]+/).map(Number);
    return numbers.length === 2 && numbers.every(Number.isFinite) ? numbers : [0, 0];
  } catch {
    return [0, 0];
  }
}

function clamp(value, low, high) { return Math.min(high, Math.max(low, value)); }
