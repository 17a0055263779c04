import WebSocket from 'ws';

// A test client of the realtime gateway: a socket opened with a ticket (asked for with a person's token when one
// is given) that keeps every envelope it receives and waits on conditions over them.

export interface Envelope {
  v: number;
  type: string;
  payload: Record<string, any>;
}

export interface GatewayClient {
  ws: WebSocket;
  received: Envelope[];
  /** Event data received on a stream, in order. */
  events(streamKey: string): Record<string, any>[];
  errors(): Record<string, any>[];
  /** Resolves once `check` holds over what was received (checked at every message). */
  until<T>(check: (client: GatewayClient) => T | undefined | false, what?: string, timeoutMs?: number): Promise<T>;
  send(type: string, payload?: Record<string, unknown>): void;
  command(streamKey: string, name: string, args?: Record<string, unknown>): void;
  close(): Promise<void>;
}

export async function openGateway(baseUrl: string, token?: string, workspaceId = 'ws-demo'): Promise<GatewayClient> {
  const reply = await fetch(`${baseUrl}/api/v1/workspaces/${workspaceId}/realtime/ticket`, {
    headers: token ? { Authorization: `Bearer ${token}` } : {},
  });
  if (reply.status !== 200) throw new Error(`ticket: HTTP ${reply.status}`);
  const { ticket } = (await reply.json()) as { ticket: string };
  const ws = new WebSocket(`${baseUrl.replace('http://', 'ws://')}/ws/v1/gateway/?ticket=${encodeURIComponent(ticket)}`);
  const received: Envelope[] = [];
  const waiters = new Set<() => void>();
  ws.on('message', (raw) => {
    received.push(JSON.parse(raw.toString()));
    for (const wake of [...waiters]) wake();
  });
  const client: GatewayClient = {
    ws,
    received,
    events: (streamKey) => received.filter((m) => m.type === 'event' && m.payload.stream_key === streamKey).map((m) => m.payload.data),
    errors: () => received.filter((m) => m.type === 'error').map((m) => m.payload),
    until: (check, what = 'condition', timeoutMs = 5000) =>
      new Promise((resolve, reject) => {
        const first = check(client);
        if (first !== undefined && first !== false) {
          resolve(first);
          return;
        }
        const timer = setTimeout(() => {
          waiters.delete(wake);
          reject(new Error(`${what}: not met within ${timeoutMs} ms; received ${JSON.stringify(received.slice(-5))}`));
        }, timeoutMs);
        const wake = () => {
          const value = check(client);
          if (value === undefined || value === false) return;
          clearTimeout(timer);
          waiters.delete(wake);
          resolve(value);
        };
        waiters.add(wake);
      }),
    send: (type, payload = {}) => ws.send(JSON.stringify({ v: 1, type, payload })),
    command: (streamKey, name, args = {}) => client.send('command', { name, stream_key: streamKey, args }),
    close: () =>
      new Promise((resolve) => {
        if (ws.readyState === ws.CLOSED) resolve();
        else {
          ws.once('close', () => resolve());
          ws.close();
        }
      }),
  };
  await new Promise<void>((resolve, reject) => {
    ws.once('open', () => resolve());
    ws.once('unexpected-response', (_req, res) => reject(new Error(`HTTP ${res.statusCode}`)));
    ws.once('error', reject);
  });
  return client;
}
