// Items a palette draws or tracks itself, and the kinds around them: a user
// item shows the picture its draw procedure drew (served by the host as a
// PNG) and reports the mouse pressed on it; a slider is a whole number in its
// range; a picture check box is a check box that shows its picture. Nothing
// here knows what a palette means: the preview palette is one user of these.
// Also the plug-in's menu commands, as buttons of the menu bar.

import { UNIT } from './items.js';

// Builders for ItemSurface, by item kind.
export function extraItemBuilders(surface, item) {
  return {
    user: () => userItem(surface, item),
    slider: () => slider(surface, item),
    'picture-check-box': () => pictureCheckBox(surface, item),
  };
}

// The mouse on a tracked item: down, drags and up, in the item's dialog
// units, in order. While one drag is on its way only the latest point
// waits: the host takes points, not movements, so none is lost.
class TrackQueue {
  constructor(send) {
    this.send = send;
    this.chain = Promise.resolve();
    this.waitingDrag = null;
  }

  push(phase, point) {
    if (phase === 'drag') {
      const queued = this.waitingDrag !== null;
      this.waitingDrag = point;
      if (queued) return;
      this.chain = this.chain.then(() => {
        const latest = this.waitingDrag;
        this.waitingDrag = null;
        return this.send('drag', latest);
      });
      return;
    }
    this.chain = this.chain.then(() => this.send(phase, point));
  }
}

function userItem(surface, item) {
  const root = document.createElement('div');
  root.dataset.test = surface.testId(item);
  const picture = document.createElement('img');
  picture.alt = '';
  picture.draggable = false;
  picture.hidden = true;
  picture.dataset.test = surface.testId(item, 'drawing');
  picture.style.width = '100%';
  picture.style.height = '100%';
  picture.style.imageRendering = 'pixelated';
  root.appendChild(picture);
  const node = {
    root,
    refresh: (current) => {
      root.title = current.tip || '';
      root.style.cursor = current.tracks ? (node.pressed ? 'grabbing' : 'grab') : '';
      const drawing = typeof current.drawing === 'string' && current.drawing.startsWith('/') ? current.drawing : '';
      if (drawing && picture.getAttribute('src') !== drawing) {
        const next = new Image();
        // The old picture stays until the new one has arrived: no flicker.
        next.addEventListener('load', () => {
          if (node.item.drawing !== drawing) return;
          picture.src = drawing;
          picture.hidden = false;
        });
        next.src = drawing;
      }
      if (!drawing) picture.hidden = true;
    },
    pressed: false,
  };
  const queue = new TrackQueue((phase, point) => surface.send(node.item, 'track', { phase, ...point }));
  const local = (event) => {
    const box = root.getBoundingClientRect();
    return { h: Math.round((event.clientX - box.left) / UNIT), v: Math.round((event.clientY - box.top) / UNIT) };
  };
  root.addEventListener('pointerdown', (event) => {
    if (event.button !== 0 || !node.item.tracks || node.item.enabled === false) return;
    event.preventDefault();
    event.stopPropagation();
    root.setPointerCapture(event.pointerId);
    node.pressed = true;
    root.style.cursor = 'grabbing';
    queue.push('down', local(event));
  });
  root.addEventListener('pointermove', (event) => {
    if (node.pressed) queue.push('drag', local(event));
  });
  const end = (event) => {
    if (!node.pressed) return;
    node.pressed = false;
    root.style.cursor = node.item.tracks ? 'grab' : '';
    if (root.hasPointerCapture(event.pointerId)) root.releasePointerCapture(event.pointerId);
    queue.push('up', local(event));
  };
  root.addEventListener('pointerup', end);
  root.addEventListener('pointercancel', end);
  return node;
}

function slider(surface, item) {
  const root = document.createElement('div');
  root.style.display = 'flex';
  root.style.alignItems = 'center';
  const input = document.createElement('input');
  input.type = 'range';
  input.step = '1';
  input.style.width = '100%';
  input.style.margin = '0';
  input.dataset.test = surface.testId(item);
  root.appendChild(input);
  const node = {
    root,
    refresh: (current) => {
      const range = current.range || {};
      input.min = String(range.minimum ?? 0);
      input.max = String(range.maximum ?? 100);
      if (Number.isFinite(range.smallStep) && range.smallStep > 0) input.step = String(range.smallStep);
      const value = Number.parseFloat(current.text);
      if (Number.isFinite(value) && document.activeElement !== input) input.value = String(value);
      input.disabled = current.enabled === false;
      input.title = current.tip || '';
      input.setAttribute('aria-label', current.tip || `item ${current.id}`);
      input.setAttribute('aria-valuetext', current.text || '');
    },
  };
  // The value goes to the host once the thumb is let go (or a key moved it).
  input.addEventListener('change', () => {
    surface.send(node.item, 'text', { text: input.value });
  });
  return node;
}

function pictureCheckBox(surface, item) {
  const node = surface.button(item, true);
  node.root.setAttribute('role', 'checkbox');
  const refresh = node.refresh;
  node.refresh = (current) => {
    refresh(current);
    const checked = current.checked === true;
    node.root.setAttribute('aria-checked', checked ? 'true' : 'false');
    node.root.style.background = checked ? '#c9dcf3' : '';
    node.root.style.borderColor = checked ? '#3d7bd9' : '';
  };
  return node;
}

// The plug-in's menu commands ("Show Contorneum Preview"), as the host's
// Window menu would list them.
// The plug-in's menu commands, in a Window menu of the menu bar: their texts
// ("Show Contorneum Preview") are too long to sit in the bar side by side.
export class PluginMenus {
  constructor(element, choose, opener) {
    this.element = element;
    this.choose = choose;
    this.opener = opener;
    this.key = '';
    if (opener) {
      opener.addEventListener('click', (event) => {
        event.stopPropagation();
        this.show(this.element.hidden);
      });
      document.addEventListener('click', () => this.show(false));
      document.addEventListener('keydown', (event) => { if (event.key === 'Escape') this.show(false); });
    }
  }

  show(open) {
    this.element.hidden = !open;
    if (this.opener) this.opener.setAttribute('aria-expanded', open ? 'true' : 'false');
  }

  update(menus, enabled) {
    const list = Array.isArray(menus) ? menus : [];
    const key = JSON.stringify(list);
    if (key !== this.key) {
      this.key = key;
      this.element.replaceChildren(...list.map((menu, index) => {
        const button = document.createElement('button');
        button.type = 'button';
        button.dataset.test = `menu-${index}`;
        button.textContent = menu.text || menu.name;
        button.title = menu.text || menu.name;
        button.setAttribute('role', 'menuitem');
        button.addEventListener('click', (event) => {
          event.stopPropagation();
          this.show(false);
          this.choose(menu.name);
        });
        return button;
      }));
    }
    for (const button of this.element.querySelectorAll('button')) button.disabled = !enabled;
    if (this.opener) {
      this.opener.disabled = !enabled || list.length === 0;
      if (this.opener.disabled) this.show(false);
    }
  }
}
