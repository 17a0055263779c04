import { startLocalService, type LocalService } from '../server';
import { signInForAccessToken } from '../testing/signIn';

let service: LocalService;

beforeAll(async () => {
  service = await startLocalService({ port: 0, distDir: '/nonexistent', quiet: true });
});
afterAll(() => service.close());
beforeEach(() => fetch(`${service.url}/__local/reset`, { method: 'POST' }));

const accessToken = (email: string) => signInForAccessToken(service.url, email);

describe('workspace lists', () => {
  test.each([
    ['/api/v1/users/me/workspaces', (body: any) => expect(body).toEqual({ active_workspace_id: body.workspaces[0].id, workspaces: [expect.objectContaining({ name: 'Northwind Studio' })] })],
    [
      '/api/v1/notifications/unread_count',
      // Someone new has read nothing of the channels the whole team is in, and is mentioned nowhere.
      (body: any) =>
        expect(body).toEqual(expect.objectContaining({ unread_count_global: 0, unread_by_channel: {}, unread_mention_count_by_channel: {}, msg_counts_complete: true })),
    ],
    ['/api/v1/users/workspaces/0190a7c2-5b1e-7c3a-9f00-6a1d2e3f4a5b/domain-info', (body: any) => expect(body).toEqual({ inferred_domain: null })],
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

test('domain info of a workspace the person is not in is not found', async () => {
  const token = await accessToken('grace@example.com');
  const res = await fetch(`${service.url}/api/v1/users/workspaces/elsewhere/domain-info`, { headers: { Authorization: `Bearer ${token}` } });
  expect(res.status).toBe(404);
});

test('the members check names the team members among the ids and leaves out everyone else', async () => {
  const token = await accessToken('grace@example.com');
  const people = (await (await fetch(`${service.url}/__local/chat/people`)).json()) as { people: { user_id: string; email: string }[] };
  const priya = people.people.find((p) => p.email === 'priya@northwind.studio')!.user_id;
  const stranger = '0190a7c2-0000-7000-8000-000000000001';
  const check = (body: unknown, auth = `Bearer ${token}`) =>
    fetch(`${service.url}/api/v1/users/active_workspace/members/check`, { method: 'POST', headers: { Authorization: auth, 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
  const res = await check({ user_ids: [priya.toUpperCase(), stranger] });
  expect(res.status).toBe(200);
  expect((await res.json()).ids).toEqual({ [priya]: { is_member: true, role: expect.any(String) } });
  expect((await check({ user_ids: 'nope' })).status).toBe(400);
  expect((await check({ user_ids: [priya] }, 'Bearer not-a-token')).status).toBe(401);
});
