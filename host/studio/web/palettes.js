// The toolkit model's floating palettes as panels over the view, moved by
// their title bars; what their items do is the host's business.

import { ItemSurface } from './items.js';

const GAP = 8;

export class PaletteLayer {
  constructor(layer, onEvent) {
    this.layer = layer;
    this.onEvent = onEvent;
    this.panels = new Map();
  }

  update(palettes) {
    const list = Array.isArray(palettes) ? palettes : [];
    const seen = new Set();
    for (const palette of list) {
      seen.add(palette.name);
      let panel = this.panels.get(palette.name);
      if (!panel) {
        panel = this.build(palette);
        this.panels.set(palette.name, panel);
      }
      panel.title.textContent = palette.title || '';
      panel.element.setAttribute('aria-label', palette.title || palette.name);
      panel.surface.update(palette.items, palette.size);
      const wasHidden = panel.element.hidden;
      panel.element.hidden = palette.visible === false;
      if (wasHidden && !panel.element.hidden && !panel.placed) this.place(panel);
    }
    for (const [name, panel] of this.panels) {
      if (!seen.has(name)) {
        panel.element.remove();
        this.panels.delete(name);
      }
    }
  }

  build(palette) {
    const element = document.createElement('section');
    element.className = 'palette';
    element.dataset.test = `palette-${palette.name}`;
    element.dataset.palette = palette.name;
    element.hidden = true;
    const bar = document.createElement('div');
    bar.className = 'palette-title';
    bar.dataset.test = `palette-${palette.name}-title`;
    const title = document.createElement('span');
    title.className = 'title-text';
    bar.appendChild(title);
    const surface = new ItemSurface(`palette-${palette.name}-item`, (item, action, extra) => {
      this.onEvent({ palette: palette.name, item: item.id, action, ...(extra || {}) });
    });
    element.append(bar, surface.element);
    this.layer.appendChild(element);
    const panel = { element, title, surface, placed: false, x: 0, y: 0 };
    this.drag(panel, bar);
    return panel;
  }

  // A new palette opens over the side column, below the panels there and the
  // palettes before it, so that it covers none of the artboard.
  place(panel) {
    const side = document.querySelector('.side');
    const sideBox = side ? side.getBoundingClientRect() : { left: window.innerWidth - 330, top: 40 };
    const lastPanel = side ? side.lastElementChild : null;
    let top = (lastPanel ? lastPanel.getBoundingClientRect().bottom : sideBox.top) + GAP;
    for (const other of this.panels.values()) {
      if (other !== panel && other.placed && !other.element.hidden) {
        top = Math.max(top, other.y + other.element.offsetHeight + GAP);
      }
    }
    const width = panel.element.offsetWidth;
    panel.x = Math.max(GAP, Math.min(sideBox.left + GAP, window.innerWidth - width - GAP));
    panel.y = Math.min(top, Math.max(GAP, window.innerHeight - 80));
    panel.placed = true;
    this.move(panel);
  }

  move(panel) {
    const maxX = Math.max(0, window.innerWidth - 60);
    const maxY = Math.max(0, window.innerHeight - 24);
    panel.x = Math.min(Math.max(panel.x, -panel.element.offsetWidth + 60), maxX);
    panel.y = Math.min(Math.max(panel.y, 0), maxY);
    panel.element.style.transform = `translate(${panel.x}px, ${panel.y}px)`;
  }

  drag(panel, bar) {
    let start = null;
    bar.addEventListener('pointerdown', (event) => {
      if (event.button !== 0) return;
      event.preventDefault();
      start = { x: event.clientX - panel.x, y: event.clientY - panel.y };
      bar.setPointerCapture(event.pointerId);
    });
    bar.addEventListener('pointermove', (event) => {
      if (!start) return;
      panel.x = event.clientX - start.x;
      panel.y = event.clientY - start.y;
      this.move(panel);
    });
    const end = (event) => {
      if (!start) return;
      start = null;
      if (bar.hasPointerCapture(event.pointerId)) bar.releasePointerCapture(event.pointerId);
    };
    bar.addEventListener('pointerup', end);
    bar.addEventListener('pointercancel', end);
  }
}
