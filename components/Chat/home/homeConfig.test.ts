import { ERoomType, type ChannelListRoom } from '@/lib/rooms';

import {
  endReachedAction,
  getRoomTypeConfig,
  getThreadTypeConfig,
  isNewHomeList,
  offeredFilters,
  pinnedVisibleCount,
  previewPrefix,
  releaseHeldRequest,
  resolveHomeFilter,
  rowTypeConfig,
  splitHomeSections,
  type HomeScope,
} from './homeConfig';

describe('home filters', () => {
  it.each<[HomeScope, boolean, string[]]>([
    ['home', true, ['all', 'unread', 'archived']],
    ['threads', false, ['all', 'unread', 'archived']],
    ['channels', true, ['all', 'unread', 'private_channels', 'external', 'public_channels', 'archived']],
    ['channels', false, ['all', 'unread', 'private_channels', 'external', 'archived']],
    ['dms', true, ['all', 'unread', 'external', 'archived']],
    ['dms', false, ['all', 'unread', 'archived']],
  ])('%s in a team workspace %s offers %j', (scope, team, keys) => {
    expect(offeredFilters(scope, team).map((f) => f.key)).toEqual(keys);
  });

  it.each<[HomeScope, unknown, boolean, string, string]>([
    ['channels', 'public_channels', false, 'all', 'all'],
    ['channels', 'public_channels', true, 'public_channels', 'public'],
    ['channels', 'private_channels', false, 'private_channels', 'private'],
    ['dms', 'external', true, 'external', 'external'],
    ['home', 'private_channels', true, 'all', 'all'],
    ['threads', 'unread', true, 'unread', 'unread'],
    ['home', 'nonsense', true, 'all', 'all'],
    ['home', undefined, true, 'all', 'all'],
  ])('%s remembering %j (team %s) uses %s, asking the service for %s', (scope, stored, team, key, server) => {
    const filter = resolveHomeFilter(scope, stored, team);
    expect([filter.key, filter.server]).toEqual([key, server]);
  });
});

describe('row icons and labels', () => {
  it.each([
    ['private_threads', 'threads', 'Thread'],
    ['shared_threads', 'lock', 'Private'],
    ['external_threads', 'export', 'External'],
    ['channels', 'hash', 'Channel'],
    ['dms', 'message-dots-circle', 'Message'],
    ['external_dms', 'export', 'External Message'],
    ['archives', 'archive', 'Archived'],
    ['threads_shared_by_me', 'threads', 'Thread'],
    [undefined, 'threads', 'Thread'],
  ])('section %s: %s "%s"', (section, icon, label) => {
    const config = getThreadTypeConfig(section);
    expect([config.icon, config.label()]).toEqual([icon, label]);
  });

  it.each([
    [ERoomType.Channel, 'hash', 'Channel'],
    [ERoomType.Thread, 'threads', 'Thread'],
    [ERoomType.DirectMessage, 'message-dots-circle', 'Message'],
    [ERoomType.Live, 'video-recorder', 'Live'],
  ])('type %s: %s "%s"', (type, icon, label) => {
    const config = getRoomTypeConfig(type);
    expect([config.icon, config.label()]).toEqual([icon, label]);
  });

  it('a starred room keeps the icon of the section it came from', () => {
    expect(rowTypeConfig({ systemKey: 'starred', originalSystemKey: 'channels' }).icon).toBe('hash');
    expect(rowTypeConfig({ systemKey: 'starred', originalSystemKey: 'dms' }).icon).toBe('message-dots-circle');
  });
});

describe('preview prefix', () => {
  const names: Record<string, string> = { u2: 'Bea' };
  it.each([
    ['bot:agent-1', null, 'agent', 'Corvessa: '],
    ['user:me', 'me', 'you', 'You: '],
    ['user:u2', 'me', 'person', 'Bea: '],
    ['user:u9', 'me', 'person', 'Someone: '],
  ])('%s for %s', (sender, me, kind, text) => {
    expect(previewPrefix(sender, me, (id) => names[id])).toEqual({ kind, text });
  });

  it.each([[null], [undefined], ['nocolon'], ['robot:x'], [42]])('%j has no prefix', (sender) => {
    expect(previewPrefix(sender, 'me', () => undefined)).toBeNull();
  });
});

