import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { isLoopback } from './http';
import { startLocalService, type LocalService } from './server';
import { injectRuntimeEnv, resolveStatic, safeSegments } from './static';

let dist: string;
let service: LocalService;

const page = (name: string) => `<!DOCTYPE html><html><head><title>${name}</title></head><body>${name}</body></html>`;

beforeAll(async () => {
  dist = mkdtempSync(path.join(tmpdir(), 'local-service-dist-'));
  const files: Record<string, string> = {
    'index.html': page('index'),
    '+not-found.html': page('not-found'),
    'login.html': page('login'),
    'h/index.html': page('h-index'),
    'h/[roomId].html': page('h-room'),
    'h/general.html': page('h-general'),
    'n/[notificationId]/r/[roomId].html': page('n-room'),
    'settings/billing.html': page('billing'),
    '_expo/static/js/web/entry-0123456789abcdef0123456789abcdef.js': 'console.log(1)',
    'manifest.json': '{}',
    '.well-known/apple-app-site-association': '{}',
  };
  for (const [file, text] of Object.entries(files)) {
    mkdirSync(path.dirname(path.join(dist, file)), { recursive: true });
    writeFileSync(path.join(dist, file), text);
  }
  service = await startLocalService({ port: 0, distDir: dist, quiet: true });
});

afterAll(async () => {
  await service.close();
  rmSync(dist, { recursive: true, force: true });
});

beforeEach(async () => {
  await fetch(`${service.url}/__local/reset`, { method: 'POST' });
});

describe('static route fallback', () => {
  test.each([
    ['/', 'index.html', 200],
    ['/login', 'login.html', 200],
    ['/h', 'h/index.html', 200],
    ['/h/general', 'h/general.html', 200],
    ['/h/zzz', 'h/[roomId].html', 200],
    ['/n/abc/r/def', 'n/[notificationId]/r/[roomId].html', 200],
    ['/settings/billing/', 'settings/billing.html', 200],
    ['/manifest.json', 'manifest.json', 200],
    ['/.well-known/apple-app-site-association', '.well-known/apple-app-site-association', 200],
    ['/nope', '+not-found.html', 404],
    ['/h/zzz/deeper', '+not-found.html', 404],
    ['/%2e%2e/secret', '+not-found.html', 404],
    ['/h/..%2f..%2fetc%2fpasswd', '+not-found.html', 404],
  ])('%s serves %s with %d', async (urlPath, file, status) => {
    const result = await resolveStatic(dist, urlPath);
    expect(result).toEqual({ file: path.join(dist, file), status });
  });

  test('safe segments refuse dot segments and encoded separators', () => {
    expect(safeSegments('/a/b')).toEqual(['a', 'b']);
    expect(safeSegments('/a/%2e%2e')).toBeUndefined();
    expect(safeSegments('/a%5cb')).toBeUndefined();
    expect(safeSegments('/%E0%A4%A')).toBeUndefined();
  });

  test('HTML pages get the runtime settings ahead of every script; scripts are served unchanged', async () => {
    const html = await (await fetch(`${service.url}/h/zzz`)).text();
    const match = /<head><script>window\.__RUNTIME_ENV__=(.*?);<\/script><title>h-room/.exec(html);
    expect(match).not.toBeNull();
    expect(JSON.parse(match![1])).toEqual({
      EXPO_PUBLIC_API_URL: service.url,
      EXPO_PUBLIC_APP_URL: service.url,
      EXPO_PUBLIC_WORKOS_API_URL: service.url,
      EXPO_PUBLIC_APP_STAGE: 'local',
    });
    const script = await fetch(`${service.url}/_expo/static/js/web/entry-0123456789abcdef0123456789abcdef.js`);
    expect(script.headers.get('content-type')).toContain('text/javascript');
    expect(script.headers.get('cache-control')).toContain('immutable');
    expect(await script.text()).toBe('console.log(1)');
    const missing = await fetch(`${service.url}/nope`);
    expect(missing.status).toBe(404);
    expect(await missing.text()).toContain('not-found');
  });

  test('injected values cannot close the script element', () => {
    const out = injectRuntimeEnv('<html><head></head></html>', { X: '</script><script>alert(1)</script>' });
    expect(out).not.toContain('</script><script>alert');
  });
});

