// The tool palette: the host's seven tools, their icons and tooltips.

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
    this.buttons = tools.map((tool) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'tool';
      button.dataset.index = String(tool.index);
      button.dataset.test = `tool-${tool.index}`;
      button.title = tool.tooltip || tool.title || '';
      button.setAttribute('aria-label', tool.title || tool.tooltip || '');
      button.setAttribute('aria-pressed', 'false');
      if (tool.icon) {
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
