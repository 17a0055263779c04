import { startLocalService, type LocalService } from '../server';

let service: LocalService;

beforeAll(async () => {
  service = await startLocalService({ port: 0, distDir: '/nonexistent', quiet: true });
});
afterAll(() => service.close());
beforeEach(() => fetch(`${service.url}/__local/reset`, { method: 'POST' }));

const XHR = { 'Content-Type': 'application/json', 'X-Requested-With': 'corvessa' };

async function accessToken(email: string): Promise<string> {
  let cookie = '';
  const call = async (path: string, init: RequestInit = {}) => {
    const res = await fetch(`${service.url}${path}`, { redirect: 'manual', ...init, headers: { ...(init.headers as Record<string, string>), ...(cookie ? { Cookie: cookie } : {}) } });
    const set = res.headers.get('set-cookie');
    if (set) cookie = set.split(';')[0];
    return res;
  };
  const { authorization_url: authUrl } = await (await call('/api/v1/auth/login', { method: 'POST', headers: XHR, body: JSON.stringify({ return_to: '/h' }) })).json();
  const form = new URLSearchParams({ state: new URL(authUrl).searchParams.get('state')!, email });
  const done = await call('/auth/sign-in', { method: 'POST', body: form, headers: { 'Content-Type': 'application/x-www-form-urlencoded' } });
  const sessionId = new URL(done.headers.get('location')!, service.url).searchParams.get('session_id')!;
  const refresh = await call('/api/v1/auth/refresh', { method: 'POST', headers: { ...XHR, 'X-Active-Session': sessionId }, body: '{}' });
  return (await refresh.json()).access_token;
}

describe('workspace lists', () => {
  test.each([
    ['/api/v1/users/me/workspaces', (body: any) => expect(body).toEqual({ active_workspace_id: body.workspaces[0].id, workspaces: [expect.objectContaining({ name: 'Northwind Studio' })] })],
    ['/api/v1/notifications/unread_count', (body: any) => expect(body).toEqual({ unread_count_global: 0 })],
  ])('%s answers a signed-in person and refuses anyone else', async (path, check) => {
    const token = await accessToken('grace@example.com');
    const ok = await fetch(`${service.url}${path}`, { headers: { Authorization: `Bearer ${token}` } });
    expect(ok.status).toBe(200);
    check(await ok.json());
    for (const headers of [{}, { Authorization: 'Bearer not-a-token' }] as Record<string, string>[]) {
      const refused = await fetch(`${service.url}${path}`, { headers });
      expect(refused.status).toBe(401);
      expect((await refused.json()).error).toBe('Please log in again.');
    }
  });
});
