// The tool palette: the host's own selection tool, then the plug-in's seven
// tools with their icons and tooltips.

// The host's selection tool: choosing it leaves every plug-in tool, as the
// arrow of a drawing program does.
const SELECTION = { index: -1, title: 'Selection', tooltip: 'Selection: leave the Contorneum tools' };
const SVG = 'http://www.w3.org/2000/svg';

function arrowIcon() {
  const icon = document.createElementNS(SVG, 'svg');
  icon.setAttribute('viewBox', '0 0 24 24');
  icon.setAttribute('width', '24');
  icon.setAttribute('height', '24');
  icon.setAttribute('aria-hidden', 'true');
  const arrow = document.createElementNS(SVG, 'path');
  arrow.setAttribute('d', 'M6 3 L6 19 L10 15 L13 21 L15.5 20 L12.5 14 L18 14 Z');
  arrow.setAttribute('fill', 'currentColor');
  icon.appendChild(arrow);
  return icon;
}

export class ToolPalette {
  constructor(container, onSelect) {
    this.container = container;
    this.onSelect = onSelect;
    this.key = '';
    this.buttons = [];
  }

  update(tools, current, enabled) {
    const list = Array.isArray(tools) ? tools : [];
    const key = JSON.stringify(list.map((t) => [t.index, t.title, t.tooltip, t.icon]));
    if (key !== this.key) {
      this.key = key;
      this.build(list);
    }
    for (const button of this.buttons) {
      const pressed = Number(button.dataset.index) === current;
      button.setAttribute('aria-pressed', pressed ? 'true' : 'false');
      button.disabled = !enabled;
    }
  }

  build(tools) {
    this.container.replaceChildren();
    this.buttons = [SELECTION, ...tools].map((tool) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'tool';
      button.dataset.index = String(tool.index);
      button.dataset.test = `tool-${tool.index}`;
      button.title = tool.tooltip || tool.title || '';
      button.setAttribute('aria-label', tool.title || tool.tooltip || '');
      button.setAttribute('aria-pressed', 'false');
      if (tool === SELECTION) {
        button.appendChild(arrowIcon());
      } else if (tool.icon) {
        const image = document.createElement('img');
        image.src = tool.icon;
        image.alt = '';
        image.draggable = false;
        button.appendChild(image);
      } else {
        button.textContent = String(tool.index + 1);
      }
      button.addEventListener('click', () => this.onSelect(tool.index));
      this.container.appendChild(button);
      return button;
    });
  }
}
