#!/usr/bin/env node
// A stand-in for the studio's server, for working on the page without the
// C++ host: serves host/studio/web and canned answers of the HTTP API on
// 127.0.0.1. Usage: node tests/studio/mock/server.js [port] (0 = any).
// Extra endpoints for poking it: POST /mock/progress {"open"}, POST
// /mock/dialog (the error dialog), GET /mock/log (the requests it got).
'use strict';

const http = require('http');
const fs = require('fs');
const path = require('path');

const root = path.resolve(__dirname, '../../..');
const web = path.join(root, 'host/studio/web');
const resources = path.join(root, 'plugin/resources');
const port = Number(process.argv[2] || 0);

const CSP = "default-src 'self'; img-src 'self' data: blob:; style-src 'self'; script-src 'self'; "
  + "object-src 'none'; base-uri 'none'; frame-ancestors 'none'";
const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.svg': 'image/svg+xml', '.json': 'application/json' };

const descriptions = JSON.parse(fs.readFileSync(path.join(resources, 'dialogs.1033.json'), 'utf8'));
const strings = JSON.parse(fs.readFileSync(path.join(resources, 'strings.1033.json'), 'utf8'));
const toolNames = strings['16100'];
const undoNames = strings['16150'];

const CURSORS = [16002, 16003, 16001, 16001, 16001, 16001, 16001].map((id) => `/icons/cursor-${id}.svg`);
const PAGES = [[1, 12], [13, 19], [20, 20], [21, 30], [31, 40], [41, 47], [48, 54]];

const model = {
  version: 1,
  document: { name: 'shapes.png', width: 400, height: 300, dirty: false, path: true },
  layers: [{ index: 0, name: 'Vectorized', visible: true, locked: false },
    { index: 1, name: 'Layer 1', visible: true, locked: true }],
  currentTool: 0,
  undo: null,
  redo: null,
  progress: { open: false, text: '', current: 0, maximum: 0 },
  dialogs: [],
  beeps: 0,
  selection: { paths: [] },
  overlay: { shapes: [] },
  press: null,
  palette: buildPalette(),
  log: [],
  waiters: [],
};

function picture(id) {
  const file = path.join(resources, 'pictures', `${id}.svg`);
  return fs.existsSync(file) ? `/icons/picture-${id}.svg` : null;
}

function toItem(item) {
  return {
    id: item.id, kind: item.kind, bounds: item.bounds, text: item.text || '', visible: true, enabled: true,
    value: 0, checked: false, tip: '', menu: item.menu || [], picture: item.picture ? picture(item.picture) : null,
    default: item.default === true,
  };
}

function buildPalette() {
  const d = descriptions['16010'];
  const items = d.items.map(toItem);
  const tips = strings['16000'];
  for (const item of items) if (tips[item.id - 1]) item.tip = tips[item.id - 1];
  const list = items.find((item) => item.kind === 'list-box');
  list.rows = [['#000000', 'Black'], ['#ffffff', 'White'], ['#d83b2f', 'Red'], ['#2f6fd8', 'Blue']]
    .map(([fill, text], index) => ({ id: index + 1, selected: index === 0, fill, text }));
  return { name: d.name, title: d.title, visible: true, size: [d.width, d.height], items };
}

function showPage() {
  const [first, last] = PAGES[model.currentTool] || [55, 55];
  for (const item of model.palette.items) item.visible = item.id >= first && item.id <= last;
}
showPage();

function dialogFrom(id, texts = {}) {
  const d = descriptions[String(id)];
  return { id: Number(id), title: d.title, size: [d.width, d.height],
    items: d.items.map((item) => ({ ...toItem(item), text: texts[item.id] ?? item.text ?? '' })) };
}

function state() {
  return {
    version: model.version, document: model.document, layers: model.layers,
    tools: toolNames.filter((_, i) => i % 2 === 0).map((title, index) => ({
      index, title, tooltip: toolNames[index * 2 + 1], icon: `/icons/tool-${index}.svg`,
      cursor: CURSORS[index], altCursor: CURSORS[index === 0 ? 1 : index === 1 ? 0 : index],
    })),
    currentTool: model.currentTool, undo: model.undo, redo: model.redo, progress: model.progress,
    dialogs: model.dialogs.map(({ id, title, items, size }) => ({ id, title, items, size })), beeps: model.beeps,
  };
}

function changed() {
  model.version += 1;
  for (const waiter of model.waiters.splice(0)) waiter();
}

