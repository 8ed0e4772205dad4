// Toolkit items drawn by kind, for modal dialogs and floating palettes alike:
// the page knows item kinds, never what a particular dialog means. Items are
// built once per id and kind and then only updated, so a field being typed in
// keeps its focus and text while the host's state moves on.

import { extraItemBuilders } from './preview.js';

export const UNIT = 1.5;  // pixels per dialog unit

export class ItemSurface {
  // hook: the data-test prefix, "dialog-item" or "palette-NAME-item";
  // send(item, action, extra) reports what the user did.
  constructor(hook, send) {
    this.hook = hook;
    this.send = send;
    this.element = document.createElement('div');
    this.element.className = 'tk-surface';
    this.nodes = new Map();
    this.openMenu = null;
  }

  update(items, size) {
    const list = Array.isArray(items) ? items : [];
    const seen = new Set();
    let right = 0;
    let bottom = 0;
    for (const item of list) {
      const key = `${item.id}:${item.kind}:${JSON.stringify(item.menu || [])}`;
      let node = this.nodes.get(item.id);
      if (!node || node.key !== key) {
        if (node) node.root.remove();
        node = this.build(item);
        node.key = key;
        this.nodes.set(item.id, node);
        this.element.appendChild(node.root);
      }
      seen.add(item.id);
      node.item = item;
      this.place(node, item);
      const visible = item.visible !== false;
      // A hidden item is brought up to date when it shows: its pictures load
      // only then.
      if (visible) node.refresh(item);
      node.root.hidden = !visible;
      if (visible && Array.isArray(item.bounds)) {
        right = Math.max(right, item.bounds[2]);
        bottom = Math.max(bottom, item.bounds[3]);
      }
    }
    for (const [id, node] of this.nodes) {
      if (!seen.has(id)) {
        node.root.remove();
        this.nodes.delete(id);
      }
    }
    const width = Array.isArray(size) && size[0] > 0 ? size[0] : right + 4;
    const height = Array.isArray(size) && size[1] > 0 ? size[1] : bottom + 4;
    this.element.style.width = `${width * UNIT}px`;
    this.element.style.height = `${height * UNIT}px`;
  }

  place(node, item) {
    const [l, t, r, b] = Array.isArray(item.bounds) ? item.bounds : [0, 0, 0, 0];
    const style = node.root.style;
    style.left = `${l * UNIT}px`;
    style.top = `${t * UNIT}px`;
    style.width = `${Math.max(0, r - l) * UNIT}px`;
    style.height = `${Math.max(0, b - t) * UNIT}px`;
  }

  testId(item, part) {
    return part ? `${this.hook}-${item.id}-${part}` : `${this.hook}-${item.id}`;
  }

  build(item) {
    const builders = {
      button: () => this.button(item, false),
      'picture-button': () => this.button(item, true),
      'picture-radio': () => this.radio(item),
      text: () => this.text(item),
      picture: () => this.picture(item),
      frame: () => this.frame(item),
      'check-box': () => this.checkBox(item),
      'spin-edit': () => this.edit(item, true),
      'text-edit': () => this.edit(item, false),
      'list-box': () => this.listBox(item),
      colour: () => this.colour(item),
      ...extraItemBuilders(this, item),
    };
    const node = (builders[item.kind] || (() => this.text(item)))();
    node.root.classList.add('tk-item', `tk-${item.kind}`);
    node.root.dataset.kind = item.kind;
    return node;
  }

  // A button shows its picture when the host has one, else its text.
  button(item, withPicture) {
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.test = this.testId(item);
    // Alt held is the toolkit's option flag (a command skips its question).
    button.addEventListener('click', (event) => {
      event.stopPropagation();
      this.send(button.node.item, 'click', event.altKey ? { alt: true } : undefined);
    });
    const node = {
      root: button,
      refresh: (current) => {
        fillFace(button, current, withPicture);
        button.title = current.tip || current.text || '';
        button.disabled = current.enabled === false;
        button.classList.toggle('tk-default', current.default === true);
        button.classList.toggle('tk-disabled', current.enabled === false);
      },
    };
    button.node = node;
    return node;
  }