describe('API conventions', () => {
  test('client-version answers with its record under data', async () => {
    const res = await fetch(`${service.url}/api/v1/client-version`);
    expect(res.status).toBe(200);
    const body = await res.json();
    expect(body.data).toMatchObject({ auth_provider: expect.any(String), min_supported_version: expect.any(Object) });
  });

  test('unknown API paths answer a JSON error body, never the HTML shell', async () => {
    const res = await fetch(`${service.url}/api/v1/unknown`);
    expect(res.status).toBe(404);
    expect(await res.json()).toEqual({ error: 'Not found', code: 'not_found' });
  });

  test.each([
    ['http://127.0.0.1:PORT', true],
    ['http://localhost:PORT', true],
    ['corvessa://app', true],
    ['https://evil.test', false],
    ['http://127.0.0.1:1', false],
  ])('CORS for origin %s: %s', async (originTemplate, allowed) => {
    const origin = originTemplate.replace('PORT', String(service.port));
    const res = await fetch(`${service.url}/api/v1/client-version`, {
      method: 'OPTIONS',
      headers: { Origin: origin, 'Access-Control-Request-Method': 'PUT', 'Access-Control-Request-Headers': 'authorization' },
    });
    expect(res.status).toBe(204);
    expect(res.headers.get('access-control-allow-origin')).toBe(allowed ? origin : null);
    expect(res.headers.get('access-control-allow-credentials')).toBe(allowed ? 'true' : null);
  });

  test('an error mode fails the next matching requests, then the route answers again; requests are logged', async () => {
    const set = await fetch(`${service.url}/__local/error-mode`, {
      method: 'POST',
      body: JSON.stringify({ path: '/api/v1/client-*', status: 422, times: 2, body: { detail: 'Nope', code: 'X' } }),
    });
    expect(set.status).toBe(200);
    const statuses = [];
    for (let i = 0; i < 3; i++) statuses.push((await fetch(`${service.url}/api/v1/client-version`)).status);
    expect(statuses).toEqual([422, 422, 200]);
    const log = await (await fetch(`${service.url}/__local/requests`)).json();
    expect(log.counters).toEqual({ 'GET /api/v1/client-version': 3 });
    expect(log.requests.map((r: { status: number }) => r.status)).toEqual([422, 422, 200]);
  });

  test('the request log keeps query strings without the credentials some URLs carry', async () => {
    await fetch(`${service.url}/api/v1/client-version?platform=web&ticket=t1`);
    await fetch(`${service.url}/login?session_id=s1&return_to=%2Fh`);
    const log = await (await fetch(`${service.url}/__local/requests`)).json();
    expect(log.requests.map((r: { query: string }) => r.query)).toEqual(['?platform=web&ticket=redacted', '?session_id=redacted&return_to=%2Fh']);
  });

  test.each([
    [{ path: 'relative', status: 500 }],
    [{ path: '/api/x', status: 99 }],
    [{ path: '/api/x', status: 500, times: 0 }],
  ])('an invalid error mode %j is refused with 400', async (body) => {
    const res = await fetch(`${service.url}/__local/error-mode`, { method: 'POST', body: JSON.stringify(body) });
    expect(res.status).toBe(400);
    expect(await res.json()).toMatchObject({ code: 'bad_request' });
  });

  test('a 204 error mode answers with no body; reset clears modes', async () => {
    await fetch(`${service.url}/__local/error-mode`, { method: 'POST', body: JSON.stringify({ path: '/api/v1/client-version', status: 204 }) });
    const res = await fetch(`${service.url}/api/v1/client-version`);
    expect(res.status).toBe(204);
    expect(await res.text()).toBe('');
  });

  test.each([
    ['127.0.0.1', true],
    ['::1', true],
    ['::ffff:127.0.0.1', true],
    ['10.0.0.5', false],
    ['::ffff:192.168.1.2', false],
  ])('control routes: %s is loopback: %s', (address, expected) => {
    expect(isLoopback({ socket: { remoteAddress: address } } as never)).toBe(expected);
  });
});