function documentSvg() {
  const { width, height } = model.document;
  const hidden = !model.layers[0].visible;
  return `<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="${width}pt" height="${height}pt" viewBox="0 0 ${width} ${height}">
<g data-art="1"${hidden ? ' display="none"' : ''}>
<path data-art="2" d="M40 40 H180 V160 H40 Z" fill="#d83b2f"/>
<path data-art="3" d="M220 60 C300 20 360 120 300 180 C260 220 200 160 220 60 Z" fill="#2f6fd8"/>
<circle data-art="4" cx="120" cy="230" r="45" fill="#222"/>
<path data-art="5" d="M200 260 L260 200 L320 260 L380 200" fill="none" stroke="#3cb44b" stroke-width="6"/>
</g></svg>`;
}

const SAMPLE_PATH = {
  art: 2, closed: true,
  anchors: [
    { p: [40, 260], in: [40, 260], out: [40, 260], corner: true, state: 1 },
    { p: [180, 260], in: [180, 260], out: [180, 260], corner: true, state: 0 },
    { p: [180, 140], in: [180, 140], out: [180, 140], corner: true, state: 0 },
    { p: [40, 140], in: [40, 140], out: [40, 140], corner: true, state: 1 },
  ],
};
const SAMPLE_CURVE = {
  art: 3, closed: true,
  anchors: [
    { p: [220, 240], in: [200, 140], out: [300, 280], corner: false, state: 1 },
    { p: [300, 120], in: [360, 180], out: [260, 80], corner: false, state: 0 },
  ],
};

// MOCK_PATHS=N adds N selected rings of 24 anchors, to feel a large drawing.
function manyPaths() {
  const count = Number(process.env.MOCK_PATHS || 0);
  const paths = [];
  for (let i = 0; i < count; i += 1) {
    const cx = 10 + (i * 7.3) % 380;
    const cy = 10 + (i * 3.1) % 280;
    const anchors = [];
    for (let k = 0; k < 24; k += 1) {
      const a = (k / 24) * 2 * Math.PI;
      const p = [cx + 6 * Math.cos(a), cy + 6 * Math.sin(a)];
      anchors.push({ p, in: p, out: p, corner: true, state: k % 5 === 0 ? 1 : 0 });
    }
    paths.push({ art: 100 + i, closed: true, anchors });
  }
  return paths;
}

function send(res, status, body, type = 'application/json') {
  const headers = { 'Content-Type': type, 'Content-Security-Policy': CSP, 'X-Content-Type-Options': 'nosniff',
    'Cache-Control': 'no-store' };
  res.writeHead(status, headers);
  res.end(typeof body === 'string' || Buffer.isBuffer(body) ? body : JSON.stringify(body));
}

function ok(res) { send(res, 200, { ok: true, version: model.version }); }

function readBody(req) {
  return new Promise((resolve) => {
    const chunks = [];
    req.on('data', (chunk) => chunks.push(chunk));
    req.on('end', () => resolve(Buffer.concat(chunks)));
  });
}

function stepText(text, steps) {
  const n = Number.parseFloat(text);
  return Number.isFinite(n) ? String(Math.round((n + steps) * 100) / 100) : String(Math.max(0, steps));
}

async function act(url, body, req, res) {
  const blocked = model.dialogs.length > 0 || model.progress.open;
  if (blocked && !['/api/dialog', '/api/cancel', '/api/quit'].includes(url.pathname)) {
    send(res, 409, { ok: false, error: 'a dialog or a run is open' });
    return;
  }
  switch (url.pathname) {
    case '/api/tool':
      model.currentTool = body.tool;
      showPage();
      break;
    case '/api/mouse':
      if (body.type === 'down') model.press = [body.h, body.v];
      if (body.type === 'drag' && model.press) {
        model.overlay = { shapes: [{ kind: 'rect', points: [model.press, [body.h, body.v]], dash: true, colour: '#000000' }] };
      }
      if (body.type === 'up') {
        model.press = null;
        model.overlay = { shapes: [] };
        model.selection = { paths: [SAMPLE_PATH, SAMPLE_CURVE, ...manyPaths()] };
        model.undo = undoNames[(model.currentTool || 0) * 2];
        model.redo = null;
        model.document.dirty = true;
      }
      if (body.type === 'move') { ok(res); return; }
      break;
    case '/api/undo':
      model.redo = model.undo ? model.undo.replace('Undo', 'Redo') : null;
      model.undo = null;
      model.selection = { paths: [] };
      break;
    case '/api/redo':
      model.undo = model.redo ? model.redo.replace('Redo', 'Undo') : null;
      model.redo = null;
      break;
    case '/api/layer': {
      const layer = model.layers.find((l) => l.index === body.index);
      if (!layer) { send(res, 400, { ok: false, error: 'no such layer' }); return; }
      if (typeof body.visible === 'boolean') layer.visible = body.visible;
      if (typeof body.locked === 'boolean') layer.locked = body.locked;
      break;
    }
    case '/api/palette': {
      const item = model.palette.items.find((i) => i.id === body.item);
      if (!item) { send(res, 400, { ok: false, error: 'no such item' }); return; }
      if (body.action === 'click' && item.kind === 'picture-radio') {
        for (const other of model.palette.items) if (other.kind === 'picture-radio') other.checked = other === item;
      } else if (body.action === 'click' && item.kind === 'check-box') item.checked = !item.checked;
      else if (body.action === 'step') item.text = stepText(item.text, (body.steps || 1) * (body.large ? 10 : 1));
      else if (body.action === 'text') item.text = String(body.text);
      else if (body.action === 'menu') item.text = item.menu[body.entry] ?? item.text;
      else if (body.action === 'select' && item.rows) item.rows.forEach((row, i) => { row.selected = body.rows.includes(i); });
      break;
    }
    case '/api/about':
      model.dialogs.push(dialogFrom(16050));
      break;
    case '/api/dialog':
      if (model.dialogs.length === 0) { send(res, 409, { ok: false, error: 'no dialog' }); return; }
      model.dialogs.pop();
      break;
    case '/api/cancel':
      model.progress = { open: false, text: '', current: 0, maximum: 0 };
      break;
    case '/api/open':
      model.document = { name: url.searchParams.get('name') || 'untitled', width: 400, height: 300, dirty: false, path: false };
      model.selection = { paths: [] };
      model.undo = null;
      model.redo = null;
      break;
    case '/api/save-back':
      model.document.dirty = false;
      break;
    case '/api/quit':
      ok(res);
      setTimeout(() => process.exit(0), 50);
      return;
    case '/mock/progress':
      model.progress = body.open
        ? { open: true, text: strings['16200'][0], current: 40, maximum: 100 }
        : { open: false, text: '', current: 0, maximum: 0 };
      break;
    case '/mock/dialog':
      model.dialogs.push(dialogFrom(16051, { 2: 'The image could not be read.', 3: 'Code: 1' }));
      break;
    default:
      send(res, 404, { ok: false, error: 'unknown' });
      return;
  }
  changed();
  ok(res);
}