  radio(item) {
    const node = this.button(item, true);
    node.root.setAttribute('role', 'radio');
    const refresh = node.refresh;
    node.refresh = (current) => {
      refresh(current);
      node.root.setAttribute('aria-checked', current.checked || current.value === 1 ? 'true' : 'false');
    };
    return node;
  }

  text(item) {
    const div = document.createElement('div');
    div.dataset.test = this.testId(item);
    return {
      root: div,
      refresh: (current) => {
        div.textContent = current.text || '';
        div.title = current.tip || '';
        div.classList.toggle('tk-disabled', current.enabled === false);
      },
    };
  }

  picture(item) {
    const div = document.createElement('div');
    div.dataset.test = this.testId(item);
    return {
      root: div,
      refresh: (current) => {
        fillFace(div, current, true);
        div.title = current.tip || '';
      },
    };
  }

  frame(item) {
    const div = document.createElement('div');
    div.dataset.test = this.testId(item);
    return { root: div, refresh: (current) => { div.title = current.tip || ''; } };
  }

  checkBox(item) {
    const label = document.createElement('label');
    const input = document.createElement('input');
    input.type = 'checkbox';
    input.dataset.test = this.testId(item);
    const caption = document.createElement('span');
    label.append(input, caption);
    const node = {
      root: label,
      refresh: (current) => {
        input.checked = current.checked === true;
        input.disabled = current.enabled === false;
        caption.textContent = current.text || '';
        label.title = current.tip || current.text || '';
        input.setAttribute('aria-label', current.tip || current.text || `item ${current.id}`);
        label.classList.toggle('tk-disabled', current.enabled === false);
      },
    };
    // The host turns the box over; until it answers the box shows its old state.
    input.addEventListener('click', (event) => {
      event.stopPropagation();
      input.checked = node.item.checked === true;
      this.send(node.item, 'click');
    });
    return node;
  }

  // A number field with step arrows, or a text field with its pop-up menu.
  edit(item, withArrows) {
    const root = document.createElement('div');
    const input = document.createElement('input');
    input.type = 'text';
    input.spellcheck = false;
    input.autocomplete = 'off';
    input.dataset.test = this.testId(item);
    root.appendChild(input);
    // Degrees (the toolkit's unit 7) show their sign beside the number.
    const unit = document.createElement('span');
    unit.className = 'tk-unit';
    unit.textContent = '°';
    unit.hidden = true;
    root.appendChild(unit);
    let editing = false;
    const node = {
      root,
      refresh: (current) => {
        const text = current.text ?? '';
        if (!editing || document.activeElement !== input) {
          input.value = text;
          editing = false;
        }
        input.disabled = current.enabled === false;
        unit.hidden = !(current.range && current.range.units === 7) || input.value.endsWith('°');
        input.title = current.tip || '';
        input.setAttribute('aria-label', current.tip || `item ${current.id}`);
        for (const button of root.querySelectorAll('button')) button.disabled = current.enabled === false;
        root.classList.toggle('tk-disabled', current.enabled === false);
      },
    };
    const commit = () => {
      if (!editing) return;
      editing = false;
      this.send(node.item, 'text', { text: input.value });
    };
    input.addEventListener('input', () => { editing = true; });
    input.addEventListener('change', commit);
    input.addEventListener('keydown', (event) => {
      event.stopPropagation();
      if (event.key === 'Enter') {
        event.preventDefault();
        editing = true;
        commit();
      } else if (event.key === 'Escape') {
        editing = false;
        input.value = node.item.text ?? '';
      } else if (withArrows && (event.key === 'ArrowUp' || event.key === 'ArrowDown')) {
        event.preventDefault();
        editing = false;
        this.send(node.item, 'step', { steps: event.key === 'ArrowUp' ? 1 : -1, large: event.shiftKey });
      }
    });
    if (withArrows) {
      const arrows = document.createElement('div');
      arrows.className = 'tk-arrows';
      arrows.append(
        this.arrow(node, 1, '▲', this.testId(item, 'up')),
        this.arrow(node, -1, '▼', this.testId(item, 'down')),
      );
      root.appendChild(arrows);
    }
    if (Array.isArray(item.menu) && item.menu.length > 0) {
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'tk-menu-button';
      button.textContent = '▾';
      button.title = 'Choose a value';
      button.setAttribute('aria-haspopup', 'menu');
      button.dataset.test = this.testId(item, 'menu');
      button.addEventListener('click', (event) => {
        event.stopPropagation();
        this.toggleMenu(node, root);
      });
      root.appendChild(button);
    }
    return node;
  }

