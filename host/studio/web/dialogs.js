// Modal dialogs: the host's (from state.dialogs, answered through
// /api/dialog) and the page's own questions, drawn over everything.

import { ItemSurface } from './items.js';

export class DialogLayer {
  constructor(layer, onItem) {
    this.layer = layer;
    this.onItem = onItem;
    this.hostDialog = null;   // {id, element, surface}
    this.question = null;     // the page's own confirmation, shown above
    this.busy = false;        // a run is open: the palettes wait too
    this.layer.addEventListener('keydown', (event) => this.key(event));
  }

  get open() { return this.hostDialog !== null || this.question !== null; }

  // Shows the topmost of the host's dialogs, or none.
  update(dialogs) {
    const top = Array.isArray(dialogs) && dialogs.length > 0 ? dialogs[dialogs.length - 1] : null;
    if (!top) {
      if (this.hostDialog) {
        this.hostDialog.element.remove();
        this.hostDialog = null;
      }
      this.sync();
      return;
    }
    if (!this.hostDialog || this.hostDialog.id !== top.id || this.hostDialog.title !== top.title) {
      if (this.hostDialog) this.hostDialog.element.remove();
      const surface = new ItemSurface('dialog-item', (item, action, extra) => {
        if (action === 'click') this.onItem(item.id);
        else if (action === 'text' && extra) this.onItem(item.id, { text: extra.text });
      });
      const element = frame(top.title, 'dialog', surface.element);
      element.dataset.dialogId = String(top.id);
      this.hostDialog = { id: top.id, title: top.title, element, surface };
      this.layer.prepend(element);
      surface.update(top.items, top.size);
      this.sync();
      focusFirst(element);
      return;
    }
    this.hostDialog.surface.update(top.items, top.size);
    this.sync();
  }

  // Asks the user; resolves true for the first answer.
  confirm(text, yes, no) {
    if (this.question) this.question.resolve(false);
    return new Promise((resolve) => {
      const body = document.createElement('div');
      body.className = 'confirm-body';
      body.textContent = text;
      const buttons = document.createElement('div');
      buttons.className = 'confirm-buttons';
      const cancel = makeButton(no, 'confirm-cancel');
      const ok = makeButton(yes, 'confirm-ok');
      ok.classList.add('primary');
      buttons.append(cancel, ok);
      const content = document.createElement('div');
      content.append(body, buttons);
      const element = frame('contorneum studio', 'confirm', content);
      const finish = (answer) => {
        element.remove();
        this.question = null;
        this.sync();
        resolve(answer);
      };
      ok.addEventListener('click', () => finish(true));
      cancel.addEventListener('click', () => finish(false));
      this.question = { element, resolve: finish, ok, cancel };
      if (this.hostDialog) this.hostDialog.element.hidden = true;
      this.layer.appendChild(element);
      this.sync();
      ok.focus();
    });
  }

  // Everything behind a modal dialog is out of reach of the keyboard too.
  sync() {
    if (this.hostDialog) this.hostDialog.element.hidden = this.question !== null;
    this.layer.hidden = !this.open;
    for (const element of document.body.children) {
      if (element !== this.layer && element.id !== 'palettes') element.inert = this.open;
    }
    const palettes = document.getElementById('palettes');
    if (palettes) palettes.inert = this.open || this.busy;
  }

  key(event) {
    if (this.question) {
      if (event.key === 'Escape') { event.preventDefault(); this.question.resolve(false); }
      return;
    }
    if (!this.hostDialog) return;
    if (event.key === 'Enter' && !(event.target instanceof HTMLButtonElement)
        && !(event.target instanceof HTMLInputElement && event.target.type === 'text')) {
      const item = defaultItem(this.hostDialog.surface);
      if (item) {
        event.preventDefault();
        this.onItem(item.id);
      }
    }
  }
}

function defaultItem(surface) {
  for (const node of surface.nodes.values()) {
    if (node.item && node.item.default === true && node.item.enabled !== false && node.item.visible !== false) return node.item;
  }
  return null;
}

function frame(title, test, content) {
  const element = document.createElement('div');
  element.className = 'dialog';
  element.setAttribute('role', 'dialog');
  element.setAttribute('aria-modal', 'true');
  element.dataset.test = test;
  const heading = document.createElement('h2');
  heading.className = 'dialog-title';
  heading.textContent = title || '';
  heading.dataset.test = `${test}-title`;
  heading.id = `${test}-title-${Math.random().toString(36).slice(2)}`;
  element.setAttribute('aria-labelledby', heading.id);
  element.append(heading, content);
  return element;
}

function makeButton(text, test) {
  const button = document.createElement('button');
  button.type = 'button';
  button.textContent = text;
  button.title = text;
  button.dataset.test = test;
  return button;
}

function focusFirst(element) {
  const target = element.querySelector('.tk-default:not(:disabled)')
    || element.querySelector('button:not(:disabled), input:not(:disabled)');
  if (target) target.focus();
}
