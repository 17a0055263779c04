import './testing/env';
import 'fake-indexeddb/auto';

import { getStoredAccounts, saveAccounts, setActiveAccountId } from '@/lib/accounts';
import { UserStore, WelcomeConfettiPendingStore } from '@/lib/storage';

import { resetIdentityConfigurationForTests, setIdentityConfiguration } from './config';
import { resetFlagsForTests, setAddAccountInProgress } from './flags';
import { postInitAuth } from './postInitAuth';
import { consumeLoginReplay, markLoginReplay, REPLAY_WINDOW_MS } from './loginReplay';
import { resetTokenStoreForTests, storeToken } from './tokenStore';
import { queryClient } from '@/lib/query';

const ME = 'https://tenant.example/|auth0|me';
const OTHER = 'https://tenant.example/|auth0|other';
const USER = { id: '6f1d2a4e-1111-4222-8333-444455556666', email: 'me@example.com' };

function respond(status: number, body: unknown) {
  return { status, text: async () => (typeof body === 'string' ? body : JSON.stringify(body)) } as Response;
}

let fetchMock: jest.Mock;
beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  resetFlagsForTests();
  resetIdentityConfigurationForTests();
  resetTokenStoreForTests();
  setIdentityConfiguration({ provider: 'auth0' });
  fetchMock = jest.fn();
  global.fetch = fetchMock;
});

function activeAccount(id = ME) {
  saveAccounts([{ id, user: { sub: id.split('|').pop() }, lastUsed: 1 }]);
  setActiveAccountId(id);
}

describe('postInitAuth', () => {
  test('upserts with PUT /api/v1/users, stores the user, copies it into the active account, marks the welcome', async () => {
    activeAccount();
    fetchMock.mockResolvedValueOnce(respond(200, { success: true, user: USER, show_welcome: true }));
    await expect(postInitAuth({ accountId: ME, online: true })).resolves.toEqual({ kind: 'upserted', user: USER });
    const [url, init] = fetchMock.mock.calls[0];
    expect([url, init.method, init.body]).toEqual(['http://127.0.0.1:3000/api/v1/users', 'PUT', undefined]);
    expect(UserStore.getItem()).toEqual(USER);
    expect(getStoredAccounts()[0].internalUser).toEqual(USER);
    expect(WelcomeConfettiPendingStore.getItem()).toBe(true);
  });

  test.each([
    ['ACCOUNT_DELETED', undefined, { kind: 'deleted' }],
    ['ACCOUNT_EMAIL_NOT_ALLOWED', undefined, { kind: 'restricted', restriction: 'email_not_allowed' }],
    ['ACCOUNT_DISABLED', undefined, { kind: 'restricted', restriction: 'disabled' }],
    ['ACCOUNT_WAITLISTED', undefined, { kind: 'restricted', restriction: 'waitlisted' }],
    ['EMAIL_NOT_VERIFIED', undefined, { kind: 'unverified' }],
    ['EMAIL_CLAIM_MISSING', false, { kind: 'unverified' }],
    ['SOMETHING_ELSE', undefined, { kind: 'initError' }],
  ])('a 403 with code %s (email verified %s) gives %j', async (code, emailVerified, expected) => {
    fetchMock.mockResolvedValue(respond(403, { error: 'no', code }));
    const outcome = await postInitAuth({ accountId: ME, emailVerified, online: true });
    expect(outcome).toMatchObject(expected);
  });

  test('no user in the reply is an initError "User not found"', async () => {
    fetchMock.mockResolvedValueOnce(respond(200, { success: true }));
    const outcome = await postInitAuth({ accountId: ME, online: true });
    expect(outcome.kind).toBe('initError');
    expect((outcome as { error: Error }).error.message).toBe('User not found');
  });

  test.each([
    ['a network failure', () => Promise.reject(new TypeError('Failed to fetch'))],
    ['an invalid JSON reply', () => Promise.resolve(respond(502, '<html>'))],
  ])('%s serves the cached session when usable, else is a networkError', async (_what, fail) => {
    fetchMock.mockImplementation(fail);
    expect((await postInitAuth({ accountId: ME, online: true })).kind).toBe('networkError');

    activeAccount();
    UserStore.setItem(USER);
    await storeToken(ME, { accessToken: 'a', expiresAt: Date.now() + 3_600_000 });
    await expect(postInitAuth({ accountId: ME, online: true })).resolves.toEqual({ kind: 'cache', user: USER });
  });

  test('offline with a cached session restores it without asking the service', async () => {
    activeAccount();
    UserStore.setItem(USER);
    await expect(postInitAuth({ accountId: ME, online: false })).resolves.toEqual({ kind: 'cache', user: USER });
    expect(fetchMock).not.toHaveBeenCalled();
  });

  test('a stored numeric user id is a legacy id: removed, and reported so the session is logged out', async () => {
    UserStore.setItem({ id: '12345' });
    const outcome = await postInitAuth({ accountId: ME, online: true });
    expect(outcome.kind).toBe('legacyUserId');
    expect((outcome as { error: Error }).error.message).toBe('User has legacy BigInt ID and needs to be logged out');
    expect(UserStore.getItem()).toBeUndefined();
  });

  test('another active identity keeps the stored user unless an added sign-in is under way', async () => {
    activeAccount(OTHER);
    await expect(postInitAuth({ accountId: ME, online: true })).resolves.toEqual({ kind: 'skipped' });
    expect(fetchMock).not.toHaveBeenCalled();
    setAddAccountInProgress(true);
    fetchMock.mockResolvedValueOnce(respond(200, { user: USER }));
    await expect(postInitAuth({ accountId: ME, online: true })).resolves.toMatchObject({ kind: 'upserted' });
    expect(getStoredAccounts()[0].internalUser).toBeUndefined();
  });

  test('a provider change while the upsert runs gives "skipped"', async () => {
    fetchMock.mockImplementationOnce(async () => {
      setIdentityConfiguration({ provider: 'workos', workosClientId: 'client_X' });
      return respond(200, { user: USER });
    });
    await expect(postInitAuth({ accountId: ME, online: true })).resolves.toEqual({ kind: 'skipped' });
    expect(UserStore.getItem()).toBeUndefined();
  });
});

describe('login replay', () => {
  afterEach(() => jest.restoreAllMocks());

  test.each([
    ['/h/room-1', 'room-1'],
    ['/n/abc/r/room-2?x=1', 'room-2'],
    ['/live/room-3', 'room-3'],
    ['/settings/account', undefined],
  ])('returning to %s replays %s once and drops its cached data', (route, roomId) => {
    queryClient.setQueryData(['rooms', 'detail', roomId ?? 'none'], { id: roomId });
    queryClient.setQueryData(['rooms', 'detail', 'elsewhere'], { id: 'elsewhere' });
    markLoginReplay(route);
    if (roomId) {
      expect(queryClient.getQueryData(['rooms', 'detail', roomId])).toBeUndefined();
      expect(consumeLoginReplay(roomId)).toBe(true);
      expect(consumeLoginReplay(roomId)).toBe(false);
    }
    expect(queryClient.getQueryData(['rooms', 'detail', 'elsewhere'])).toEqual({ id: 'elsewhere' });
  });

  test('a check after the replay window reports nothing', () => {
    const now = jest.spyOn(Date, 'now').mockReturnValue(1_000_000);
    markLoginReplay('/h/late');
    now.mockReturnValue(1_000_000 + REPLAY_WINDOW_MS + 1);
    expect(consumeLoginReplay('late')).toBe(false);
  });
});