  arrow(node, steps, glyph, test) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = glyph;
    button.title = steps > 0 ? 'Up (Shift: a larger step)' : 'Down (Shift: a larger step)';
    button.setAttribute('aria-label', steps > 0 ? 'Up' : 'Down');
    button.dataset.test = test;
    button.tabIndex = -1;
    button.addEventListener('click', (event) => {
      event.stopPropagation();
      this.send(node.item, 'step', { steps, large: event.shiftKey });
    });
    return button;
  }

  toggleMenu(node, root) {
    if (this.openMenu) {
      const wasOurs = this.openMenu.owner === node;
      this.closeMenu();
      if (wasOurs) return;
    }
    const menu = document.createElement('div');
    menu.className = 'tk-menu';
    menu.setAttribute('role', 'menu');
    const entries = Array.isArray(node.item.menu) ? node.item.menu : [];
    entries.forEach((entry, index) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.setAttribute('role', 'menuitem');
      button.textContent = entry;
      button.dataset.test = this.testId(node.item, `menu-${index}`);
      button.addEventListener('click', (event) => {
        event.stopPropagation();
        this.closeMenu();
        this.send(node.item, 'menu', { entry: index });
      });
      button.addEventListener('keydown', (event) => {
        if (event.key === 'Escape') { event.stopPropagation(); this.closeMenu(); }
      });
      menu.appendChild(button);
    });
    const style = menu.style;
    style.left = root.style.left;
    style.top = `calc(${root.style.top} + ${root.style.height})`;
    style.minWidth = root.style.width;
    this.element.appendChild(menu);
    this.openMenu = { owner: node, menu };
    const first = menu.querySelector('button');
    if (first) first.focus();
    const close = (event) => {
      if (this.openMenu && !menu.contains(event.target)) this.closeMenu();
    };
    this.openMenu.close = close;
    setTimeout(() => document.addEventListener('pointerdown', close, true), 0);
  }

  closeMenu() {
    if (!this.openMenu) return;
    document.removeEventListener('pointerdown', this.openMenu.close, true);
    this.openMenu.menu.remove();
    this.openMenu = null;
  }

  // A colour as "#rrggbb": typed, or chosen with the browser's colour input.
  colour(item) {
    const root = document.createElement('div');
    const well = document.createElement('input');
    well.type = 'color';
    well.dataset.test = this.testId(item, 'well');
    well.setAttribute('aria-label', 'Color');
    const input = document.createElement('input');
    input.type = 'text';
    input.spellcheck = false;
    input.autocomplete = 'off';
    input.maxLength = 7;
    input.dataset.test = this.testId(item);
    input.setAttribute('aria-label', 'Color as #rrggbb');
    root.append(well, input);
    const valid = (text) => /^#[0-9a-fA-F]{6}$/.test(text);
    const node = {
      root,
      refresh: (current) => {
        const text = current.text ?? '';
        if (document.activeElement !== input) input.value = text;
        if (valid(text)) well.value = text.toLowerCase();
        input.disabled = well.disabled = current.enabled === false;
      },
    };
    const commit = (text) => {
      if (!valid(text)) {
        input.value = node.item.text ?? '';
        return;
      }
      well.value = text.toLowerCase();
      if (text.toLowerCase() !== String(node.item.text || '').toLowerCase())
        this.send(node.item, 'text', { text: text.toLowerCase() });
    };
    well.addEventListener('change', () => {
      input.value = well.value;
      commit(well.value);
    });
    input.addEventListener('input', () => {
      if (valid(input.value)) well.value = input.value.toLowerCase();
    });
    input.addEventListener('change', () => commit(input.value));
    input.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') commit(input.value);
    });
    return node;
  }

  // Rows as the plug-in's row procedure drew them: a swatch and texts.
  listBox(item) {
    const root = document.createElement('div');
    root.className = 'list-box';
    root.tabIndex = 0;
    root.setAttribute('role', 'listbox');
    root.setAttribute('aria-multiselectable', 'true');
    root.dataset.test = this.testId(item);
    let anchor = -1;
    const node = {
      root,
      refresh: (current) => {
        const rows = Array.isArray(current.rows) ? current.rows : [];
        const key = JSON.stringify(rows);
        root.classList.toggle('tk-disabled', current.enabled === false);
        root.title = current.tip || '';
        if (key === node.rowsKey) return;
        node.rowsKey = key;
        // The selection a click starts from: the host's, and after a click the
        // one sent, so that a second click before the host answers builds on it.
        node.selection = rows.map((r, i) => (r.selected ? i : -1)).filter((i) => i >= 0);
        root.replaceChildren(...rows.map((row, index) => {
          const div = document.createElement('div');
          div.className = row.selected ? 'list-row selected' : 'list-row';
          div.setAttribute('role', 'option');
          div.setAttribute('aria-selected', row.selected ? 'true' : 'false');
          div.dataset.test = this.testId(current, `row-${index}`);
          div.style.height = `${16 * UNIT}px`;
          if (typeof row.fill === 'string' && /^#[0-9a-fA-F]{6}$/.test(row.fill)) {
            const swatch = document.createElement('span');
            swatch.className = 'row-swatch';
            swatch.style.background = row.fill;
            div.appendChild(swatch);
          }
          const text = document.createElement('span');
          text.textContent = row.text || '';
          div.appendChild(text);
          div.addEventListener('click', (event) => {
            event.stopPropagation();
            const selectedRows = node.selection;
            let chosen;
            if (event.shiftKey && anchor >= 0) {
              const [from, to] = anchor < index ? [anchor, index] : [index, anchor];
              chosen = [];
              for (let i = from; i <= to; i += 1) chosen.push(i);
            } else if (event.ctrlKey || event.metaKey) {
              chosen = selectedRows.includes(index) ? selectedRows.filter((i) => i !== index) : [...selectedRows, index];
              anchor = index;
            } else {
              chosen = [index];
              anchor = index;
            }
            node.selection = chosen.sort((a, b) => a - b);
            this.send(node.item, 'select', { rows: node.selection });
          });
          // A double click makes the row the selection and reports it as one.
          div.addEventListener('dblclick', (event) => {
            event.stopPropagation();
            anchor = index;
            node.selection = [index];
            this.send(node.item, 'select', { rows: [index], double: true });
          });
          return div;
        }));
      },
    };
    return node;
  }
}

function fillFace(element, item, withPicture) {
  const picture = withPicture && typeof item.picture === 'string' && item.picture.startsWith('/') ? item.picture : '';
  const text = item.text || '';
  const key = `${picture}|${text}`;
  if (element.dataset.face === key) return;
  element.dataset.face = key;
  element.replaceChildren();
  if (picture) {
    const image = document.createElement('img');
    image.src = picture;
    image.alt = text;
    image.draggable = false;
    // A picture the host cannot serve leaves the item's text.
    image.addEventListener('error', () => { image.remove(); element.append(text); });
    element.appendChild(image);
    if (!text) element.setAttribute('aria-label', item.tip || `item ${item.id}`);
    else element.setAttribute('aria-label', text);
  } else {
    element.textContent = text;
    if (!text) element.setAttribute('aria-label', item.tip || `item ${item.id}`);
    else element.removeAttribute('aria-label');
  }
}
