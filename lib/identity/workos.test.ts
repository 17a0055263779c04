import { fakeJwt } from './testing/env';
import 'fake-indexeddb/auto';

import { resetIdentityConfigurationForTests, setIdentityConfiguration, identityIssuer } from './config';
import { desktopAuthCallbackUri, setDesktopBrowserLoginOpener } from './desktopLogin';
import { readToken, resetTokenStoreForTests, storeToken } from './tokenStore';
import {
  buildAuthorizeUrl,
  checkTokenReply,
  codeFromCallback,
  getWorkOSToken,
  loginWorkOS,
  pkceChallenge,
  removeWorkOSSession,
  resetWorkOSForTests,
  WorkOSExchangeError,
} from './workos';

const CLIENT = 'client_Test1';
const config = { provider: 'workos' as const, workosClientId: CLIENT };
const CALLBACK = desktopAuthCallbackUri();

function token(overrides: Record<string, unknown> = {}) {
  return fakeJwt({
    iss: identityIssuer(config),
    sub: 'user_1',
    sid: 'session_1',
    client_id: CLIENT,
    exp: Math.floor(Date.now() / 1000) + 3600,
    ...overrides,
  });
}

function reply(body: unknown, status = 200) {
  return { status, json: async () => body } as Response;
}

let fetchMock: jest.Mock;
beforeEach(() => {
  localStorage.clear();
  resetIdentityConfigurationForTests();
  resetTokenStoreForTests();
  resetWorkOSForTests();
  setIdentityConfiguration(config);
  fetchMock = jest.fn();
  global.fetch = fetchMock;
});

describe('PKCE', () => {
  test.each([
    // RFC 7636, appendix B
    ['dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk', 'E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM'],
    ['a', 'ypeBEsobvcr6wjGzmiPcTaeG7_gUfE5yuYB3ha_uSLs'],
  ])('challenge of %s is %s', async (verifier, challenge) => {
    await expect(pkceChallenge(verifier)).resolves.toBe(challenge);
  });

  test('the authorize URL carries the challenge, S256, prompt login and the options', () => {
    const url = new URL(
      buildAuthorizeUrl(CLIENT, { state: 'st', verifier: 'v', challenge: 'ch' }, { provider: 'GoogleOAuth', signup: true, loginHint: 'a@b.c' }),
    );
    expect(url.pathname).toBe('/user_management/authorize');
    expect(Object.fromEntries(url.searchParams)).toEqual({
      client_id: CLIENT,
      provider: 'GoogleOAuth',
      redirect_uri: 'http://127.0.0.1:3000/login',
      response_type: 'code',
      state: 'st',
      code_challenge: 'ch',
      code_challenge_method: 'S256',
      prompt: 'login',
      screen_hint: 'sign-up',
      login_hint: 'a@b.c',
    });
  });
});

describe('callback check', () => {
  test('an exact callback gives its code', () => {
    expect(codeFromCallback(`${CALLBACK}?state=S&code=C`, 'S', CALLBACK)).toBe('C');
  });

  test.each([
    ['two states', `${CALLBACK}?state=S&state=S&code=C`],
    ['a foreign state', `${CALLBACK}?state=X&code=C`],
    ['no state', `${CALLBACK}?code=C`],
    ['an empty code', `${CALLBACK}?state=S&code=`],
    ['two codes', `${CALLBACK}?state=S&code=C&code=D`],
    ['an error', `${CALLBACK}?state=S&code=C&error=access_denied`],
    ['a fragment', `${CALLBACK}?state=S&code=C#x`],
    ['an empty fragment', `${CALLBACK}?state=S&code=C#`],
    ['user info', CALLBACK.replace('://', '://user:pw@') + '?state=S&code=C'],
    ['another path', `${CALLBACK}x?state=S&code=C`],
    ['another scheme', 'corvessa-other://auth/callback?state=S&code=C'],
    ['not a URL', 'nonsense'],
  ])('%s is refused', (_what, url) => {
    expect(() => codeFromCallback(url, 'S', CALLBACK)).toThrow('Sign-in did not complete');
  });
});

describe('token reply checks', () => {
  test.each([
    ['another client id', { client_id: 'client_Other' }],
    ['another issuer', { iss: 'https://elsewhere/user_management/client_Test1' }],
    ['a subject not starting user_', { sub: 'org_1' }],
    ['an empty sid', { sid: '' }],
    ['an expired token', { exp: Math.floor(Date.now() / 1000) - 10 }],
    ['a non-numeric exp', { exp: 'soon' }],
  ])('%s is refused', (_what, overrides) => {
    expect(() => checkTokenReply({ access_token: token(overrides), refresh_token: 'r' }, config)).toThrow(WorkOSExchangeError);
  });

  test('no refresh token is refused; a good reply gives the record', () => {
    expect(() => checkTokenReply({ access_token: token(), refresh_token: '' }, config)).toThrow(WorkOSExchangeError);
    const { record } = checkTokenReply({ access_token: token(), refresh_token: 'r' }, config);
    expect(record.refreshToken).toBe('r');
    expect(record.expiresAt % 1000).toBe(0);
  });
});

