import { createHash, randomBytes } from 'node:crypto';

import { startLocalService, type LocalService } from '../server';
import { cookieJarFetch, XHR } from '../testing/signIn';

let service: LocalService;

beforeAll(async () => {
  service = await startLocalService({ port: 0, distDir: '/nonexistent', quiet: true });
});
afterAll(() => service.close());
beforeEach(() => fetch(`${service.url}/__local/reset`, { method: 'POST' }));

const claimsOf = (jwt: string) => JSON.parse(Buffer.from(jwt.split('.')[1], 'base64url').toString('utf8'));

// One browser: keeps its cookie jar between calls.
function browser() {
  const call = cookieJarFetch(service.url);
  const signIn = async (email: string, returnTo = '/h/room-1') => {
    const login = await call('/api/v1/auth/login', { method: 'POST', headers: XHR, body: JSON.stringify({ return_to: returnTo }) });
    const { authorization_url: authUrl } = await login.json();
    const page = await call(new URL(authUrl).pathname + new URL(authUrl).search);
    expect(page.status).toBe(200);
    const form = new URLSearchParams({ state: new URL(authUrl).searchParams.get('state')!, email });
    const done = await call('/auth/sign-in', { method: 'POST', body: form, headers: { 'Content-Type': 'application/x-www-form-urlencoded' } });
    expect(done.status).toBe(302);
    return { location: new URL(done.headers.get('location')!, service.url), setCookie: done.headers.get('set-cookie') };
  };
  return { call, signIn };
}

