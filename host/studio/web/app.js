// The studio page: wires the host's state to the view, the panels and the
// dialogs, and the user's actions back to the host.

import * as api from './api.js';
import { View } from './view.js';
import { Overlay } from './overlay.js';
import { ToolPalette } from './tools.js';
import { LayersPanel } from './layers.js';
import { DialogLayer } from './dialogs.js';
import { PaletteLayer } from './palettes.js';
import { SwatchesPanel } from './swatches.js';
import { PluginMenus } from './preview.js';

const $ = (id) => document.getElementById(id);

const REPLACE_QUESTION = 'The document has unsaved changes. Open the new file and lose them?';
const QUIT_QUESTION = 'The document has unsaved changes. Quit and lose them?';

let state = null;
let busy = false;       // a dialog or a run is open: the host refuses other actions
let lastBeeps = null;
let lastVersions = null;

const overlay = new Overlay($('selection-overlay'), $('overlay'));
const view = new View({
  viewport: $('viewport'),
  artboard: $('artboard'),
  image: $('document-image'),
  onMouse: (message) => {
    if (message.type === 'up') movesAfter = Infinity;
    mouse.send(message);
    if (message.type === 'up') flushDeferred();
  },
  onChange: (current) => {
    overlay.draw(current);
    $('zoom-label').textContent = `${formatZoom(current.zoom)} %`;
  },
  onPosition: (message) => {
    $('cursor-position').textContent = message ? `${message.h.toFixed(1)}, ${message.v.toFixed(1)} pt` : '';
  },
});
// Cursor tracking waits after a release until the state that follows it has
// arrived: a release may start a run, which refuses every move.
let stateVersion = -1;
let movesAfter = -1;
const mouse = new api.MouseQueue((message, answer) => {
  if (message.type === 'up') movesAfter = answer && typeof answer.version === 'number' ? answer.version : stateVersion + 1;
  // The answer carries what the annotators drew: the marquee follows the
  // pointer without waiting for the state that announces it.
  if (answer && answer.overlay && Array.isArray(answer.overlay.shapes)) {
    overlay.setShapes(answer.overlay);
    overlay.draw(view);
  }
});
mouse.allowMove = () => !busy && stateVersion >= movesAfter;
const tools = new ToolPalette($('tools'), (index) => act('/api/tool', { tool: index }));
const layers = new LayersPanel($('layers'), (change) => act('/api/layer', change));
const dialogs = new DialogLayer($('modal-layer'), (item, extra) => api.post('/api/dialog', { item, ...extra }));
const palettes = new PaletteLayer($('palettes'), (event) => act('/api/palette', event), act);
const swatches = new SwatchesPanel($('swatches'));
// Addresses the host opened (help pages) open in new tabs; those opened
// before the page loaded are not opened again.
let openedUrls = null;
const menus = new PluginMenus($('plugin-menus'), (item) => act('/api/menu', {item}), $('window-menu'));

// Acting requests are only sent while the host takes them.
function act(url, body) {
  if (busy || api.isStopped()) return Promise.resolve({ ok: false });
  return api.post(url, body);
}

function formatZoom(zoom) {
  const percent = zoom * 100;
  return percent >= 10 ? String(Math.round(percent)) : percent.toFixed(1);
}

// ---- state ----