const server = http.createServer(async (req, res) => {
  const url = new URL(req.url, 'http://127.0.0.1');
  model.log.push(`${req.method} ${url.pathname}${url.search}`);
  if (model.log.length > 2000) model.log.splice(0, 1000);
  if (req.method === 'POST') {
    const raw = await readBody(req);
    let body = {};
    if (url.pathname !== '/api/open') {
      try { body = raw.length ? JSON.parse(raw.toString('utf8')) : {}; } catch { send(res, 400, { ok: false, error: 'bad JSON' }); return; }
    }
    if (url.pathname === '/api/mouse') model.log.push(`  ${JSON.stringify(body)}`);
    await act(url, body, req, res);
    return;
  }
  switch (url.pathname) {
    case '/api/state': {
      const since = url.searchParams.has('since') ? Number(url.searchParams.get('since')) : -1;
      if (since >= model.version) {
        await new Promise((resolve) => {
          const timer = setTimeout(resolve, 10000);
          model.waiters.push(() => { clearTimeout(timer); resolve(); });
        });
      }
      send(res, 200, state());
      return;
    }
    case '/api/document.svg': send(res, 200, documentSvg(), 'image/svg+xml'); return;
    case '/api/selection': send(res, 200, model.selection); return;
    case '/api/overlay': send(res, 200, model.overlay); return;
    case '/api/palettes': send(res, 200, [model.palette]); return;
    case '/api/save': {
      res.setHeader('Content-Disposition', `attachment; filename="shapes.${url.searchParams.get('format') || 'svg'}"`);
      send(res, 200, documentSvg(), 'application/octet-stream');
      return;
    }
    case '/mock/log': send(res, 200, model.log); return;
    default: break;
  }
  let file = null;
  const tool = /^\/icons\/tool-(\d+)\.svg$/.exec(url.pathname);
  const pic = /^\/icons\/picture-(-?\d+)\.svg$/.exec(url.pathname);
  const cursor = /^\/icons\/cursor-(\d+)\.svg$/.exec(url.pathname);
  if (tool) file = path.join(resources, 'icons', `${16051 + Number(tool[1])}.svg`);
  else if (cursor) file = path.join(resources, 'cursors', `${cursor[1]}.svg`);
  else if (pic) file = path.join(resources, 'pictures', `${pic[1]}.svg`);
  else if (/^\/[a-z]+\.(js|css)$/.test(url.pathname)) file = path.join(web, url.pathname.slice(1));
  else if (url.pathname === '/') file = path.join(web, 'index.html');
  if (file && fs.existsSync(file)) {
    send(res, 200, fs.readFileSync(file), TYPES[path.extname(file)] || 'application/octet-stream');
    return;
  }
  send(res, 404, 'not found', 'text/plain');
});

server.listen(port, '127.0.0.1', () => {
  process.stdout.write(`http://127.0.0.1:${server.address().port}/\n`);
});
