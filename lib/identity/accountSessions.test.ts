import { AUTH_CALLBACK_PARAMS, routeWithoutAuthParams } from './errorRoute';

describe('error routes', () => {
  it.each([
    ['/settings/billing', '?x=1&code=abc&state=s', '', '/settings/billing?x=1'],
    ['/h', `?${AUTH_CALLBACK_PARAMS.map((p) => `${p}=1`).join('&')}`, '#m1', '/h#m1'],
    ['/login', '?session_id=s&return_to=%2Fh&returnTo=%2Fr', '', '/login?returnTo=%2Fr'],
    ['/h', '?session_id=s', '', '/h?session_id=s'],
  ])('%s%s%s is remembered as %s', (path, search, hash, expected) => {
    expect(routeWithoutAuthParams(path, search, hash)).toBe(expected);
  });
});

describe('tokens of other accounts', () => {
  const { accessTokenFromSnapshot } = jest.requireActual('./otherAccountUnread') as typeof import('./otherAccountUnread');
  it('takes the first unexpired access token that is not the user entry', () => {
    const now = 1_000_000;
    const entries = {
      '@@auth0spajs@@::client::@@user@@': JSON.stringify({ body: { access_token: 'user-entry' }, expiresAt: now + 100 }),
      '@@auth0spajs@@::client::aud::old': JSON.stringify({ body: { access_token: 'expired' }, expiresAt: now - 1 }),
      '@@auth0spajs@@::client::aud::scope': JSON.stringify({ body: { access_token: 'live' }, expiresAt: now + 60 }),
    };
    expect(accessTokenFromSnapshot(entries, now)).toBe('live');
    expect(accessTokenFromSnapshot({ x: 'not json', y: JSON.stringify({ body: { access_token: 42 }, expiresAt: now + 60 }) }, now)).toBeUndefined();
  });
});
