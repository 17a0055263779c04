import { childPatterns, HOT_ROUTE_PATTERNS, layoutKeysFor, matchRoutePattern } from '@/lib/routes';

import { LAYOUT_CHUNKS, PAGE_CHUNKS } from './routeChunks';

// The loaders are lazy: reading the tables loads no route file.
const patterns = Object.keys(PAGE_CHUNKS);
const layoutKeys = Object.keys(LAYOUT_CHUNKS);

describe('route matching', () => {
  test.each([
    ['/n/abc/r/def', '/n/[notificationId]/r/[roomId]', ['__tabs__', '/n']],
    ['/settings/billing', '/settings/billing', ['__tabs__', '/settings']],
    ['/settings/billing?tab=1#top', '/settings/billing', ['__tabs__', '/settings']],
    ['/n/replies/r/room1', '/n/replies/r/[roomId]', ['__tabs__', '/n', '/n/replies']],
    ['/n/r/room1', '/n/r/[roomId]', ['__tabs__', '/n']],
    ['/n/drafts', '/n/drafts', ['__tabs__', '/n']],
    ['/r/room1/extra', '/r/[roomId]', ['__tabs__', '/r']],
    ['/settings/models', '/settings', ['__tabs__', '/settings']],
    ['/', '/', []],
  ])('%s matches %s and loads layouts %j', (path, pattern, layouts) => {
    const matched = matchRoutePattern(path, patterns);
    expect(matched).toBe(pattern);
    expect(layoutKeysFor(matched!, layoutKeys)).toEqual(layouts);
  });

  test('the empty pattern matches only the empty path; unknown paths match nothing', () => {
    expect(matchRoutePattern('/unknown', patterns)).toBeUndefined();
    expect(matchRoutePattern('/h/abc', patterns)).toBeUndefined();
  });

  test('the tables have 33 pages and 14 layouts; hot routes are all preloadable', () => {
    expect(patterns).toHaveLength(33);
    expect(layoutKeys).toHaveLength(14);
    for (const hot of HOT_ROUTE_PATTERNS) expect(patterns).toContain(hot);
  });

  test('children of a prefix are the longer patterns under it', () => {
    expect(childPatterns('/n', patterns).sort()).toEqual(
      ['/n/draft', '/n/drafts', '/n/sent', '/n/replies', '/n/r/[roomId]', '/n/replies/r/[roomId]', '/n/[notificationId]/r/[roomId]'].sort(),
    );
    expect(childPatterns('/more', patterns)).toEqual([]);
  });
});
