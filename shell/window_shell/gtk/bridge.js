// The page side of the shell's IPC. Injected at document start into top-level pages of the local origin only.
// __TOKEN__ is replaced with this run's secret; calls without it are refused natively, so frames and pages that did
// not get this script cannot use the IPC endpoint. The __WS_...__ names are filled in from the application context.
(() => {
  'use strict';
  if (window.__WS_BRIDGE__) return;
  const TOKEN = '__TOKEN__';
  const IPC = '__WS_IPC_ORIGIN__/';
  let nextChannel = 1;
  let nextListener = 1;

  class Channel {
    constructor(onmessage) {
      Object.defineProperty(this, 'id', { value: nextChannel++, enumerable: true });
      this.onmessage = typeof onmessage === 'function' ? onmessage : null;
      this._delivered = 0;
      this._closed = false;
      this._opened = false;
      this._waiters = [];
    }
    toJSON() {
      return { __channel: this.id };
    }
    _open(base) {
      if (this._opened) return;
      this._opened = true;
      // The token travels as a subprotocol: the one request header a page may set on a WebSocket.
      const socket = new WebSocket(`${base}${this.id}`, ['__WS_CHANNEL_PROTOCOL__', `__WS_TOKEN_PROTOCOL_PREFIX__${TOKEN}`]);
      socket.binaryType = 'arraybuffer';
      socket.onmessage = (e) => {
        let data;
        try {
          data = typeof e.data === 'string' ? JSON.parse(e.data) : e.data;
        } catch (err) {
          socket.close();
          return;
        }
        this._delivered++;
        try {
          if (this.onmessage) this.onmessage(data);
        } catch (err) {
          console.error(err);
        }
        // Taken: the shell writes a message once the page took all but the last one written.
        socket.send('1');
        this._wake();
      };
      socket.onclose = () => {
        this._closed = true;
        this._wake();
      };
    }
    _wake() {
      const w = this._waiters;
      this._waiters = [];
      w.forEach((f) => f());
    }
    _until(count) {
      return new Promise((resolve) => {
        const check = () => (this._delivered >= count || this._closed ? resolve() : this._waiters.push(check));
        check();
      });
    }
  }

  async function post(path, body) {
    const r = await fetch(`${IPC}${path}?t=${TOKEN}`, { method: 'POST', body, headers: { 'Content-Type': 'text/plain' } });
    return JSON.parse(await r.text());
  }

  // The shell learns a call's channels before the call, so their connections can open before messages flow.
  async function openChannels(channels) {
    const fresh = channels.filter((c) => !c._opened);
    if (!fresh.length) return;
    const { url } = await post('channels', JSON.stringify({ channels: fresh.map((c) => c.id) }));
    fresh.forEach((c) => c._open(url));
  }

  function headerPairs(headers) {
    if (!headers) return [];
    if (typeof Headers !== 'undefined' && headers instanceof Headers) return [...headers.entries()];
    if (Array.isArray(headers)) return headers.map(([k, v]) => [String(k), String(v)]);
    return Object.entries(headers).map(([k, v]) => [String(k), String(v)]);
  }

  function channelsIn(value, out, seen) {
    if (value instanceof Channel) out.push(value);
    else if (value && typeof value === 'object' && !ArrayBuffer.isView(value) && !(value instanceof ArrayBuffer)) {
      if (seen.has(value)) return;
      seen.add(value);
      for (const v of Object.values(value)) channelsIn(v, out, seen);
    }
  }

  async function settle(reply, channels) {
    // Every message a channel was sent before the reply reaches its handler before the promise settles.
    const sent = (reply && reply.sent) || {};
    await Promise.all(channels.filter((c) => sent[c.id]).map((c) => c._until(sent[c.id])));
    if (!reply || !reply.ok) throw reply ? reply.error : 'no reply from the shell';
    return typeof reply.value === 'string' ? JSON.parse(reply.value) : null;
  }

  async function invoke(cmd, args, options) {
    const headers = headerPairs(options && options.headers);
    if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
      const url = `${IPC}invoke?t=${TOKEN}&c=${encodeURIComponent(cmd)}&h=${encodeURIComponent(JSON.stringify(headers))}`;
      const r = await fetch(url, { method: 'POST', body: args, headers: { 'Content-Type': 'text/plain' } });
      return settle(JSON.parse(await r.text()), []);
    }
    const channels = [];
    channelsIn(args, channels, new Set());
    const text = JSON.stringify(args === undefined ? {} : args);
    // Over the IPC endpoint rather than the script-message handler: replies there cost the shell a script engine.
    const body = JSON.stringify({ cmd: String(cmd), args: text, headers, channels: channels.map((c) => c.id) });
    let reply;
    try {
      await openChannels(channels);
      reply = await post('call', body);
    } catch (e) {
      reply = null;
    }
    return settle(reply, channels);
  }

  const listeners = new Map();  // event name -> Map(id -> handler)

  async function listen(event, fn) {
    const id = nextListener++;
    await invoke('plugin:event|listen', { event, handler: id });
    if (!listeners.has(event)) listeners.set(event, new Map());
    listeners.get(event).set(id, fn);
    return () => unlisten(event, id);
  }

  async function unlisten(event, id) {
    const map = listeners.get(event);
    if (map) map.delete(id);
    await invoke('plugin:event|unlisten', { event, eventId: id });
  }

  // Called by the shell with the event name and its JSON text, passed as arguments, never spliced into source.
  function deliver(event, payloadText) {
    const map = listeners.get(event);
    if (!map) return;
    let payload;
    try {
      payload = JSON.parse(payloadText);
    } catch (e) {
      return;
    }
    for (const [id, fn] of [...map]) {
      try {
        fn({ event, id, payload });
      } catch (e) {
        console.error(e);
      }
    }
  }

  Object.defineProperty(window, '__WS_BRIDGE__', {
    value: Object.freeze({ invoke, listen, unlisten, Channel, __event: deliver }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
