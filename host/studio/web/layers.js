// The layers panel: each layer's name with its show/hide and lock switches.

const NS = 'http://www.w3.org/2000/svg';
const COLOURS = ['#4f7fff', '#e0483e', '#3cb44b', '#2f9fd8', '#f58231', '#911eb4', '#c9b800', '#e64ca8'];

const EYE = 'M1.5 8 C4 3.5 12 3.5 14.5 8 C12 12.5 4 12.5 1.5 8 Z M8 6 a2 2 0 1 0 0.01 0';
const EYE_OFF = 'M2 14 L14 2 M1.5 8 C3 5.5 5 4.5 8 4.5 M14.5 8 C13 10.5 11 11.5 8 11.5';
const LOCK = 'M4 7.5 h8 v6 h-8 Z M5.5 7.5 v-2 a2.5 2.5 0 0 1 5 0 v2';
const UNLOCK = 'M4 7.5 h8 v6 h-8 Z M5.5 7.5 v-2 a2.5 2.5 0 0 1 5 0';

export class LayersPanel {
  constructor(list, onChange) {
    this.list = list;
    this.onChange = onChange;
    this.key = '';
  }

  update(layers, enabled) {
    const rows = Array.isArray(layers) ? layers : [];
    const key = JSON.stringify([rows, enabled]);
    if (key === this.key) return;
    this.key = key;
    this.list.replaceChildren(...rows.map((layer) => this.row(layer, enabled)));
  }

  row(layer, enabled) {
    const item = document.createElement('li');
    item.className = 'layer';
    item.dataset.test = `layer-${layer.index}`;
    const swatch = document.createElement('span');
    swatch.className = 'swatch';
    swatch.style.background = COLOURS[Math.abs(layer.index | 0) % COLOURS.length];
    const visible = switchButton({
      test: `layer-${layer.index}-visible`,
      on: layer.visible,
      title: layer.visible ? 'Hide the layer' : 'Show the layer',
      icon: layer.visible ? EYE : EYE_OFF,
      enabled,
      click: () => this.onChange({ index: layer.index, visible: !layer.visible }),
    });
    const locked = switchButton({
      test: `layer-${layer.index}-locked`,
      on: layer.locked,
      title: layer.locked ? 'Unlock the layer' : 'Lock the layer',
      icon: layer.locked ? LOCK : UNLOCK,
      enabled,
      click: () => this.onChange({ index: layer.index, locked: !layer.locked }),
    });
    const name = document.createElement('span');
    name.className = layer.visible ? 'name' : 'name hidden-layer';
    name.textContent = layer.name;
    name.title = layer.name;
    name.dataset.test = `layer-${layer.index}-name`;
    item.append(swatch, visible, locked, name);
    return item;
  }
}

function switchButton({ test, on, title, icon, enabled, click }) {
  const button = document.createElement('button');
  button.type = 'button';
  button.dataset.test = test;
  button.title = title;
  button.setAttribute('aria-label', title);
  button.setAttribute('aria-pressed', on ? 'true' : 'false');
  button.disabled = !enabled;
  const svg = document.createElementNS(NS, 'svg');
  svg.setAttribute('viewBox', '0 0 16 16');
  svg.setAttribute('aria-hidden', 'true');
  const path = document.createElementNS(NS, 'path');
  path.setAttribute('d', icon);
  svg.appendChild(path);
  button.appendChild(svg);
  button.addEventListener('click', click);
  return button;
}
