// Starts `contorneum studio` on a file, talks to its HTTP API, and stops it.
import { spawn, execFile } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { once } from 'node:events';
import { onCleanup } from './cleanup.mjs';

export function contorneumExecutable() {
  const executable = process.env.CONTORNEUM_EXECUTABLE;
  if (!executable) throw new Error('CONTORNEUM_EXECUTABLE must name the built contorneum executable');
  if (!fs.existsSync(executable)) throw new Error(`no contorneum executable at ${executable}`);
  return executable;
}

// The build draws the bundled example beside bin/: <build>/examples/shapes.png.
export function exampleImage() {
  const image = path.resolve(path.dirname(contorneumExecutable()), '..', 'examples', 'shapes.png');
  if (!fs.existsSync(image)) throw new Error(`the build has not drawn the example image at ${image}`);
  return image;
}

export function temporaryFolder(t) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'contorneum-studio-test-'));
  onCleanup(t, () => fs.rmSync(folder, { recursive: true, force: true }));
  return folder;
}

// Runs the command line; resolves with its standard output as bytes.
export function runCli(args, { env } = {}) {
  return new Promise((resolve, reject) => {
    execFile(contorneumExecutable(), args, { encoding: 'buffer', env: { ...process.env, ...env }, maxBuffer: 1 << 28 },
      (error, stdout, stderr) => {
        if (error) reject(new Error(`contorneum ${args.join(' ')} failed: ${stderr.toString()}`));
        else resolve(stdout);
      });
  });
}

// A plain HTTP request: { status, headers, body (Buffer) }. No header is
// added that the caller did not give, so the security tests see exactly what
// they send.
export function request(url, { method = 'GET', headers = {}, body } = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request(url, { method, headers, setHost: !('Host' in headers) }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
      res.on('error', reject);
    });
    req.on('error', reject);
    req.setTimeout(30_000, () => req.destroy(new Error(`${method} ${url}: no answer in 30 s`)));
    if (body !== undefined) req.write(body);
    req.end();
  });
}

const running = new Set();
process.on('exit', () => {
  for (const child of running) child.kill('SIGKILL');
});

export class Studio {
  // Starts the server on `file` (null: an empty document); t.after stops it
  // whatever the test did. `config` names the configuration folder (the
  // preferences) to keep between two studios; a new one by default.
  static async start(t, file, { config = temporaryFolder(t) } = {}) {
    const args = ['studio', ...(file ? [file] : []), '--no-browser', '--port', '0'];
    const child = spawn(contorneumExecutable(), args, {
      env: { ...process.env, CONTORNEUM_CONFIG_DIR: config },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    running.add(child);
    const studio = new Studio(child);
    onCleanup(t, () => studio.stop());
    await studio.#readAddress();
    return studio;
  }

  constructor(child) {
    this.child = child;
    this.stderr = '';
    this.exited = once(child, 'exit');
    child.stderr.on('data', (c) => { this.stderr += c; });
  }

  async #readAddress() {
    let stdout = '';
    const line = await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no address printed within 30 s; stderr: ${this.stderr}`)), 30_000);
      this.child.stdout.on('data', (c) => {
        stdout += c;
        const end = stdout.indexOf('\n');
        if (end >= 0) {
          clearTimeout(timer);
          resolve(stdout.slice(0, end).trim());
        }
      });
      this.child.on('exit', (code) => {
        clearTimeout(timer);
        reject(new Error(`contorneum studio exited (${code}) before printing its address; stderr: ${this.stderr}`));
      });
    });
    const match = /^http:\/\/([^/]+)\/\?token=([0-9a-f]{32})$/.exec(line);
    if (!match) throw new Error(`unexpected first line: ${JSON.stringify(line)}`);
    this.url = line;
    this.host = match[1];
    this.origin = `http://${this.host}`;
    this.token = match[2];
    // Keep draining stdout so that the server never blocks on a full pipe.
    this.child.stdout.resume();
  }

  headers(extra = {}) {
    return { 'X-Contorneum-Token': this.token, ...extra };
  }

  // While a run holds the host, its views answer busy at once: the tests
  // read them as they are once the run has ended, as the page does.
  async get(apiPath) {
    const deadline = Date.now() + 120_000;
    for (;;) {
      const response = await request(this.origin + apiPath, { headers: this.headers() });
      if (response.status !== 200) {
        throw new Error(`GET ${apiPath}: ${response.status} ${response.body.toString().slice(0, 300)}`);
      }
      if (!response.headers['x-contorneum-busy']) return response;
      if (Date.now() > deadline) throw new Error(`GET ${apiPath}: the host stayed busy for 120 s`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }

  async json(apiPath) {
    return JSON.parse((await this.get(apiPath)).body.toString());
  }

  async text(apiPath) {
    return (await this.get(apiPath)).body.toString();
  }

  async post(apiPath, body = {}) {
    const payload = Buffer.from(JSON.stringify(body));
    const response = await request(this.origin + apiPath, {
      method: 'POST',
      headers: this.headers({ Origin: this.origin, 'Content-Type': 'application/json', 'Content-Length': payload.length }),
      body: payload,
    });
    return { status: response.status, body: response.body.toString() };
  }

  state() {
    return this.json('/api/state');
  }

  // Polls the state until predicate holds; bounded, so a fault fails the
  // test instead of hanging it.
  async waitForState(predicate, what, timeout = 30_000) {
    const deadline = Date.now() + timeout;
    let state;
    for (;;) {
      state = await this.state();
      if (predicate(state)) return state;
      if (Date.now() > deadline) {
        throw new Error(`waited ${timeout / 1000} s for ${what}; last state: ${JSON.stringify(summary(state))}`);
      }
      await new Promise((r) => setTimeout(r, 100));
    }
  }

  // Nothing running, no dialog: the host is ready for the next gesture.
  // A long run ends a little after its last progress step; on a loaded
  // machine that can take a while.
  waitForIdle(what = 'the host to be idle') {
    return this.waitForState((s) => !s.progress?.open && (s.dialogs ?? []).length === 0, what, 90_000);
  }

  async stop() {
    if (this.child.exitCode !== null || this.child.signalCode !== null) {
      running.delete(this.child);
      return;
    }
    try {
      if (this.token) await this.post('/api/quit');
    } catch {
      // The kill below ends it.
    }
    let timer;
    const timeout = new Promise((r) => { timer = setTimeout(r, 10_000, 'timeout'); });
    const outcome = await Promise.race([this.exited, timeout]);
    clearTimeout(timer);
    if (outcome === 'timeout') {
      this.child.kill('SIGKILL');
      await this.exited;
    }
    running.delete(this.child);
  }
}

function summary(state) {
  if (!state) return state;
  const { version, undo, redo, progress, dialogs, currentTool, document } = state;
  return { version, undo, redo, progress, dialogs, currentTool, document };
}
