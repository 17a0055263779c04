import {
  ACTIVE_ACCOUNT_ID,
  MULTI_ACCOUNTS,
  SESSION_ACTIVE_ACCOUNT_ID,
  SESSION_CURRENT_USER,
  UserStore,
} from '@/lib/storage';

import { getAccountDisplayName, getEffectiveActiveAccountId, isProfileOfAccount } from './accountInfo';
import { LOGOUT_REQUESTS, logoutRequest } from './requests';
import { clearAllAccounts, getActiveAccountId, getStoredAccounts, mostRecentlyUsedAccount, removeAccount, saveAccounts, setActiveAccountId } from './store';
import type { StoredAccount } from './types';

const account = (id: string, lastUsed: number, extra: Partial<StoredAccount> = {}): StoredAccount => ({
  id,
  user: { sub: id.split('|')[1], email: `${id.split('|')[1]}@example.com`, name: `Person ${id}` },
  internalUser: { id: `u-${id.split('|')[1]}` },
  lastUsed,
  ...extra,
});

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
});

describe('account store', () => {
  it('removing the active account of three leaves the one with the greatest lastUsed to switch to', () => {
    saveAccounts([account('iss|a', 300), account('iss|b', 100), account('iss|c', 200)]);
    setActiveAccountId('iss|b');
    // Activation stamps lastUsed now: b is the newest until it goes.
    expect(mostRecentlyUsedAccount()?.id).toBe('iss|b');
    removeAccount('iss|b');
    expect(getStoredAccounts().map((a) => a.id)).toEqual(['iss|a', 'iss|c']);
    expect(getActiveAccountId()).toBeUndefined();
    expect(mostRecentlyUsedAccount()?.id).toBe('iss|a');
  });

  it('the tab keeps its own active account over the shared default', () => {
    saveAccounts([account('iss|a', 1), account('iss|b', 2)]);
    setActiveAccountId('iss|a');
    localStorage.setItem(ACTIVE_ACCOUNT_ID, JSON.stringify('iss|b'));
    expect(getActiveAccountId()).toBe('iss|a');
    sessionStorage.clear();
    expect(getActiveAccountId()).toBe('iss|b');
    expect(JSON.parse(sessionStorage.getItem(SESSION_ACTIVE_ACCOUNT_ID)!)).toBe('iss|b');
  });

  it('clearing all accounts removes the account keys and every logout-marked store', () => {
    saveAccounts([account('iss|a', 1), account('iss|b', 2)]);
    setActiveAccountId('iss|a');
    UserStore.setItem({ id: 'u-a' });
    localStorage.setItem('u-a:activeWorkspaceId', JSON.stringify('w1'));
    localStorage.setItem('u-b:drafts', JSON.stringify({ r: 'x' }));
    localStorage.setItem('u-a:colorMode', JSON.stringify('dark'));
    clearAllAccounts();
    for (const key of [MULTI_ACCOUNTS, ACTIVE_ACCOUNT_ID, 'currentUser', 'u-a:activeWorkspaceId', 'u-b:drafts']) expect(localStorage.getItem(key)).toBeNull();
    for (const key of [SESSION_ACTIVE_ACCOUNT_ID, SESSION_CURRENT_USER]) expect(sessionStorage.getItem(key)).toBeNull();
    // Preferences are not marked for logout and stay.
    expect(localStorage.getItem('u-a:colorMode')).toBe(JSON.stringify('dark'));
  });

  it.each([
    [['iss|a', 'iss|b'], 'iss|b', 'iss|a', 'iss|b'],
    [['iss|a'], 'iss|x', 'iss|a', 'iss|a'],
    [['iss|a'], 'iss|x', 'iss|y', 'iss|x'],
    [[], null, null, undefined],
  ])('effective active id of %j, preferring %s then %s, is %s', (ids, preferred, fallback, expected) => {
    expect(getEffectiveActiveAccountId(ids.map((id) => account(id, 0)), preferred, fallback)).toBe(expected);
  });

  it('matches a profile by service user id, else by e-mail ignoring case, else by account id', () => {
    const withUser = account('iss|a', 0);
    expect(isProfileOfAccount(withUser, { id: 'u-a' })).toBe(true);
    expect(isProfileOfAccount(withUser, { id: 'u-z', email: 'a@example.com' })).toBe(false);
    const noUser = account('iss|a', 0, { internalUser: undefined });
    expect(isProfileOfAccount(noUser, { id: 'u-z', email: ' A@Example.com ' })).toBe(true);
    expect(isProfileOfAccount(noUser, { id: 'u-z', email: 'b@example.com' }, 'iss|a')).toBe(true);
    expect(isProfileOfAccount(noUser, { id: 'u-z', email: 'b@example.com' }, 'iss|b')).toBe(false);
  });

  it.each([
    [{ internalUser: { id: 'u', name: 'Service Name' } }, 'Service Name'],
    [{ internalUser: { id: 'u' } }, 'Person iss|a'],
    [{ internalUser: { id: 'u' }, user: { sub: 'a', email: 'only@example.com' } }, 'only@example.com'],
    [{ internalUser: undefined, user: { sub: 'a' } }, 'Unknown'],
  ])('display name of %j is %s', (extra, name) => {
    expect(getAccountDisplayName(account('iss|a', 0, extra as Partial<StoredAccount>))).toBe(name);
  });
});

describe('logout requests', () => {
  it('gives a fresh object for every request and keeps the table values', () => {
    const a = logoutRequest('profileMenuSignOut');
    const b = logoutRequest('profileMenuSignOut');
    expect(a).not.toBe(b);
    expect(a).toEqual({ reason: 'user_sign_out', source: 'profile_menu', initiator: 'user' });
    expect(LOGOUT_REQUESTS.apiTokenExpired).toEqual({ reason: 'api_token_expired', source: 'api_response', initiator: 'system' });
    expect(logoutRequest('accountRemoved', 'boom')).toEqual({ reason: 'account_removed', source: 'account_sync', initiator: 'system', error: 'boom' });
  });
});