describe('sign-in', () => {
  test('the code is exchanged with its verifier and the token stored under the account id', async () => {
    let authorize = '';
    setDesktopBrowserLoginOpener(async (url) => {
      authorize = url;
      return `${CALLBACK}?state=${new URL(url).searchParams.get('state')}&code=the-code`;
    });
    fetchMock.mockResolvedValueOnce(
      reply({ access_token: token(), refresh_token: 'r-1', user: { email: 'a@b.c', first_name: 'Ada', last_name: 'L' } }),
    );
    const result = await loginWorkOS();
    const body = JSON.parse(fetchMock.mock.calls[0][1].body);
    expect(body).toMatchObject({ client_id: CLIENT, grant_type: 'authorization_code', code: 'the-code' });
    await expect(pkceChallenge(body.code_verifier)).resolves.toBe(new URL(authorize).searchParams.get('code_challenge'));
    expect(result.accountId).toBe(`${identityIssuer(config)}|user_1`);
    expect(result.user).toMatchObject({ sub: 'user_1', email: 'a@b.c', name: 'Ada L' });
    expect((await readToken(result.accountId))?.refreshToken).toBe('r-1');
  });

  test('a provider change during the exchange voids the sign-in', async () => {
    setDesktopBrowserLoginOpener(async (url) => `${CALLBACK}?state=${new URL(url).searchParams.get('state')}&code=c`);
    fetchMock.mockImplementationOnce(async () => {
      setIdentityConfiguration({ provider: 'auth0' });
      return reply({ access_token: token(), refresh_token: 'r' });
    });
    await expect(loginWorkOS()).rejects.toThrow('Sign-in provider changed');
  });

  test.each([
    [400, { error: 'invalid_grant' }, true],
    [401, { code: 'session_revoked' }, true],
    [400, { error: 'rate_limited' }, false],
    [503, { error: 'invalid_grant' }, false],
  ])('an exchange answered %d %j is rejected: %s', async (status, body, isRejected) => {
    setDesktopBrowserLoginOpener(async (url) => `${CALLBACK}?state=${new URL(url).searchParams.get('state')}&code=c`);
    fetchMock.mockResolvedValueOnce(reply(body, status));
    const error = await loginWorkOS().catch((e) => e);
    expect(error).toBeInstanceOf(WorkOSExchangeError);
    expect(error.rejected).toBe(isRejected);
    expect(error.message).toBe(isRejected ? 'WorkOS session ended' : 'WorkOS sign-in is temporarily unavailable');
  });
});

describe('per-account tokens', () => {
  const accountId = () => `${identityIssuer(config)}|user_1`;

  test('a token more than 30 s from expiry is served from storage; within 30 s it is refreshed', async () => {
    await storeToken(accountId(), { accessToken: token(), refreshToken: 'r-1', expiresAt: Date.now() + 31_000 });
    await expect(getWorkOSToken(accountId())).resolves.toMatchObject({ refreshToken: 'r-1' });
    expect(fetchMock).not.toHaveBeenCalled();

    await storeToken(accountId(), { accessToken: token(), refreshToken: 'r-1', expiresAt: Date.now() + 29_000 });
    fetchMock.mockResolvedValueOnce(reply({ access_token: token(), refresh_token: 'r-2' }));
    await expect(getWorkOSToken(accountId())).resolves.toMatchObject({ refreshToken: 'r-2' });
    expect(JSON.parse(fetchMock.mock.calls[0][1].body)).toEqual({ client_id: CLIENT, grant_type: 'refresh_token', refresh_token: 'r-1' });
    expect((await readToken(accountId()))?.refreshToken).toBe('r-2');
  });

  test('concurrent callers share one refresh, and a forced caller joins it', async () => {
    await storeToken(accountId(), { accessToken: token(), refreshToken: 'r-1', expiresAt: Date.now() + 3_600_000 });
    fetchMock.mockResolvedValue(reply({ access_token: token(), refresh_token: 'r-2' }));
    const [a, b] = await Promise.all([getWorkOSToken(accountId()), getWorkOSToken(accountId(), true)]);
    expect(a).toBe(b);
    expect(a.refreshToken).toBe('r-2');
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });

  test('a refresh that finds the refresh token rotated by another tab never overwrites it', async () => {
    await storeToken(accountId(), { accessToken: token(), refreshToken: 'r-1', expiresAt: Date.now() + 1000 });
    fetchMock.mockImplementationOnce(async () => {
      // Another tab rotated first and stored its own result.
      await storeToken(accountId(), { accessToken: token(), refreshToken: 'r-other', expiresAt: Date.now() + 3_600_000 });
      return reply({ access_token: token(), refresh_token: 'r-mine' });
    });
    const error = await getWorkOSToken(accountId()).catch((e) => e);
    expect(error).toBeInstanceOf(WorkOSExchangeError);
    expect(error.rejected).toBe(false);
    expect((await readToken(accountId()))?.refreshToken).toBe('r-other');
  });

  test.each([
    ['no stored token', undefined],
    ['a token of another subject', { accessToken: token({ sub: 'user_2' }), refreshToken: 'r', expiresAt: Date.now() + 3_600_000 }],
    ['no refresh token', { accessToken: token(), expiresAt: Date.now() + 3_600_000 }],
  ])('%s fails as rejected', async (_what, record) => {
    if (record) await storeToken(accountId(), record);
    const error = await getWorkOSToken(accountId()).catch((e) => e);
    expect(error.rejected).toBe(true);
  });

  test('removing the session drops the token and revokes it with the service, errors ignored', async () => {
    await storeToken(accountId(), { accessToken: token(), refreshToken: 'r-1', expiresAt: Date.now() + 3_600_000 });
    fetchMock.mockRejectedValueOnce(new TypeError('offline'));
    await expect(removeWorkOSSession(accountId())).resolves.toBeUndefined();
    await expect(readToken(accountId())).resolves.toBeUndefined();
    const [url, init] = fetchMock.mock.calls[0];
    expect(url).toBe('http://127.0.0.1:3000/api/v1/auth-sessions/logout');
    expect(init.method).toBe('POST');
    expect(init.body).toBeUndefined();
    expect(init.headers.Authorization).toMatch(/^Bearer /);
  });
});
