import { startLocalService, type LocalService } from '../server';
import { signInForAccessToken } from '../testing/signIn';

let service: LocalService;

beforeAll(async () => {
  service = await startLocalService({ port: 0, distDir: '/nonexistent', quiet: true });
});
afterAll(() => service.close());
beforeEach(() => fetch(`${service.url}/__local/reset`, { method: 'POST' }));

async function call(path: string, method: string, token?: string, body?: unknown) {
  const res = await fetch(`${service.url}${path}`, {
    method,
    headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return { status: res.status, body: await res.json() };
}

const invite = (token: string, fields: Record<string, unknown>) => call(`/__local/invitations/${token}`, 'PUT', undefined, fields);

describe('invitation routes', () => {
  test('accepting: the invited address joins once; another address is refused with 403, an unknown token 404', async () => {
    await invite('tok-a', { email: 'Ann@Example.com', workspace_id: 'ws-2', channel_id: 'ch-9' });
    const ann = await signInForAccessToken(service.url, 'ann@example.com');
    const bob = await signInForAccessToken(service.url, 'bob@example.com');

    expect(await call('/api/v1/users/invitations/tok-a/accept', 'POST', bob)).toMatchObject({ status: 403, body: { code: 'invite_email_mismatch' } });
    expect(await call('/api/v1/users/invitations/nope/accept', 'POST', ann)).toMatchObject({ status: 404 });
    expect(await call('/api/v1/users/invitations/tok-a/accept', 'POST')).toMatchObject({ status: 401 });
    const first = await call('/api/v1/users/invitations/tok-a/accept', 'POST', ann);
    expect(first).toEqual({ status: 200, body: { success: true, workspace_id: 'ws-2', channel_id: 'ch-9', already_accepted: false } });
    expect((await call('/api/v1/users/invitations/tok-a/accept', 'POST', ann)).body.already_accepted).toBe(true);
  });

  test('onboarding lists the pending invitations of the signed-in address until they are accepted', async () => {
    await invite('tok-b', { email: 'cy@example.com', workspace_name: 'Harbour', role: 'GUEST' });
    const cy = await signInForAccessToken(service.url, 'cy@example.com');
    const pending = await call('/api/v1/users/onboarding', 'POST', cy);
    expect(pending.body).toEqual({
      status: 'pending_invitations',
      invitations: [expect.objectContaining({ email: 'cy@example.com', workspace_name: 'Harbour', role: 'GUEST' })],
    });
    await call('/api/v1/users/invitations/tok-b/accept', 'POST', cy);
    expect((await call('/api/v1/users/onboarding', 'POST', cy)).body.status).toBe('create_personal');
  });

  test('switching the active workspace needs a workspace id', async () => {
    const dee = await signInForAccessToken(service.url, 'dee@example.com');
    expect(await call('/api/v1/users/active_workspace', 'POST', dee, { workspace_id: 'ws-2' })).toMatchObject({ status: 200, body: { active_workspace_id: 'ws-2' } });
    expect((await call('/api/v1/users/active_workspace', 'POST', dee, {})).status).toBe(400);
  });
});
