// The toolkit model's floating palettes as panels over the view, moved by
// their title bars; what their items do is the host's business.

import { ItemSurface, UNIT } from './items.js';
import { draggedSwatch } from './swatches.js';

const GAP = 8;

// A palette's window events go to the host as the toolkit's: its menu, its
// size box and colours dragged over it. request(url, body) posts and resolves
// with the answer.
export class PaletteLayer {
  constructor(layer, onEvent, request) {
    this.layer = layer;
    this.onEvent = onEvent;
    this.request = request;
    this.panels = new Map();
    this.openMenu = null;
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
      panel.palette = palette;
      // A size being dragged is the user's until the host has it.
      if (!panel.resizing) panel.surface.update(palette.items, palette.size);
      panel.menuButton.hidden = !Array.isArray(palette.menu) || palette.menu.length === 0;
      panel.sizeBox.hidden = !palette.sizeBox;
      if (!panel.dragging) this.showDrag(panel, palette.drag);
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
    const menuButton = document.createElement('button');
    menuButton.type = 'button';
    menuButton.className = 'palette-menu-button';
    menuButton.textContent = '≡';
    menuButton.title = 'Palette menu';
    menuButton.setAttribute('aria-haspopup', 'menu');
    menuButton.dataset.test = `palette-${palette.name}-menu`;
    menuButton.hidden = true;
    bar.appendChild(menuButton);
    const surface = new ItemSurface(`palette-${palette.name}-item`, (item, action, extra) => {
      this.onEvent({ palette: palette.name, item: item.id, action, ...(extra || {}) });
    });
    const feedback = document.createElement('div');
    feedback.className = 'drag-feedback';
    const frame = document.createElement('div');
    frame.className = 'drop-frame';
    frame.dataset.test = `palette-${palette.name}-drop-frame`;
    frame.hidden = true;
    const marker = document.createElement('div');
    marker.className = 'drop-marker';
    marker.dataset.test = `palette-${palette.name}-drop-marker`;
    marker.hidden = true;
    feedback.append(frame, marker);
    surface.element.appendChild(feedback);
    const sizeBox = document.createElement('div');
    sizeBox.className = 'size-box';
    sizeBox.title = 'Drag to resize';
    sizeBox.dataset.test = `palette-${palette.name}-size-box`;
    sizeBox.hidden = true;
    element.append(bar, surface.element, sizeBox);
    this.layer.appendChild(element);
    const panel =
        { element, title, surface, placed: false, x: 0, y: 0, palette, menuButton, sizeBox, frame, marker };
    menuButton.addEventListener('pointerdown', (event) => event.stopPropagation());
    menuButton.addEventListener('click', (event) => {
      event.stopPropagation();
      this.toggleMenu(panel);
    });
    this.drag(panel, bar);
    this.resize(panel);
    this.dropTarget(panel);
    return panel;
  }

  // The palette's menu as the host has it once it was told the menu opens.
  async toggleMenu(panel) {
    const wasOpen = this.openMenu && this.openMenu.panel === panel;
    this.closeMenu();
    if (wasOpen) return;
    const answer = await this.request('/api/palette', { palette: panel.palette.name, action: 'menu-open' });
    if (!answer || !answer.ok || !Array.isArray(answer.menu)) return;
    const menu = document.createElement('div');
    menu.className = 'tk-menu palette-menu';
    menu.setAttribute('role', 'menu');
    menu.dataset.test = `palette-${panel.palette.name}-menu-list`;
    answer.menu.forEach((entry, index) => {
      if (entry.text === '-') {
        const rule = document.createElement('hr');
        rule.className = 'menu-separator';
        menu.appendChild(rule);
        return;
      }
      const button = document.createElement('button');
      button.type = 'button';
      button.setAttribute('role', 'menuitem');
      button.textContent = entry.text;
      button.disabled = entry.enabled === false;
      button.dataset.test = `palette-${panel.palette.name}-menu-${index}`;
      button.addEventListener('click', (event) => {
        event.stopPropagation();
        this.closeMenu();
        this.onEvent({ palette: panel.palette.name, action: 'menu-choose', entry: index });
      });
      menu.appendChild(button);
    });
    menu.addEventListener('keydown', (event) => {
      if (event.key === 'Escape') {
        event.stopPropagation();
        this.closeMenu();
      }
    });
    menu.style.top = `${panel.menuButton.offsetTop + panel.menuButton.offsetHeight}px`;
    menu.style.right = '0px';
    panel.element.appendChild(menu);
    const close = (event) => {
      if (!menu.contains(event.target)) this.closeMenu();
    };
    this.openMenu = { panel, menu, close };
    setTimeout(() => document.addEventListener('pointerdown', close, true), 0);
    const first = menu.querySelector('button:not(:disabled)');
    if (first) first.focus();
  }

  closeMenu() {
    if (!this.openMenu) return;
    document.removeEventListener('pointerdown', this.openMenu.close, true);
    this.openMenu.menu.remove();
    this.openMenu = null;
  }