describe('pinned section', () => {
  it.each([
    [12, false, false, 5],
    [12, true, false, 10],
    [12, false, true, 12],
    [3, false, false, 3],
    [7, true, false, 7],
  ])('%i pinned, compact %s, expanded %s: %i shown', (total, compact, expanded, shown) => {
    expect(pinnedVisibleCount(total, compact, expanded)).toBe(shown);
  });

  const room = (id: string, minutes: number, extra: Partial<ChannelListRoom> = {}): ChannelListRoom => ({
    id,
    name: id,
    updatedOn: new Date(Date.UTC(2026, 0, 1, 0, minutes)).toISOString(),
    ...extra,
  });

  it('pins starred rooms once, newest first, never the new-message placeholder; recents hold the rest', () => {
    const starred = [room('s1', 1, { isStarred: true }), room('s2', 5, { isStarred: true }), room('s1', 1, { isStarred: true }), room('p', 9, { name: 'Untitled New Message', isStarred: true })];
    const rooms = [room('s1', 1, { isStarred: true }), room('r1', 2), room('r2', 8), room('landing', 9, { type: 'LANDING_DM' })];
    const { pinned, recents } = splitHomeSections(rooms, starred);
    expect(pinned.map((r) => r.id)).toEqual(['s2', 's1']);
    expect(recents.map((r) => r.id)).toEqual(['r2', 'r1']);
  });
});

describe('paging the recents', () => {
  const open = { recentsOpen: true, hasNextPage: true, isFetchingNextPage: false, isRefetching: false, lastPageShowedNothing: false };
  it.each([
    ['an open list with a next page', {}, 'fetch'],
    ['while the list refetches', { isRefetching: true }, 'hold'],
    ['with the recents collapsed', { recentsOpen: false }, 'none'],
    ['without a next page', { hasNextPage: false }, 'none'],
    ['while a page loads', { isFetchingNextPage: true }, 'none'],
    ['after a page that showed nothing ("Show more" instead)', { lastPageShowedNothing: true }, 'none'],
  ])('%s: %s', (_name, change, action) => {
    expect(endReachedAction({ ...open, ...change })).toBe(action);
  });

  it.each<[string, string | null, string, Partial<typeof open>, boolean]>([
    ['the same list after the refetch', 'ws|home|all', 'ws|home|all', {}, true],
    ['another scope or filter by then', 'ws|home|all', 'ws|dms|all', {}, false],
    ['still refetching', 'ws|home|all', 'ws|home|all', { isRefetching: true }, false],
    ['no next page any more', 'ws|home|all', 'ws|home|all', { hasNextPage: false }, false],
    ['nothing held', null, 'ws|home|all', {}, false],
  ])('a held request with %s is made: %s', (_name, heldFor, key, change, made) => {
    expect(releaseHeldRequest(heldFor, key, { ...open, ...change })).toBe(made);
  });
});

describe('a new list (the create menu says "New DM", else "Send DM")', () => {
  const loaded = { isLoading: false, isError: false, hasNextPage: false, roomCount: 0, pinnedCount: 0, filterKey: 'all' };
  it.each([
    ['loaded, unfiltered and empty', loaded, true],
    ['still loading', { ...loaded, isLoading: true }, false],
    ['failed to load', { ...loaded, isError: true }, false],
    ['holding a room', { ...loaded, roomCount: 1 }, false],
    ['holding only pinned rooms', { ...loaded, pinnedCount: 2 }, false],
    ['with a further page to come', { ...loaded, hasNextPage: true }, false],
    ['empty only under the Unread filter', { ...loaded, filterKey: 'unread' }, false],
  ])('%s', (_, list, expected) => {
    expect(isNewHomeList(list)).toBe(expected);
  });
});
