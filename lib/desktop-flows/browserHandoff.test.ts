import { workosApiOrigin } from '@/lib/identity';

import { DESKTOP_BROWSER_HANDOFF_KEY, readDesktopBrowserHandoff, type HandoffStorage } from './browserHandoff';

const PAGE = 'https://app.example.test';
const WORKOS = { provider: 'workos' as const, workosClientId: 'client_local' };
const NOW = 1_000_000;

function authorizeUrl(overrides: Record<string, string | string[] | null> = {}): string {
  const url = new URL(`${workosApiOrigin()}/user_management/authorize`);
  const params: Record<string, string | string[] | null> = {
    client_id: 'client_local',
    redirect_uri: `${PAGE}/login`,
    response_type: 'code',
    state: 'st',
    code_challenge: 'ch',
    code_challenge_method: 'S256',
    ...overrides,
  };
  for (const [key, value] of Object.entries(params)) {
    if (value === null) continue;
    for (const v of Array.isArray(value) ? value : [value]) url.searchParams.append(key, v);
  }
  return url.toString();
}

function startPage(authorize: string | string[], scheme: string | string[] = 'corvessachat'): string {
  const f = new URLSearchParams();
  for (const a of Array.isArray(authorize) ? authorize : [authorize]) f.append('desktop_authorize', a);
  for (const s of Array.isArray(scheme) ? scheme : [scheme]) f.append('desktop_scheme', s);
  return `${PAGE}/login#${f.toString()}`;
}

function memoryStorage(stored?: unknown): HandoffStorage & { items: Map<string, string> } {
  const items = new Map<string, string>();
  if (stored !== undefined) items.set(DESKTOP_BROWSER_HANDOFF_KEY, typeof stored === 'string' ? stored : JSON.stringify(stored));
  return {
    items,
    getItem: (k) => items.get(k) ?? null,
    setItem: (k, v) => void items.set(k, v),
    removeItem: (k) => void items.delete(k),
  };
}

describe('authorize leg', () => {
  test('a sound start page gives the authorize URL and a hand-off for 300 s', () => {
    const url = authorizeUrl({ response_mode: 'query' });
    expect(readDesktopBrowserHandoff(startPage(url), memoryStorage(), NOW, WORKOS)).toEqual({
      kind: 'authorize',
      url,
      pending: { state: 'st', scheme: 'corvessachat', expiresAt: NOW + 300000 },
    });
  });

  test.each([
    ['an unknown scheme', startPage(authorizeUrl(), 'corvessa-storybook')],
    ['two schemes', startPage(authorizeUrl(), ['corvessachat', 'chat.corvessa'])],
    ['two authorize URLs', startPage([authorizeUrl(), authorizeUrl()])],
    ['a second state', startPage(authorizeUrl({ state: ['st', 'other'] }))],
    ['an empty code challenge', startPage(authorizeUrl({ code_challenge: '' }))],
    ['no code challenge method', startPage(authorizeUrl({ code_challenge_method: null }))],
    ['a plain challenge', startPage(authorizeUrl({ code_challenge_method: 'plain' }))],
    ['response mode fragment', startPage(authorizeUrl({ response_mode: 'fragment' }))],
    ['two response modes', startPage(authorizeUrl({ response_mode: ['query', 'query'] }))],
    ['a token response', startPage(authorizeUrl({ response_type: 'token' }))],
    ['a redirect on another origin', startPage(authorizeUrl({ redirect_uri: 'https://evil.example/login' }))],
    ['a redirect to another path', startPage(authorizeUrl({ redirect_uri: `${PAGE}/elsewhere` }))],
    ['another client', startPage(authorizeUrl({ client_id: 'client_other' }))],
    ['another provider origin', startPage(authorizeUrl().replace(workosApiOrigin(), 'https://idp.evil.example'))],
    ['another provider path', startPage(authorizeUrl().replace('/user_management/authorize', '/authorize'))],
    ['user info', startPage(authorizeUrl().replace('://', '://user:pw@'))],
    ['a fragment on the authorize URL', startPage(`${authorizeUrl()}#x`)],
    ['an unparsable authorize URL', startPage('not a url')],
  ])('%s is invalid', (_name, page) => {
    expect(readDesktopBrowserHandoff(page, memoryStorage(), NOW, WORKOS)).toEqual({ kind: 'invalid' });
  });

  test('the WorkOS URL is refused when the configuration names Auth0', () => {
    expect(readDesktopBrowserHandoff(startPage(authorizeUrl()), memoryStorage(), NOW, { provider: 'auth0' })).toEqual({ kind: 'invalid' });
  });

  test('pages other than /login are no hand-off pages', () => {
    expect(readDesktopBrowserHandoff(startPage(authorizeUrl()).replace('/login', '/h/1'), memoryStorage(), NOW, WORKOS)).toBeUndefined();
  });
});

describe('callback leg', () => {
  const pending = { state: 'st', scheme: 'corvessachat', expiresAt: NOW + 1000 };

  test.each([
    ['a code', '?state=st&code=c&iss=https%3A%2F%2Fidp', 'corvessachat://auth/callback?state=st&code=c&iss=https%3A%2F%2Fidp', false],
    ['an error', '?state=st&error=access_denied&error_description=No+thanks', 'corvessachat://auth/callback?state=st&error=access_denied&error_description=No+thanks', true],
    ['other keys dropped', '?state=st&code=c&extra=1', 'corvessachat://auth/callback?state=st&code=c', false],
  ])('%s gives the callback link', (_name, query, url, failed) => {
    expect(readDesktopBrowserHandoff(`${PAGE}/login${query}`, memoryStorage(pending), NOW, WORKOS)).toEqual({ kind: 'callback', url, failed });
  });

  test.each([
    ['both code and error', '?state=st&code=c&error=e', pending],
    ['neither code nor error', '?state=st', pending],
    ['an empty code', '?state=st&code=', pending],
    ['two states', '?state=st&state=x&code=c', pending],
    ['two codes', '?state=st&code=c&code=d', pending],
    ['two issuers', '?state=st&code=c&iss=a&iss=b', pending],
    ['a fragment', '?state=st&code=c#frag', pending],
    ['an expired hand-off', '?state=st&code=c', { ...pending, expiresAt: NOW }],
  ])('%s is invalid', (_name, query, stored) => {
    expect(readDesktopBrowserHandoff(`${PAGE}/login${query}`, memoryStorage(stored), NOW, WORKOS)).toEqual({ kind: 'invalid' });
  });

  test.each([
    ['no stored hand-off', '?state=st&code=c', undefined],
    ['another state', '?state=other&code=c', pending],
    ['a plain login page', '', pending],
    ['a stored hand-off of an unknown scheme', '?state=st&code=c', { ...pending, scheme: 'javascript' }],
    ['a stored hand-off without state', '?state=&code=c', { ...pending, state: '' }],
    ['a stored hand-off with a text expiry', '?state=st&code=c', { ...pending, expiresAt: 'soon' }],
    ['a stored value that is no JSON', '?state=st&code=c', '{'],
  ])('%s leaves the ordinary login page', (_name, query, stored) => {
    expect(readDesktopBrowserHandoff(`${PAGE}/login${query}`, memoryStorage(stored), NOW, WORKOS)).toBeUndefined();
  });
});
