import { t } from '@/lib/i18n';

import { ALL_TAB_KEY, buildTabs, reactionChipLabel, resolveReactionUsers, sortReactionEntries, type ReactionPerson } from './tabs';

describe('reaction tabs', () => {
  it('start with "all" counting each user once, then one tab per emoji by count, highest first', () => {
    const tabs = buildTabs({
      '🎉': { count: 1, users: ['u3'] },
      '👍': { count: 3, users: ['u1', 'u2', 'u3'] },
      '❤️': { count: 2, users: ['u1', 'u4'] },
      '👀': { count: 0, users: [] },
    });
    expect(tabs).toEqual([
      { key: ALL_TAB_KEY, count: 4, userIds: ['u1', 'u2', 'u3', 'u4'] },
      { key: '👍', emoji: '👍', count: 3, userIds: ['u1', 'u2', 'u3'] },
      { key: '❤️', emoji: '❤️', count: 2, userIds: ['u1', 'u4'] },
      { key: '🎉', emoji: '🎉', count: 1, userIds: ['u3'] },
    ]);
  });

  it('keep the arrival order of equal counts and give only "all" without reactions', () => {
    expect(sortReactionEntries({ a: { count: 1, users: ['x'] }, b: { count: 1, users: ['y'] } }).map(([emoji]) => emoji)).toEqual(['a', 'b']);
    expect(buildTabs(null)).toEqual([{ key: ALL_TAB_KEY, count: 0, userIds: [] }]);
  });
});

describe('a chip label', () => {
  const known = new Map<string, ReactionPerson | null>([
    ['u1', { userId: 'u1', name: 'Alice' }],
    ['u2', { userId: 'u2', name: 'Bob' }],
    ['gone', null],
  ]);
  it.each([
    ['names everyone found', ['u1', 'u2'], 2, 'Alice, Bob'],
    ['adds those not found', ['u1', 'gone', 'u9'], 3, 'Alice +2 more'],
    ['counts one person when nobody is found', ['gone'], 1, '1 person'],
    ['counts people when nobody is found', ['gone', 'u9', 'u8'], 3, '3 people'],
  ])('%s', (_case, userIds, count, label) => {
    expect(reactionChipLabel(count, resolveReactionUsers(userIds, known), t)).toBe(label);
  });
});
