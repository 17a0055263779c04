import { setAddAccountInProgress, setJustLoggedIn } from './flags';
import { ACCOUNT_SWITCH_TOAST, UserStore } from '@/lib/storage';

import { createAccountOperations, saveAccountOnLogin, type AccountProviderDeps, type SignInSnapshot } from './operations';
import {
  getActiveAccountId,
  getStoredAccounts,
  saveAccounts,
  setActiveAccountId,
  resetAuthTelemetryForTests,
  setAuthTelemetrySink,
  type AuthTelemetryEvent,
  type StoredAccount,
} from '@/lib/accounts';

jest.mock('@/lib/query', () => ({ purgeOfflineCaches: jest.fn(() => Promise.resolve()) }));

const account = (id: string, lastUsed: number): StoredAccount => ({ id, user: { sub: id.split('|')[1], email: `${id.split('|')[1]}@example.com` }, internalUser: { id: `u-${id}` }, lastUsed });

function deps(extra: Partial<AccountProviderDeps> = {}) {
  const d = {
    signedInAccountId: jest.fn(() => getActiveAccountId()),
    signedInUserId: jest.fn(() => undefined),
    providerLogout: jest.fn(() => Promise.resolve()),
    initialize: jest.fn(() => Promise.resolve()),
    setAccounts: jest.fn(),
    reloadAt: jest.fn(),
    ...extra,
  };
  return d;
}

let events: AuthTelemetryEvent[];
beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  resetAuthTelemetryForTests();
  events = [];
  setAuthTelemetrySink((e) => events.push(e));
  jest.spyOn(console, 'warn').mockImplementation(() => undefined);
});
afterEach(() => jest.restoreAllMocks());

function threeAccounts(activeId: string) {
  saveAccounts([account('iss|a', 100), account('iss|b', 300), account('iss|c', 200)]);
  sessionStorage.clear();
  localStorage.setItem('activeAccountId', JSON.stringify(activeId));
}

describe('token-path account operations', () => {
  it('removing the active account of three switches to the one with the greatest lastUsed', async () => {
    threeAccounts('iss|a');
    const d = deps();
    const ops = createAccountOperations(d);
    await expect(ops.removeAccount('iss|a')).resolves.toEqual({ loggedOut: false });
    expect(getActiveAccountId()).toBe('iss|b');
    expect(getStoredAccounts().map((a) => a.id)).toEqual(['iss|b', 'iss|c']);
    expect(UserStore.getItem()).toEqual({ id: 'u-iss|b' });
    expect(d.initialize).toHaveBeenCalledTimes(1);
    expect(d.providerLogout).not.toHaveBeenCalled();
    expect(events.map((e) => e.tags['auth.source'])).toEqual(['account_removal']);
  });

  it('removing the last account logs out with the same request', async () => {
    saveAccounts([account('iss|a', 1)]);
    setActiveAccountId('iss|a');
    const d = deps();
    const request = { reason: 'user_sign_out', source: 'profile_menu', initiator: 'user' } as const;
    await expect(createAccountOperations(d).removeAccount('iss|a', request)).resolves.toEqual({ loggedOut: true });
    expect(d.providerLogout).toHaveBeenCalledWith(request);
  });

  it('logout with its own provider sessions and other accounts left reloads at "/"', async () => {
    threeAccounts('iss|a');
    const removeProviderSession = jest.fn(() => Promise.resolve());
    const d = deps({ removeProviderSession });
    await createAccountOperations(d).handleLogout({ reason: 'user_sign_out', source: 'profile_menu', initiator: 'user' });
    expect(removeProviderSession).toHaveBeenCalledWith('iss|a');
    expect(d.reloadAt).toHaveBeenCalledWith('/');
    expect(d.providerLogout).not.toHaveBeenCalled();
    expect(events).toHaveLength(1);
  });

  it('switching to an account that is not stored fails', async () => {
    await expect(createAccountOperations(deps()).switchAccount('iss|x')).rejects.toThrow('Account iss|x not found');
  });

  it.each([
    ['the active account vanished while others remain', ['iss|b', 'iss|c'], 'iss|a', 'reload'],
    ['no account is left in storage', [], 'iss|a', 'logout'],
    ['the active account is still there', ['iss|a'], 'iss|a', 'nothing'],
  ])('focus check: %s', async (_name, ids, active, outcome) => {
    saveAccounts(ids.map((id, i) => account(id, i === 1 ? 500 : 10)));
    localStorage.setItem('activeAccountId', JSON.stringify(active));
    const d = deps();
    await createAccountOperations(d).checkOnFocus();
    expect(d.reloadAt).toHaveBeenCalledTimes(outcome === 'reload' ? 1 : 0);
    expect(d.providerLogout).toHaveBeenCalledTimes(outcome === 'logout' ? 1 : 0);
    if (outcome === 'reload') expect(getActiveAccountId()).toBe('iss|c');
    if (outcome === 'logout') expect(events[0].tags['auth.reason']).toBe('account_removed');
  });
});