  // The size box: the palette follows the pointer within the host's
  // constraints and the host takes the size at the release.
  resize(panel) {
    const box = panel.sizeBox;
    let start = null;
    const sizeAt = (event) => {
      const constraints = panel.palette.sizeBox || {};
      const min = constraints.minimum || [0, 0];
      const max = constraints.maximum || [4096, 4096];
      const clamp = (value, low, high) => Math.max(low, Math.min(Math.max(low, high), value));
      return [
        clamp(Math.round(start.size[0] + (event.clientX - start.x) / UNIT), min[0], max[0]),
        clamp(Math.round(start.size[1] + (event.clientY - start.y) / UNIT), min[1], max[1]),
      ];
    };
    box.addEventListener('pointerdown', (event) => {
      if (event.button !== 0 || !panel.palette.sizeBox) return;
      event.preventDefault();
      event.stopPropagation();
      const size = Array.isArray(panel.palette.size) ? panel.palette.size : [0, 0];
      start = { x: event.clientX, y: event.clientY, size };
      panel.resizing = true;
      box.setPointerCapture(event.pointerId);
    });
    box.addEventListener('pointermove', (event) => {
      if (!start) return;
      const [width, height] = sizeAt(event);
      panel.surface.element.style.width = `${width * UNIT}px`;
      panel.surface.element.style.height = `${height * UNIT}px`;
    });
    const end = async (event) => {
      if (!start) return;
      const size = sizeAt(event);
      start = null;
      if (box.hasPointerCapture(event.pointerId)) box.releasePointerCapture(event.pointerId);
      await this.request('/api/palette', { palette: panel.palette.name, action: 'resize', size });
      panel.resizing = false;
    };
    box.addEventListener('pointerup', end);
    box.addEventListener('pointercancel', end);
  }

  // A colour dragged over a palette that has a drop target: the swatches'
  // own drag, or a text that may be a colour. Everything else (files) is the
  // page's.
  dropTarget(panel) {
    const element = panel.surface.element;
    const colourDrag = (event) => {
      const types = Array.from((event.dataTransfer && event.dataTransfer.types) || []);
      return panel.palette.dropTarget === true && !types.includes('Files') &&
          (draggedSwatch() !== null || types.includes('text/plain'));
    };
    const pointOf = (event) => {
      const box = element.getBoundingClientRect();
      return [Math.floor((event.clientX - box.left) / UNIT), Math.floor((event.clientY - box.top) / UNIT)];
    };
    let depth = 0;
    let effect = 'none';
    let pending = null;  // the over waiting to be sent, only the latest
    let sending = false;
    const send = async (body) => {
      const answer = await this.request('/api/drag', { palette: panel.palette.name, ...body });
      if (answer && answer.ok && answer.drag && panel.dragging) {
        effect = answer.drag.effect === 'copy' ? 'copy' : 'none';
        this.showDrag(panel, answer.drag);
      }
      return answer;
    };
    const flush = async () => {
      if (sending) return;
      sending = true;
      while (pending) {
        const body = pending;
        pending = null;
        await send(body);
      }
      sending = false;
    };
    const swatchColour = () => (draggedSwatch() !== null ? { swatch: draggedSwatch() } : {});
    element.addEventListener('dragenter', (event) => {
      if (!colourDrag(event)) return;
      event.preventDefault();
      event.stopPropagation();
      depth += 1;
      if (depth > 1) return;
      panel.dragging = true;
      effect = 'none';
      pending = { phase: 'enter', point: pointOf(event), colour: swatchColour() };
      flush();
    });
    element.addEventListener('dragover', (event) => {
      if (!colourDrag(event) || !panel.dragging) return;
      event.preventDefault();
      event.stopPropagation();
      event.dataTransfer.dropEffect = effect;
      if (!pending || pending.phase === 'over') pending = { phase: 'over', point: pointOf(event) };
      flush();
    });
    element.addEventListener('dragleave', (event) => {
      if (!panel.dragging) return;
      depth = Math.max(0, depth - 1);
      if (depth > 0) return;
      panel.dragging = false;
      pending = null;
      this.showDrag(panel, null);
      this.request('/api/drag', { palette: panel.palette.name, phase: 'leave' });
    });
    element.addEventListener('drop', async (event) => {
      if (!panel.dragging) return;
      event.preventDefault();
      event.stopPropagation();
      depth = 0;
      const text = event.dataTransfer.getData('text/plain');
      const colour = draggedSwatch() !== null ? { swatch: draggedSwatch() } : { text };
      const point = pointOf(event);
      pending = null;
      while (sending) await new Promise((resolve) => setTimeout(resolve, 10));
      panel.dragging = false;
      this.showDrag(panel, null);
      await this.request('/api/drag', { palette: panel.palette.name, phase: 'drop', point, colour });
    });
  }

  // The target's feedback: a dotted frame and the insertion marker, in the
  // palette's dialog units.
  showDrag(panel, drag) {
    const place = (node, rect) => {
      node.hidden = !Array.isArray(rect);
      if (node.hidden) return;
      const [l, t, r, b] = rect;
      node.style.left = `${l * UNIT}px`;
      node.style.top = `${t * UNIT}px`;
      node.style.width = `${Math.max(0, r - l) * UNIT}px`;
      node.style.height = `${Math.max(0, b - t) * UNIT}px`;
    };
    place(panel.frame, drag ? drag.frame : null);
    place(panel.marker, drag ? drag.marker : null);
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
      if (event.button !== 0 || event.target === panel.menuButton) return;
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
