import '../testing/env';

import { getActiveAccountId, getStoredAccounts, saveAccounts, setActiveAccountId } from '@/lib/accounts';

import { resetIdentityConfigurationForTests, setIdentityConfiguration } from '../config';
import { installLocks, MemoryLockManager } from '../testing/locks';
import { resetCookieStateForTests } from './coordination';
import { resetCookieSessionForTests, SESSION_GONE_MESSAGE, startCookieSession } from './session';

const ISSUER = 'http://127.0.0.1:3000/user_management/client_T';
const account = (n: number) => ({ session_id: `s${n}`, account_id: `user_${n}`, name: `U${n}`, email: `u${n}@example.com`, email_verified: true });

let accountsReply: () => Promise<Response>;
beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  installLocks(new MemoryLockManager());
  resetIdentityConfigurationForTests();
  resetCookieStateForTests();
  resetCookieSessionForTests();
  setIdentityConfiguration({ provider: 'workos', workosClientId: 'client_T' });
  accountsReply = async () => ({ status: 200, text: async () => JSON.stringify({ accounts: [account(1), account(2)] }) }) as Response;
  global.fetch = jest.fn(async () => accountsReply()) as unknown as typeof fetch;
});

function env(url: string) {
  const u = new URL(url, 'http://127.0.0.1:3000');
  const replaced: string[] = [];
  return { replaced, env: { location: { pathname: u.pathname, search: u.search, hash: u.hash }, replaceUrl: (x: string) => replaced.push(x), reload: jest.fn() } };
}

describe('cookie provider start', () => {
  test('a returned session id picks its account, makes it active, keeps a safe return route and clears the query', async () => {
    const { env: e, replaced } = env('/login?session_id=s2&return_to=%2Fh%2Froom-9');
    const start = await startCookieSession(e);
    expect(start.account?.session_id).toBe('s2');
    expect(start.returnRoute).toBe('/h/room-9');
    expect(getActiveAccountId()).toBe(`${ISSUER}|user_2`);
    expect(replaced).toEqual(['/login']);
    expect(getStoredAccounts().map((a) => [a.id, a.cookieBacked])).toEqual([
      [`${ISSUER}|user_1`, true],
      [`${ISSUER}|user_2`, true],
    ]);
  });

  test.each([
    ['//evil.example', '/'],
    ['https://evil.example/h/1', '/'],
    ['/\\evil', '/'],
  ])('return_to %j is replaced by %j', async (returnTo, expected) => {
    const { env: e } = env(`/login?session_id=s1&return_to=${encodeURIComponent(returnTo)}`);
    expect((await startCookieSession(e)).returnRoute).toBe(expected);
  });

  test('account_limit with a signed-in account is a notice, and the account stays', async () => {
    saveAccounts([{ id: `${ISSUER}|user_1`, user: { sub: 'user_1' }, lastUsed: 1, cookieBacked: true }]);
    setActiveAccountId(`${ISSUER}|user_1`);
    const { env: e } = env('/login?auth_error=account_limit&return_to=%2F');
    const start = await startCookieSession(e);
    expect(start.account?.session_id).toBe('s1');
    expect(start.error).toBeUndefined();
    expect(start.notice).toEqual({ text: 'You can add up to 3 profiles.', detail: 'Log out of a profile to add another.' });
  });

  test('another auth_error without an account is the error "Sign-in failed. Please try again."', async () => {
    accountsReply = async () => ({ status: 200, text: async () => '{"accounts":[]}' }) as Response;
    const start = await startCookieSession(env('/login?auth_error=access_denied').env);
    expect(start.account).toBeUndefined();
    expect((start.error as Error).message).toBe('Sign-in failed. Please try again.');
  });

  test('a session id the service no longer lists fails with its own message', async () => {
    const start = await startCookieSession(env('/login?session_id=gone&return_to=%2F').env);
    expect(start.account).toBeUndefined();
    expect((start.error as Error).message).toBe(SESSION_GONE_MESSAGE);
  });

  test('a transient failure keeps the stored cookie-backed account; a non-transient one does not', async () => {
    saveAccounts([{ id: `${ISSUER}|user_1`, user: { sub: 'user_1', email: 'u1@example.com' }, lastUsed: 1, cookieBacked: true }]);
    setActiveAccountId(`${ISSUER}|user_1`);
    accountsReply = async () => ({ status: 503, text: async () => '{"error":"down"}' }) as Response;
    const transient = await startCookieSession(env('/h/room-1').env);
    expect(transient.account).toMatchObject({ session_id: '', account_id: 'user_1' });
    expect(transient.returnRoute).toBe('/h/room-1');

    accountsReply = async () => ({ status: 400, text: async () => '{"error":"bad"}' }) as Response;
    const fatal = await startCookieSession(env('/h/room-1').env);
    expect(fatal.account).toBeUndefined();
    expect(fatal.error).toMatchObject({ code: 'bad' });
  });

  test('without Web Locks the start fails unsupported_browser', async () => {
    installLocks(undefined);
    const start = await startCookieSession(env('/').env);
    expect(start.error).toMatchObject({ code: 'unsupported_browser' });
  });
});