describe('recording a new sign-in', () => {
  const snapshot = (user: SignInSnapshot['user'], extra: Partial<SignInSnapshot> = {}): SignInSnapshot => ({
    user,
    issuer: 'iss',
    isInitialized: true,
    isLoading: false,
    isEmailUnverified: false,
    isAccountDeleted: false,
    isRestricted: false,
    isSwitching: false,
    ...extra,
  });

  it('adds the first account after a sign-in and saves the switch toast', async () => {
    setJustLoggedIn(true);
    UserStore.setItem({ id: 'u1', email: 'Ada@Example.com ' });
    await expect(saveAccountOnLogin(snapshot({ sub: 'a', email: 'ada@example.com' }), jest.fn())).resolves.toBe('added');
    expect(getStoredAccounts()).toEqual([expect.objectContaining({ id: 'iss|a', internalUser: { id: 'u1', email: 'Ada@Example.com ' } })]);
    expect(sessionStorage.getItem(ACCOUNT_SWITCH_TOAST)).toContain('iss|a');
  });

  it('does not record a stored profile whose e-mail differs from the new identity', async () => {
    setJustLoggedIn(true);
    UserStore.setItem({ id: 'u1', email: 'someone-else@example.com' });
    await expect(saveAccountOnLogin(snapshot({ sub: 'a', email: 'ada@example.com' }), jest.fn())).resolves.toBe('refused');
    expect(getStoredAccounts()).toEqual([]);
  });

  it('accepts a WorkOS identity whose external id is the service user', async () => {
    setAddAccountInProgress(true);
    setActiveAccountId('iss|a');
    UserStore.setItem({ id: 'u9' });
    await expect(saveAccountOnLogin(snapshot({ sub: 'a', externalId: 'u9' }), jest.fn())).resolves.toBe('added');
  });

  it('switches to a stored account after a fresh sign-in into it', async () => {
    saveAccounts([account('iss|a', 1), account('iss|b', 2)]);
    setActiveAccountId('iss|a');
    setJustLoggedIn(true);
    const switchTo = jest.fn(() => Promise.resolve());
    await expect(saveAccountOnLogin(snapshot({ sub: 'b' }), switchTo)).resolves.toBe('switched');
    expect(switchTo).toHaveBeenCalledWith('iss|b');
  });

  it.each([
    ['loading', { isLoading: true }],
    ['unverified', { isEmailUnverified: true }],
    ['switching', { isSwitching: true }],
    ['not initialised', { isInitialized: false }],
  ])('waits while %s', async (_name, extra) => {
    setJustLoggedIn(true);
    UserStore.setItem({ id: 'u1', email: 'ada@example.com' });
    await expect(saveAccountOnLogin(snapshot({ sub: 'a', email: 'ada@example.com' }, extra), jest.fn())).resolves.toBe('skipped');
  });
});
