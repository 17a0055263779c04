import './testing/env';

import { classifyAccountId, cleanUpForeignIssuers, setAuth0TenantAliases } from './issuerCleanup';
import { tokenStorageKey } from './tokenStore';

const HOST = 'tenant.example';
beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  setAuth0TenantAliases([[HOST, 'login.tenant.example']]);
});

describe('issuer clean-up', () => {
  test.each([
    [`https://${HOST}/|auth0|1`, 'current'],
    ['https://login.tenant.example/|auth0|1', 'same-tenant'],
    ['https://other.example/|auth0|1', 'foreign'],
    ['http://127.0.0.1:3000/user_management/client_x|user_1', 'unparsable'],
  ])('%s is %s', (id, kind) => {
    expect(classifyAccountId(id, HOST)).toBe(kind);
  });

  test('foreign accounts go with their data, same-tenant ones move to the current host', () => {
    const mine = `https://${HOST}/|auth0|1`;
    const alias = 'https://login.tenant.example/|auth0|2';
    const foreign = 'https://other.example/|auth0|3';
    localStorage.setItem('multiAccounts', JSON.stringify([{ id: mine }, { id: alias }, { id: foreign }]));
    localStorage.setItem('activeAccountId', JSON.stringify(alias));
    localStorage.setItem(tokenStorageKey(alias), 'sealed-2');
    localStorage.setItem(tokenStorageKey(foreign), 'sealed-3');
    localStorage.setItem(`@@corvessa_sdk_session@@::${foreign}`, 'snap-3');
    const report = cleanUpForeignIssuers(HOST);
    const moved = `https://${HOST}/|auth0|2`;
    expect(JSON.parse(localStorage.getItem('multiAccounts')!)).toEqual([{ id: mine }, { id: moved }]);
    expect(JSON.parse(localStorage.getItem('activeAccountId')!)).toBe(moved);
    expect(localStorage.getItem(tokenStorageKey(moved))).toBe('sealed-2');
    expect(localStorage.getItem(tokenStorageKey(foreign))).toBeNull();
    expect(localStorage.getItem(`@@corvessa_sdk_session@@::${foreign}`)).toBeNull();
    expect(report.removed).toEqual([foreign]);
  });

  test('an unreadable account list wipes accounts, active ids, snapshots, SDK cache and tokens', () => {
    localStorage.setItem('multiAccounts', '{not json');
    localStorage.setItem('activeAccountId', '"x"');
    localStorage.setItem('@@auth0spajs@@::c', '{}');
    localStorage.setItem('activeAccountToken_abc', 'z');
    localStorage.setItem('@@corvessa_sdk_session@@::a', 's');
    localStorage.setItem('language', '"de"');
    expect(cleanUpForeignIssuers(HOST).wiped).toBe(true);
    expect(Object.keys(localStorage)).toEqual(['language']);
  });

  test('a foreign active id leaves no active id, so the SDK cache is cleared', () => {
    localStorage.setItem('multiAccounts', JSON.stringify([{ id: 'https://other.example/|auth0|3' }]));
    sessionStorage.setItem('session_activeAccountId', JSON.stringify('https://other.example/|auth0|3'));
    localStorage.setItem('@@auth0spajs@@::c', '{}');
    cleanUpForeignIssuers(HOST);
    expect(sessionStorage.getItem('session_activeAccountId')).toBeNull();
    expect(localStorage.getItem('@@auth0spajs@@::c')).toBeNull();
  });
});
