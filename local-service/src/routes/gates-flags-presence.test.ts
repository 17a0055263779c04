import { startLocalService, type LocalService } from '../server';
import { signInForAccessToken } from '../testing/signIn';

let service: LocalService;

beforeAll(async () => {
  service = await startLocalService({ port: 0, distDir: '/nonexistent', quiet: true });
});
afterAll(() => service.close());
beforeEach(() => fetch(`${service.url}/__local/reset`, { method: 'POST' }));

async function signIn(email: string): Promise<(path: string, init?: RequestInit) => Promise<Response>> {
  const token = await signInForAccessToken(service.url, email);
  return (path, init = {}) =>
    fetch(`${service.url}${path}`, { ...init, headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}`, ...(init.headers as Record<string, string>) } });
}

const local = (path: string, method: string, body?: unknown) =>
  fetch(`${service.url}${path}`, { method, headers: { 'Content-Type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body) });

describe('account gates', () => {
  test.each([
    ['ACCOUNT_DELETED', 200, undefined],
    ['waitlisted', 403, 'ACCOUNT_WAITLISTED'],
    ['restricted', 403, 'ACCOUNT_DISABLED'],
    ['email_not_allowed', 403, 'ACCOUNT_EMAIL_NOT_ALLOWED'],
  ])('restore in %s mode answers %s', async (mode, status, code) => {
    const api = await signIn('ann@example.com');
    await local('/__local/users-mode', 'PUT', { mode });
    const upsert = await api('/api/v1/users', { method: 'PUT', body: '{}' });
    expect(upsert.status).toBe(403);
    const restore = await api('/api/v1/users/restore', { method: 'POST' });
    expect(restore.status).toBe(status);
    if (code) expect((await restore.json()).code).toBe(code);
    // Only a deleted account comes back.
    expect((await api('/api/v1/users', { method: 'PUT', body: '{}' })).status).toBe(mode === 'ACCOUNT_DELETED' ? 200 : 403);
  });

  test('restore needs a signed-in person', async () => {
    expect((await local('/api/v1/users/restore', 'POST')).status).toBe(401);
  });

  test('public invitations resolve without sign-in; unknown tokens are 404', async () => {
    await local('/__local/invites/tok-1', 'PUT', { email: 'bob@example.com', has_account: true });
    const found = await local('/api/v1/public/invites/resolve', 'POST', { token: 'tok-1' });
    expect((await found.json()).data).toMatchObject({ email: 'bob@example.com', has_account: true });
    expect((await local('/api/v1/public/invites/resolve', 'POST', { token: 'nope' })).status).toBe(404);
  });
});

describe('feature flags', () => {
  test('effective flags, saved choices and their removal', async () => {
    const api = await signIn('ann@example.com');
    await local('/__local/feature-flags', 'PUT', { is_internal: true, defaults: { live_chat: true }, opt_in: { live_chat: { description: 'Live rooms' } } });
    const path = '/api/v1/users/me/feature-flags';
    expect(await (await api(`${path}?workspace_id=w1`)).json()).toEqual({
      is_internal: true,
      flags: { live_chat: true },
      opt_in: { live_chat: { choice: null, description: 'Live rooms' } },
    });
    const off = await (await api(`${path}/live_chat?workspace_id=w1`, { method: 'PUT', body: JSON.stringify({ enabled: false }) })).json();
    expect(off).toMatchObject({ flags: { live_chat: false }, opt_in: { live_chat: { choice: false } } });
    const cleared = await (await api(`${path}/live_chat?workspace_id=w2`, { method: 'PUT', body: JSON.stringify({ enabled: null }) })).json();
    expect(cleared).toMatchObject({ flags: { live_chat: true }, opt_in: { live_chat: { choice: null } } });
    expect((await api(`${path}/other?workspace_id=w1`, { method: 'PUT', body: JSON.stringify({ enabled: true }) })).status).toBe(404);
    expect((await api(`${path}/live_chat?workspace_id=w1`, { method: 'PUT', body: JSON.stringify({ enabled: 'yes' }) })).status).toBe(400);
    expect((await api(path)).status).toBe(400);
  });
});

describe('presence and statuses', () => {
  test('heartbeats bring a user online, and the setting can hide them', async () => {
    const api = await signIn('ann@example.com');
    const { user_state: before } = await (await api('/api/v1/users/me/state')).json();
    expect(before).toMatchObject({ availability_setting: 'AUTO', availability: 'OFFLINE', last_seen_at: null });
    const { last_seen_at: seen } = await (await api('/api/v1/users/me/state/heartbeat', { method: 'POST' })).json();
    expect(Number.isFinite(Date.parse(seen))).toBe(true);
    const presence = await (await api('/api/v1/users/presence', { method: 'POST', body: JSON.stringify({ user_ids: [before.user_id, 'someone-else'] }) })).json();
    expect(presence.user_states.map((s: { availability: string }) => s.availability)).toEqual(['ONLINE', 'OFFLINE']);
    await api('/api/v1/users/me/state', { method: 'POST', body: JSON.stringify({ availability_setting: 'OFFLINE' }) });
    expect((await (await api('/api/v1/users/me/state')).json()).user_state.availability).toBe('OFFLINE');
  });

  test('create is idempotent by id; a stale expected_saved_at is a 409', async () => {
    const api = await signIn('ann@example.com');
    const draft = { status_id: 'b6a1c6f1-0d0e-4a53-9a7e-1f0f7f6c1a11', status_text: '  In a meeting ', emoji_unicode: '📅', timezone: 'Europe/Paris' };
    const first = await (await api('/api/v1/users/me/statuses', { method: 'POST', body: JSON.stringify(draft) })).json();
    const again = await (await api('/api/v1/users/me/statuses', { method: 'POST', body: JSON.stringify(draft) })).json();
    expect(again.statuses).toHaveLength(1);
    expect(first.status).toMatchObject({ status_text: 'In a meeting', saved_at: expect.any(String) });
    const savedAt = first.status.saved_at;

    const { user_state: me } = await (await api('/api/v1/users/me/state')).json();
    await local(`/__local/statuses/${me.user_id}/${draft.status_id}/touch`, 'POST');
    const stale = await api(`/api/v1/users/me/statuses/${draft.status_id}`, { method: 'PATCH', body: JSON.stringify({ ...draft, expected_saved_at: savedAt }) });
    expect(stale.status).toBe(409);
    const latest = (await (await api('/api/v1/users/me/statuses')).json()).statuses[0].saved_at;
    const ok = await api(`/api/v1/users/me/statuses/${draft.status_id}`, { method: 'PATCH', body: JSON.stringify({ ...draft, status_text: 'Out', expected_saved_at: latest }) });
    expect((await ok.json()).status.status_text).toBe('Out');
    expect((await api('/api/v1/users/me/statuses/unknown', { method: 'DELETE' })).status).toBe(404);
    expect((await (await api(`/api/v1/users/me/statuses/${draft.status_id}`, { method: 'DELETE' })).json()).statuses).toEqual([]);
  });

  test('scheduled statuses are not in effect yet and set the next transition; others see the current one', async () => {
    const api = await signIn('ann@example.com');
    const startsAt = new Date(Date.now() + 3600000).toISOString();
    const endsAt = new Date(Date.now() + 7200000).toISOString();
    const owner = await (
      await api('/api/v1/users/me/statuses', { method: 'POST', body: JSON.stringify({ status_id: 's1', status_text: 'Later', starts_at: startsAt, ends_at: endsAt }) })
    ).json();
    expect(owner.status).toBeNull();
    expect(owner.next_transition_at).toBe(startsAt);
    const { user_state: me } = await (await api('/api/v1/users/me/state')).json();
    const others = await (await api('/api/v1/users/statuses', { method: 'POST', body: JSON.stringify({ user_ids: [me.user_id] }) })).json();
    expect(others.user_statuses).toEqual([{ user_id: me.user_id, status: null, next_transition_at: startsAt }]);
    expect((await api('/api/v1/users/me/statuses', { method: 'POST', body: JSON.stringify({ status_id: 's2', status_text: 'x'.repeat(256) }) })).status).toBe(400);
  });
});