function applyState(next) {
  const previous = state;
  state = next;
  stateVersion = next.version;
  const doc = next.document || {};
  busy = (Array.isArray(next.dialogs) && next.dialogs.length > 0) || Boolean(next.progress && next.progress.open);

  const title = $('doc-title');
  title.replaceChildren(document.createTextNode(doc.name || ''));
  if (doc.dirty) {
    const mark = document.createElement('span');
    mark.className = 'dirty';
    mark.textContent = '●';
    mark.title = 'Unsaved changes';
    title.appendChild(mark);
  }
  title.title = doc.name || '';
  document.title = doc.name ? `${doc.name}${doc.dirty ? ' •' : ''} — contorneum studio` : 'contorneum studio';

  view.setDocumentSize(Number(doc.width) || 0, Number(doc.height) || 0);
  // Another document opened: it is shown whole.
  if (previous && previous.document && previous.document.name !== doc.name) view.fit();
  view.enabled = !busy;

  tools.update(next.tools, next.currentTool, !busy);
  const tool = (next.tools || []).find((t) => t.index === next.currentTool);
  view.setCursors(tool ? tool.cursor : '', tool ? tool.altCursor : '', Boolean(tool));

  layers.update(next.layers, !busy);
  updateCommands(next, doc);
  menus.update(next.menus, !busy);
  updateProgress(next.progress);
  dialogs.busy = busy;
  dialogs.update(next.dialogs);

  const urls = Array.isArray(next.openedUrls) ? next.openedUrls : [];
  if (openedUrls !== null) {
    for (const url of urls.slice(openedUrls)) {
      if (/^https?:\/\//.test(url)) window.open(url, '_blank', 'noopener');
    }
  }
  openedUrls = urls.length;

  if (lastBeeps !== null && next.beeps > lastBeeps) beep();
  lastBeeps = next.beeps;

  refetch(next, previous);
}

function updateCommands(next, doc) {
  const undo = $('undo');
  undo.textContent = next.undo || 'Undo';
  undo.title = `${next.undo || 'Undo'} (Ctrl+Z)`;
  undo.disabled = busy || !next.undo;
  const redo = $('redo');
  redo.textContent = next.redo || 'Redo';
  redo.title = `${next.redo || 'Redo'} (Ctrl+Shift+Z)`;
  redo.disabled = busy || !next.redo;
  $('save-back').hidden = !doc.path;
  $('save-back').disabled = busy;
  $('open').disabled = busy;
  $('about').disabled = busy;
}

function updateProgress(progress) {
  const open = Boolean(progress && progress.open);
  $('progress').hidden = !open;
  if (!open) return;
  $('progress-text').textContent = progress.text || '';
  const bar = $('progress-bar');
  const maximum = Number(progress.maximum) || 0;
  if (maximum > 0) {
    bar.max = maximum;
    bar.value = Math.min(maximum, Math.max(0, Number(progress.current) || 0));
  } else {
    bar.removeAttribute('value');
  }
}

function beep() {
  const target = $('viewport');
  target.classList.remove('beep');
  void target.offsetWidth;  // restarts the animation
  target.classList.add('beep');
}

// What the page draws besides the state. The host may say which parts moved
// (state.versions); without that every part is asked for again. One round at
// a time; a change during a round asks for one more round.
const parts = {
  document: {
    running: false, again: false,
    load: async () => { await view.reloadDocument(); swatches.update(await api.getJson('/api/swatches')); },
  },
  selection: {
    running: false, again: false,
    load: async () => { overlay.setSelection(await api.getJson('/api/selection')); overlay.draw(view); },
  },
  overlay: {
    running: false, again: false,
    load: async () => { overlay.setShapes(await api.getJson('/api/overlay')); overlay.draw(view); },
  },
  palettes: { running: false, again: false, load: async () => palettes.update(await api.getJson('/api/palettes')) },
};

// While the pointer is pressed only the overlay follows at once (the marquee
// a drag draws); the rest waits for the release, so a long drag never
// re-decodes a large document on every step.
const deferred = new Set();

// While a run holds the host's thread (its progress shows and no dialog
// waits), the host answers no view of the document: a part that changed, or
// whose last load failed, is asked for once the run ends.
function refetch(next, previous) {
  const versions = next.versions && typeof next.versions === 'object' ? next.versions : null;
  const running = Boolean(next.progress && next.progress.open) && !(Array.isArray(next.dialogs) && next.dialogs.length);
  for (const [name, part] of Object.entries(parts)) {
    const changed = part.stale || !previous || !versions || !lastVersions || versions[name] !== lastVersions[name];
    if (!changed) continue;
    if (running) {
      part.stale = true;
      continue;
    }
    if (view.pressed && name !== 'overlay') deferred.add(part);
    else load(part);
  }
  lastVersions = versions;
}

function flushDeferred() {
  for (const part of deferred) load(part);
  deferred.clear();
}

// The parts are read one at a time: a read can wait behind a run on the
// host's thread, and the browser opens only a few connections to one server,
// which the state poll and the mouse must always find free.
let reads = Promise.resolve();
function oneAtATime(task) {
  // Once the host has quit, a read still waiting its turn is not sent.
  const next = () => (api.isStopped() ? undefined : task());
  const run = reads.then(next, next);
  reads = run.catch(() => {});
  return run;
}

async function load(part) {
  if (api.isStopped()) return;
  if (part.running) {
    part.again = true;
    return;
  }
  part.running = true;
  do {
    part.again = false;
    try {
      await oneAtATime(part.load);
      part.stale = false;
    } catch {
      part.stale = true;  // the next state change asks again
    }
  } while (part.again && !api.isStopped());
  part.running = false;
}

// ---- commands ----

async function openFile(file) {
  if (!file || busy) return;
  if (state && state.document && state.document.dirty) {
    if (!(await dialogs.confirm(REPLACE_QUESTION, 'Open', 'Cancel'))) return;
  }
  const bytes = await file.arrayBuffer();
  await api.postBytes(`/api/open?name=${encodeURIComponent(file.name)}`, bytes);
}

function download(format) {
  if (api.isStopped()) return;
  const link = document.createElement('a');
  link.href = `/api/save?format=${encodeURIComponent(format)}`;
  link.download = '';
  document.body.appendChild(link);
  link.click();
  link.remove();
}

async function quit() {
  if (state && state.document && state.document.dirty) {
    if (!(await dialogs.confirm(QUIT_QUESTION, 'Quit', 'Cancel'))) return;
  }
  await api.quit();
  $('stopped').hidden = false;
}

function undo() { if (state && state.undo) act('/api/undo'); }
function redo() { if (state && state.redo) act('/api/redo'); }

// ---- wiring ----

const input = $('open-input');
$('open').addEventListener('click', () => input.click());
input.addEventListener('change', () => {
  const file = input.files && input.files[0];
  input.value = '';
  openFile(file);
});

$('save').addEventListener('click', () => download('svg'));
const saveAsMenu = $('save-as-menu');
const saveAsButton = $('save-as');
function showSaveAs(show) {
  saveAsMenu.hidden = !show;
  saveAsButton.setAttribute('aria-expanded', show ? 'true' : 'false');
  if (show) saveAsMenu.querySelector('button').focus();
}
saveAsButton.addEventListener('click', (event) => {
  event.stopPropagation();
  showSaveAs(saveAsMenu.hidden);
});
for (const button of saveAsMenu.querySelectorAll('button')) {
  button.addEventListener('click', () => {
    showSaveAs(false);
    download(button.dataset.format);
  });
}
document.addEventListener('pointerdown', (event) => {
  if (!saveAsMenu.hidden && !saveAsMenu.contains(event.target) && event.target !== saveAsButton) showSaveAs(false);
});
saveAsMenu.addEventListener('keydown', (event) => {
  if (event.key === 'Escape') {
    event.stopPropagation();
    showSaveAs(false);
    saveAsButton.focus();
  }
});

$('save-back').addEventListener('click', () => act('/api/save-back'));
$('undo').addEventListener('click', undo);
$('redo').addEventListener('click', redo);
$('about').addEventListener('click', () => act('/api/about'));
$('quit').addEventListener('click', quit);
$('progress-cancel').addEventListener('click', () => api.post('/api/cancel'));
$('zoom-in').addEventListener('click', () => view.zoomIn());
$('zoom-out').addEventListener('click', () => view.zoomOut());
$('zoom-fit').addEventListener('click', () => view.fit());
$('zoom-1').addEventListener('click', () => view.actualSize());

// Dropping a file anywhere on the page opens it.
let dragDepth = 0;
const hint = $('drop-hint');
const hasFiles = (event) => event.dataTransfer && Array.from(event.dataTransfer.types || []).includes('Files');
window.addEventListener('dragenter', (event) => {
  if (!hasFiles(event)) return;
  event.preventDefault();
  dragDepth += 1;
  hint.hidden = busy;
});
window.addEventListener('dragover', (event) => {
  if (!hasFiles(event)) return;
  event.preventDefault();
  event.dataTransfer.dropEffect = busy ? 'none' : 'copy';
});
window.addEventListener('dragleave', () => {
  dragDepth = Math.max(0, dragDepth - 1);
  if (dragDepth === 0) hint.hidden = true;
});
window.addEventListener('drop', (event) => {
  if (!hasFiles(event)) return;
  event.preventDefault();
  dragDepth = 0;
  hint.hidden = true;
  const file = event.dataTransfer.files && event.dataTransfer.files[0];
  openFile(file);
});

function typing(target) {
  return target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement
    || target instanceof HTMLSelectElement || (target instanceof HTMLElement && target.isContentEditable);
}

window.addEventListener('keydown', (event) => {
  if (dialogs.open || api.isStopped()) return;
  const ctrl = event.ctrlKey || event.metaKey;
  const key = event.key;
  if (ctrl && !event.altKey) {
    const lower = key.toLowerCase();
    if (lower === 'z' && !event.shiftKey) { event.preventDefault(); undo(); return; }
    if ((lower === 'z' && event.shiftKey) || lower === 'y') { event.preventDefault(); redo(); return; }
    if (lower === 'o') { event.preventDefault(); if (!busy) input.click(); return; }
    if (lower === 's') { event.preventDefault(); download('svg'); return; }
  }
  if (typing(event.target)) return;
  // Space is the hand over the view, even with a button focused; elsewhere a
  // focused button keeps it.
  if (key === ' ') {
    if (event.target instanceof HTMLButtonElement && !view.hovered) return;
    event.preventDefault();
    view.setSpace(true);
    return;
  }
  if (ctrl || event.altKey) return;
  if (key === '+' || key === '=') { event.preventDefault(); view.zoomIn(); return; }
  if (key === '-' || key === '_') { event.preventDefault(); view.zoomOut(); return; }
  if (key === '0') { event.preventDefault(); view.fit(); return; }
  if (key === '1') { event.preventDefault(); view.actualSize(); return; }
  if (view.arrow(key, event.shiftKey)) event.preventDefault();
});
window.addEventListener('keyup', (event) => {
  if (event.key !== ' ' || !view.spaceHeld) return;
  event.preventDefault();
  view.setSpace(false);
});

// Fits once the layout has its size, then follows the host.
requestAnimationFrame(() => view.fit());
api.pollState(applyState);
