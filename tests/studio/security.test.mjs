// What a page of another site, or a rebound DNS name, can do to a running
// studio: nothing. Plain HTTP from node, so that every header is the test's.
import assert from 'node:assert/strict';
import test from 'node:test';
import { exampleImage, request, Studio } from './lib/studio.mjs';

const WRONG_TOKEN = '0123456789abcdef0123456789abcdef';

// Each case: how a request departs from a good one. The good one carries the
// token, the printed Host and, for a POST, the printed Origin.
const refused = [
  { name: 'a read without the token', method: 'GET', path: '/api/state', token: null },
  { name: 'a read with a wrong token', method: 'GET', path: '/api/state', token: WRONG_TOKEN },
  { name: 'a read with a wrong token cookie', method: 'GET', path: '/api/document.svg', token: null,
    cookie: `contorneum-token=${WRONG_TOKEN}` },
  { name: 'the page itself without the token', method: 'GET', path: '/', token: null },
  { name: 'a read with a foreign Host', method: 'GET', path: '/api/state', host: (port) => `attacker.example:${port}` },
  { name: 'a read with another name for loopback', method: 'GET', path: '/api/state', host: (port) => `localhost:${port}` },
  { name: 'a cross-origin POST', method: 'POST', path: '/api/tool', origin: 'http://attacker.example' },
  { name: 'a POST from another port of this host', method: 'POST', path: '/api/tool',
    origin: (port) => `http://127.0.0.1:${port + 1}` },
  { name: 'a POST without Origin', method: 'POST', path: '/api/tool', origin: null },
  { name: 'a POST without the token', method: 'POST', path: '/api/tool', token: null },
];

function send(studio, { method, path, token = studio.token, cookie, host, origin = studio.origin }) {
  const port = Number(new URL(studio.origin).port);
  const headers = { Host: typeof host === 'function' ? host(port) : studio.host };
  if (token) headers['X-Contorneum-Token'] = token;
  if (cookie) headers.Cookie = cookie;
  let body;
  if (method === 'POST') {
    const resolved = typeof origin === 'function' ? origin(port) : origin;
    if (resolved) headers.Origin = resolved;
    body = Buffer.from(JSON.stringify({ tool: 3 }));
    headers['Content-Type'] = 'application/json';
    headers['Content-Length'] = body.length;
  }
  return request(`${studio.origin}${path}`, { method, headers, body });
}

test('requests without the token, with a foreign Host or from another origin are refused', async (t) => {
  const studio = await Studio.start(t, exampleImage());
  const before = await studio.state();

  for (const c of refused) {
    await t.test(c.name, async () => {
      const response = await send(studio, c);
      assert.equal(response.status, 403);
    });
  }
  // Had any refused POST acted, the Sharpen Corners tool would be current.
  const after = await studio.state();
  assert.equal(after.currentTool, before.currentTool, 'no refused request changed the tool');
  assert.notEqual(before.currentTool, 3);

  await t.test('the same requests, done right, are answered', async () => {
    assert.equal((await send(studio, { method: 'GET', path: '/api/state' })).status, 200);
    assert.equal((await send(studio, { method: 'GET', path: '/api/document.svg', token: null,
      cookie: `contorneum-token=${studio.token}` })).status, 200);
    const post = await send(studio, { method: 'POST', path: '/api/tool' });
    assert.equal(post.status, 200);
    assert.equal(JSON.parse(post.body.toString()).ok, true);
    assert.equal((await studio.state()).currentTool, 3);
  });

  await t.test('the printed address sets an HttpOnly, SameSite=Strict cookie and no-store, CSP headers', async () => {
    const response = await request(studio.url, { headers: { Host: studio.host } });
    assert.ok([302, 303, 307].includes(response.status), `redirects, not ${response.status}`);
    assert.equal(response.headers.location, '/');
    const cookie = [response.headers['set-cookie']].flat().join('\n');
    assert.match(cookie, new RegExp(`contorneum-token=${studio.token}`));
    assert.match(cookie, /HttpOnly/i);
    assert.match(cookie, /SameSite=Strict/i);
    const page = await send(studio, { method: 'GET', path: '/', token: null, cookie: `contorneum-token=${studio.token}` });
    assert.equal(page.status, 200);
    assert.match(page.headers['content-security-policy'] ?? '', /default-src 'self'/);
    assert.match(page.headers['content-security-policy'] ?? '', /frame-ancestors 'none'/);
    assert.equal(page.headers['x-content-type-options'], 'nosniff');
    assert.equal(page.headers['cache-control'], 'no-store');
  });
});
