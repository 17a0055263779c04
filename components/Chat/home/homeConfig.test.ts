import { ERoomType, type ChannelListRoom } from '@/lib/rooms';

import {
  getRoomTypeConfig,
  getThreadTypeConfig,
  offeredFilters,
  pinnedVisibleCount,
  previewPrefix,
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
