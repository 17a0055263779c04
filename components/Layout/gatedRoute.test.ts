import { gatedRoute, loginRedirectFor, routeQueryOf } from './ProtectedGate';

describe('the return target of a signed-out visit', () => {
  it.each([
    ['a room route drops its own segment', { roomId: 'room-42' }, ['(protected)', '(tabs)', 'h', '[roomId]'], ''],
    ['query parameters stay', { roomId: 'room-42', thread: 't-1' }, ['(protected)', '(tabs)', 'h', '[roomId]'], '?thread=t-1'],
    ['catch-all segments drop too', { path: ['a', 'b'], x: '1' }, ['(public)', 'f', '[...path]'], '?x=1'],
    ['repeated parameters keep every value', { tag: ['a', 'b'] }, ['(protected)', 'settings'], '?tag=a&tag=b'],
    ['no parameters', {}, ['(protected)', '(tabs)', 'n'], ''],
  ])('%s', (_, params, segments, expected) => {
    expect(routeQueryOf(params, segments)).toBe(expected);
  });

  it.each([
    [
      'a client-side navigation from /login follows the router, not the address bar it is leaving',
      { pathname: '/h/room-42', query: '' },
      { pathname: '/login', search: '?returnTo=%2Flogin' },
      { pathname: '/h/room-42', search: '' },
    ],
    [
      'a pre-rendered page whose router still shows the template follows the address bar',
      { pathname: '/h/[roomId]', query: '' },
      { pathname: '/h/room-42', search: '?x=1' },
      { pathname: '/h/room-42', search: '?x=1' },
    ],
    [
      'a page opened directly keeps the query of the address bar',
      { pathname: '/settings/billing', query: '' },
      { pathname: '/settings/billing', search: '?x=1' },
      { pathname: '/settings/billing', search: '?x=1' },
    ],
    ['without a window the router is all there is', { pathname: '/n/replies', query: '?a=1' }, undefined, { pathname: '/n/replies', search: '?a=1' }],
  ])('%s', (_, router, address, expected) => {
    expect(gatedRoute(router, address)).toEqual(expected);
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
