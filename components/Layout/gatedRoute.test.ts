import { gatedRoute, hrefOfNavigationState, loginRedirectFor } from './ProtectedGate';

const room = (params: object) => ({ name: '[roomId]', params });

describe('the return target of a signed-out visit', () => {
  it.each([
    [
      'mounted navigators',
      { routes: [{ name: '(protected)', state: { routes: [{ name: '(tabs)', state: { routes: [{ name: 'h', state: { index: 1, routes: [{ name: 'index' }, room({ roomId: 'room-42' })] } }] } }] } }] },
      '/h/room-42',
    ],
    [
      'a navigation into navigators not mounted yet (a deep link arriving on /login)',
      {
        routes: [
          {
            name: '__root',
            state: {
              index: 1,
              routes: [
                { name: '(auth)/login', params: { returnTo: '/login' } },
                { name: '(protected)', params: { screen: '(tabs)', params: { screen: 'h', params: { screen: '[roomId]', params: { roomId: 'room-42' } } } } },
              ],
            },
          },
        ],
      },
      '/h/room-42',
    ],
    [
      'the query of the route',
      { routes: [{ name: '(protected)', state: { routes: [{ name: '(tabs)', state: { routes: [{ name: 'settings', state: { routes: [{ name: 'billing', params: { x: '1' } }] } }] } }] } }] },
      '/settings/billing?x=1',
    ],
    ['an id that needs escaping', { routes: [{ name: '(protected)', params: { screen: '(tabs)', params: { screen: 'h', params: { screen: '[roomId]', params: { roomId: 'a b/c' } } } } }] }, '/h/a%20b%2Fc'],
    ['a catch-all segment', { routes: [{ name: '(public)', state: { routes: [{ name: 'f/[...path]', params: { path: ['a', 'b'], y: '2' } }] } }] }, '/f/a/b?y=2'],
    ['a pre-rendered page whose dynamic segment has no value yet', { routes: [{ name: '(protected)', state: { routes: [{ name: '(tabs)', state: { routes: [{ name: 'h', state: { routes: [room({})] } }] } }] } }] }, undefined],
    ['no state yet', undefined, undefined],
  ])('%s', (_, state, expected) => {
    expect(hrefOfNavigationState(state as never)).toBe(expected);
  });

  it.each([
    ['the router leads on a client-side navigation', '/h/room-42', { pathname: '/login', search: '?returnTo=%2Flogin' }, { pathname: '/h/room-42', search: '' }],
    ['the router keeps its query', '/settings/billing?x=1', { pathname: '/settings/billing', search: '?x=1' }, { pathname: '/settings/billing', search: '?x=1' }],
    ['without a router address the address bar is used', undefined, { pathname: '/h/room-42', search: '?x=1' }, { pathname: '/h/room-42', search: '?x=1' }],
    ['with neither, the start', undefined, undefined, { pathname: '/', search: '' }],
  ])('%s', (_, href, address, expected) => {
    expect(gatedRoute(href, address)).toEqual(expected);
  });

  it.each([
    ['/h/room-42', '', false, '/login?returnTo=%2Fh%2Froom-42'],
    ['/h/room-42', '', true, '/login?returnTo=%2Fh%2Froom-42'],
    ['/', '', true, '/login'],
    ['/settings/billing', '?x=1&code=c&state=s', false, '/login?returnTo=%2Fsettings%2Fbilling%3Fx%3D1'],
  ])('%s%s (desktop %s) goes to %s', (path, search, desktop, expected) => {
    expect(loginRedirectFor(path, search, desktop)).toBe(expected);
  });
});
