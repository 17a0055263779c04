import { safeReturnTo } from './returnTo';

describe('safeReturnTo', () => {
  test.each([
    ['/h/room-1?x=1#m', '/h/room-1?x=1#m'],
    ['/', '/'],
    ['//evil', '/'],
    ['//evil.example/path', '/'],
    ['/\\evil', '/'],
    ['/\\\\evil', '/'],
    ['https://evil', '/'],
    ['https://evil/h/1', '/'],
    ['javascript:alert(1)', '/'],
    ['h/room', '/'],
    ['/\tevil', '/'],
    ['/%2F%2Fevil', '/%2F%2Fevil'],
    ['', '/'],
  ])('%j gives %j', (input, expected) => {
    expect(safeReturnTo(input)).toBe(expected);
  });

  test('a non-string gives the fallback', () => {
    expect(safeReturnTo(undefined, '/compose')).toBe('/compose');
    expect(safeReturnTo({ path: '/x' })).toBe('/');
  });

  test('an absolute URL of this very origin is still refused: only paths are followed', () => {
    expect(safeReturnTo(`${window.location.origin}/h/1`)).toBe('/');
  });
});