describe('cookie sign-in', () => {
  test('sign-in, accounts, refresh, user upsert and logout', async () => {
    const b = browser();
    const { location, setCookie } = await b.signIn('ada@example.com');
    expect(setCookie).toMatch(/HttpOnly/);
    expect(setCookie).toMatch(/SameSite=Lax/);
    expect(location.pathname).toBe('/login');
    expect(location.searchParams.get('return_to')).toBe('/h/room-1');
    const sessionId = location.searchParams.get('session_id')!;

    const { accounts } = await (await b.call('/api/v1/auth/accounts')).json();
    expect(accounts).toEqual([
      expect.objectContaining({ session_id: sessionId, email: 'ada@example.com', email_verified: true, account_id: expect.stringMatching(/^user_/) }),
    ]);

    const refresh = await b.call('/api/v1/auth/refresh', { method: 'POST', headers: { ...XHR, 'X-Active-Session': sessionId }, body: '{}' });
    const { access_token: token, expires_in: expiresIn } = await refresh.json();
    expect(expiresIn).toBe(900);
    expect(claimsOf(token)).toMatchObject({ sub: accounts[0].account_id, sid: sessionId });

    const users = await fetch(`${service.url}/api/v1/users`, { method: 'PUT', headers: { Authorization: `Bearer ${token}` } });
    const body = await users.json();
    expect(body.user.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(body.show_welcome).toBe(true);

    const logout = await b.call('/api/v1/auth/logout', { method: 'POST', headers: { ...XHR, 'X-Active-Session': sessionId }, body: '{}' });
    expect(await logout.json()).toEqual({ revoked: true });
    const after = await b.call('/api/v1/auth/refresh', { method: 'POST', headers: { ...XHR, 'X-Active-Session': sessionId }, body: '{}' });
    expect([after.status, (await after.json()).error]).toEqual([401, 'invalid_session']);
  });

  test.each([
    ['login', '/api/v1/auth/login'],
    ['refresh', '/api/v1/auth/refresh'],
    ['logout', '/api/v1/auth/logout'],
  ])('%s without X-Requested-With is refused', async (_op, path) => {
    const res = await fetch(`${service.url}${path}`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{}' });
    expect(res.status).toBe(403);
  });

  test.each(['https://evil.example/', '//evil', '/\\evil', 'h/room', '/a\nb'])('return_to %j is refused', async (returnTo) => {
    const res = await fetch(`${service.url}/api/v1/auth/login`, { method: 'POST', headers: XHR, body: JSON.stringify({ return_to: returnTo }) });
    expect(res.status).toBe(400);
  });

  test('a fourth profile in one browser comes back with auth_error account_limit; a known one signs in again', async () => {
    const b = browser();
    for (const n of [1, 2, 3]) expect((await b.signIn(`p${n}@example.com`)).location.searchParams.has('session_id')).toBe(true);
    const fourth = await b.signIn('p4@example.com');
    expect(fourth.location.searchParams.get('auth_error')).toBe('account_limit');
    expect(fourth.location.searchParams.has('session_id')).toBe(false);
    expect((await b.signIn('p2@example.com')).location.searchParams.has('session_id')).toBe(true);
    const { accounts } = await (await b.call('/api/v1/auth/accounts')).json();
    expect(accounts).toHaveLength(3);
  });

  test('a state is good for one sign-in only', async () => {
    const b = browser();
    const login = await b.call('/api/v1/auth/login', { method: 'POST', headers: XHR, body: '{}' });
    const state = new URL((await login.json()).authorization_url).searchParams.get('state')!;
    const post = () => b.call('/auth/sign-in', { method: 'POST', body: new URLSearchParams({ state, email: 'a@b.c' }) });
    expect((await post()).status).toBe(302);
    expect((await post()).status).toBe(400);
  });

  test.each([
    ['ACCOUNT_DELETED', 'ACCOUNT_DELETED'],
    ['restricted', 'ACCOUNT_DISABLED'],
    ['EMAIL_NOT_VERIFIED', 'EMAIL_NOT_VERIFIED'],
  ])('users mode %s answers 403 with code %s about the current account', async (mode, code) => {
    const b = browser();
    const sessionId = (await b.signIn('m@example.com')).location.searchParams.get('session_id')!;
    const { access_token: token } = await (
      await b.call('/api/v1/auth/refresh', { method: 'POST', headers: { ...XHR, 'X-Active-Session': sessionId }, body: '{}' })
    ).json();
    await fetch(`${service.url}/__local/users-mode`, { method: 'PUT', body: JSON.stringify({ mode }) });
    const res = await fetch(`${service.url}/api/v1/users`, { method: 'PUT', headers: { Authorization: `Bearer ${token}` } });
    expect(res.status).toBe(403);
    expect(await res.json()).toMatchObject({ code, data: { account_subject: 'current' } });
  });

  test('a forged or unsigned token is refused by the upsert', async () => {
    const forged = `${Buffer.from('{"alg":"none"}').toString('base64url')}.${Buffer.from(JSON.stringify({ sub: 'user_x', exp: 9e9 })).toString('base64url')}.`;
    const res = await fetch(`${service.url}/api/v1/users`, { method: 'PUT', headers: { Authorization: `Bearer ${forged}` } });
    expect(res.status).toBe(401);
  });
});

describe('session presence', () => {
  const presence = async (b: ReturnType<typeof browser>) => {
    const res = await b.call('/api/v1/auth/session-presence');
    expect(res.status).toBe(200);
    return (await res.json()) as { present: boolean };
  };

  test('follows the browser\'s live sessions: none, signed in, another browser, logged out, unknown cookie', async () => {
    const b = browser();
    expect(await presence(b)).toEqual({ present: false });
    const { location } = await b.signIn('ada@example.com');
    expect(await presence(b)).toEqual({ present: true });
    expect(await presence(browser())).toEqual({ present: false });

    const sessionId = location.searchParams.get('session_id')!;
    await b.call('/api/v1/auth/logout', { method: 'POST', headers: { ...XHR, 'X-Active-Session': sessionId }, body: '{}' });
    expect(await presence(b)).toEqual({ present: false });

    const forged = await fetch(`${service.url}/api/v1/auth/session-presence`, { headers: { Cookie: 'corvessa_session=forged' } });
    expect(await forged.json()).toEqual({ present: false });
  });
});

describe('token path authorize and authenticate', () => {
  const CLIENT = 'client_local';
  const REDIRECT = 'http://127.0.0.1:3000/login';

  async function codeFor(challenge: string, email = 'w@example.com') {
    const q = new URLSearchParams({
      client_id: CLIENT,
      redirect_uri: REDIRECT,
      response_type: 'code',
      state: 'st-1',
      code_challenge: challenge,
      code_challenge_method: 'S256',
    });
    expect((await fetch(`${service.url}/user_management/authorize?${q}`)).status).toBe(200);
    const form = new URLSearchParams({ client_id: CLIENT, redirect_uri: REDIRECT, state: 'st-1', code_challenge: challenge, email });
    const res = await fetch(`${service.url}/user_management/authorize`, { method: 'POST', body: form, redirect: 'manual' });
    const location = new URL(res.headers.get('location')!);
    expect(location.searchParams.get('state')).toBe('st-1');
    return location.searchParams.get('code')!;
  }

  const authenticate = (body: Record<string, string>) =>
    fetch(`${service.url}/user_management/authenticate`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });

  test('PKCE is checked; refresh tokens rotate and a reused one is refused with invalid_grant', async () => {
    const verifier = randomBytes(32).toString('base64url');
    const challenge = createHash('sha256').update(verifier).digest('base64url');
    const code = await codeFor(challenge);

    const wrong = await authenticate({ client_id: CLIENT, grant_type: 'authorization_code', code, code_verifier: 'not-it-at-all' });
    expect([wrong.status, (await wrong.json()).error]).toEqual([400, 'invalid_grant']);
    // The code was spent by the failed try.
    const code2 = await codeFor(challenge);
    const ok = await authenticate({ client_id: CLIENT, grant_type: 'authorization_code', code: code2, code_verifier: verifier });
    const first = await ok.json();
    expect(claimsOf(first.access_token)).toMatchObject({
      iss: `${service.url}/user_management/${CLIENT}`,
      client_id: CLIENT,
      sub: expect.stringMatching(/^user_/),
      sid: expect.stringMatching(/^session_/),
      exp: expect.any(Number),
    });

    const rotated = await (await authenticate({ client_id: CLIENT, grant_type: 'refresh_token', refresh_token: first.refresh_token })).json();
    expect(rotated.refresh_token).not.toBe(first.refresh_token);
    expect(claimsOf(rotated.access_token).sid).toBe(claimsOf(first.access_token).sid);

    const reuse = await authenticate({ client_id: CLIENT, grant_type: 'refresh_token', refresh_token: first.refresh_token });
    expect([reuse.status, (await reuse.json()).error]).toEqual([400, 'invalid_grant']);
    // Reuse ends the whole session: the newest refresh token is refused too.
    const after = await authenticate({ client_id: CLIENT, grant_type: 'refresh_token', refresh_token: rotated.refresh_token });
    expect(after.status).toBe(400);
  });

  test('the session logout revokes the token for the upsert', async () => {
    const verifier = randomBytes(32).toString('base64url');
    const code = await codeFor(createHash('sha256').update(verifier).digest('base64url'));
    const { access_token: token } = await (await authenticate({ client_id: CLIENT, grant_type: 'authorization_code', code, code_verifier: verifier })).json();
    const auth = { Authorization: `Bearer ${token}` };
    expect((await fetch(`${service.url}/api/v1/users`, { method: 'PUT', headers: auth })).status).toBe(200);
    expect((await fetch(`${service.url}/api/v1/auth-sessions/logout`, { method: 'POST', headers: auth })).status).toBe(204);
    expect((await fetch(`${service.url}/api/v1/users`, { method: 'PUT', headers: auth })).status).toBe(401);
  });

  test.each([
    ['a plain challenge method', { code_challenge_method: 'plain' }],
    ['no state', { state: '' }],
    ['a malformed client id', { client_id: 'nope' }],
  ])('authorize with %s is refused', async (_what, override) => {
    const q = new URLSearchParams({
      client_id: CLIENT,
      redirect_uri: REDIRECT,
      response_type: 'code',
      state: 's',
      code_challenge: 'x'.repeat(43),
      code_challenge_method: 'S256',
      ...override,
    });
    expect((await fetch(`${service.url}/user_management/authorize?${q}`)).status).toBe(400);
  });
});
