// Talks to the host: JSON fetches, the long poll of /api/state and the
// serialised queue of mouse messages. The page shows; the host decides.

const JSON_HEADERS = { 'Content-Type': 'application/json' };

let stopped = false;
let pollAbort = null;

// Once the host has quit, nothing more is asked of it, so no failed request
// ever reaches the console.
export function stop() {
  stopped = true;
  if (pollAbort) pollAbort.abort();
}
export function isStopped() { return stopped; }

// Stops the long poll first, so the host's going away fails no request.
export async function quit() {
  stopped = true;
  if (pollAbort) pollAbort.abort();
  try {
    const response = await fetch('/api/quit', {
      method: 'POST', credentials: 'same-origin', headers: JSON_HEADERS, body: '{}',
    });
    return await response.json().catch(() => ({ ok: response.ok }));
  } catch (error) {
    return { ok: false, error: String(error) };
  }
}

export async function getJson(url, signal) {
  const response = await fetch(url, { credentials: 'same-origin', cache: 'no-store', signal });
  if (!response.ok) throw new Error(`${url}: ${response.status}`);
  if (response.headers.get('X-Contorneum-Busy')) throw new Error(`${url}: busy`);
  return response.json();
}


// Posts body as JSON; resolves to the host's answer, {ok:false} on failure.
export async function post(url, body = {}) {
  if (stopped) return { ok: false, error: 'stopped' };
  try {
    const response = await fetch(url, {
      method: 'POST', credentials: 'same-origin', headers: JSON_HEADERS, body: JSON.stringify(body),
    });
    const answer = await response.json().catch(() => ({ ok: response.ok }));
    return answer;
  } catch (error) {
    return { ok: false, error: String(error) };
  }
}

export async function postBytes(url, bytes) {
  if (stopped) return { ok: false, error: 'stopped' };
  try {
    const response = await fetch(url, {
      method: 'POST', credentials: 'same-origin', headers: { 'Content-Type': 'application/octet-stream' }, body: bytes,
    });
    return await response.json().catch(() => ({ ok: response.ok }));
  } catch (error) {
    return { ok: false, error: String(error) };
  }
}

// Calls onState with every new state. The host holds the request for up to
// 10 s while nothing changes; a failure waits a little before asking again.
export function pollState(onState) {
  let version = -1;
  let delay = 250;
  const loop = async () => {
    while (!stopped) {
      try {
        const url = version < 0 ? '/api/state' : `/api/state?since=${version}`;
        pollAbort = new AbortController();
        const state = await getJson(url, pollAbort.signal);
        delay = 250;
        if (stopped) return;
        if (state && typeof state.version === 'number' && state.version !== version) {
          version = state.version;
          onState(state);
        }
      } catch {
        if (stopped) return;
        await new Promise((resolve) => setTimeout(resolve, delay));
        delay = Math.min(delay * 2, 4000);
      }
    }
  };
  loop();
}

// Mouse messages go one at a time and in order. A drag waiting behind the one
// in flight is replaced by a newer drag, so a slow host never falls behind the
// pointer; down and up are never dropped. Moves are only sent when nothing
// else waits.
export class MouseQueue {
  constructor(onAnswer) {
    this.queue = [];
    this.busy = false;
    this.onAnswer = onAnswer;
    this.allowMove = () => true;
  }

  send(message) {
    const last = this.queue[this.queue.length - 1];
    if (message.type === 'drag' || message.type === 'move') {
      if (last && last.type === message.type) {
        this.queue[this.queue.length - 1] = message;
        return;
      }
      if (message.type === 'move' && (this.busy || this.queue.length > 0 || !this.allowMove())) return;
    }
    this.queue.push(message);
    this.pump();
  }

  get idle() { return !this.busy && this.queue.length === 0; }

  async pump() {
    if (this.busy) return;
    this.busy = true;
    while (this.queue.length > 0) {
      const message = this.queue.shift();
      if (message.type === 'move' && !this.allowMove()) continue;
      const answer = await post('/api/mouse', message);
      if (this.onAnswer) this.onAnswer(message, answer);
    }
    this.busy = false;
  }
}
