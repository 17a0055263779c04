import { BadRequest, readJson, sendEmpty, sendJson } from '../http';
import type { ServiceContext } from '../server';

interface ErrorModeRequest {
  path?: unknown;
  method?: unknown;
  status?: unknown;
  body?: unknown;
  times?: unknown;
}

// Test steering, answered on loopback only (checked before routing).
export function registerControlRoutes({ state, router }: ServiceContext): void {
  router.post('/__local/reset', ({ res }) => {
    state.reset();
    sendEmpty(res);
  });

  router.get('/__local/requests', ({ res }) => sendJson(res, 200, { requests: state.requests, counters: state.counters() }));

  router.delete('/__local/requests', ({ res }) => {
    state.requests = [];
    sendEmpty(res);
  });

  // The next matching API requests fail with the given status and body ("path" may end in "*").
  router.post('/__local/error-mode', async ({ req, res }) => {
    const input = (await readJson<ErrorModeRequest>(req)) ?? {};
    const status = Number(input.status);
    if (typeof input.path !== 'string' || !input.path.startsWith('/')) throw new BadRequest('path must be an absolute path');
    if (!Number.isInteger(status) || status < 200 || status > 599) throw new BadRequest('status must be an HTTP status');
    const times = input.times === undefined ? 1 : Number(input.times);
    if (!Number.isInteger(times) || times < 1) throw new BadRequest('times must be a positive integer');
    const body = typeof input.body === 'object' && input.body !== null ? (input.body as Record<string, unknown>) : undefined;
    state.errorModes.push({
      path: input.path,
      method: typeof input.method === 'string' ? input.method.toUpperCase() : undefined,
      status,
      body,
      remaining: times,
    });
    sendJson(res, 200, { error_modes: state.errorModes });
  });

  router.delete('/__local/error-mode', ({ res }) => {
    state.errorModes = [];
    sendEmpty(res);
  });
}
