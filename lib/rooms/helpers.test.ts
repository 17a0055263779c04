import { getDmParticipantUserIds, getRepliesEnabled, getRoomTypeFromSystemKey, isGroupDmRoom, isThreadTitlePending, markThreadTitlePending, oneToOneDmPeerId } from './helpers';
import { ERoomRole, ERoomType, normalizeRoomRole } from './types';

const ME = '11111111-1111-4111-8111-111111111111';
const YOU = '22222222-2222-4222-8222-222222222222';
const THEM = '33333333-3333-4333-8333-333333333333';

describe('room helpers', () => {
  it.each([
    ['4 members, no setting: off', { memberCount: 4 }, false],
    ['5 members, no setting: on', { memberCount: 5 }, true],
    ['null setting follows the default', { memberCount: 9, repliesEnabled: null }, true],
    ['a direct message: off', { isDm: true, memberCount: 12 }, false],
    ['a direct message turned on explicitly', { isDm: true, memberCount: 2, repliesEnabled: true }, true],
    ['a large room turned off explicitly', { memberCount: 50, repliesEnabled: false }, false],
    ['no member count counts as 1', {}, false],
  ])('replies: %s', (_name, meta, expected) => {
    expect(getRepliesEnabled(meta)).toBe(expected);
  });

  it('reads direct-message participants from the canonical name', () => {
    expect(getDmParticipantUserIds(`dm:${ME}:${YOU}:${THEM}`, ME)).toEqual([YOU, THEM]);
    expect(getDmParticipantUserIds(`dm:${ME}`, ME)).toEqual([ME]);
    expect(getDmParticipantUserIds('general', ME)).toEqual([]);
    expect(oneToOneDmPeerId({ isDm: true, memberCount: 2, canonicalName: `dm:${YOU}:${ME}` }, ME)).toBe(YOU);
    expect(oneToOneDmPeerId({ isDm: true, memberCount: 3, canonicalName: `dm:${YOU}:${ME}:${THEM}` }, ME)).toBeUndefined();
    expect(isGroupDmRoom({ isDm: true, memberCount: 3 })).toBe(true);
  });

  it('normalises roles and section keys', () => {
    expect(['owner', 'Administrator', 'ADMIN', 'member', 'viewer', undefined].map(normalizeRoomRole)).toEqual([
      ERoomRole.Owner,
      ERoomRole.Admin,
      ERoomRole.Admin,
      ERoomRole.Member,
      ERoomRole.Guest,
      ERoomRole.Guest,
    ]);
    expect(getRoomTypeFromSystemKey('threads_shared_with_me')).toBe(ERoomType.Thread);
    expect(getRoomTypeFromSystemKey('external_dms')).toBe(ERoomType.DirectMessage);
    expect(getRoomTypeFromSystemKey('starred')).toBeUndefined();
  });

  it('a title is pending for a landing thread, or an untitled thread marked pending', () => {
    expect(isThreadTitlePending({ type: 'LANDING_THREAD' })).toBe(true);
    expect(isThreadTitlePending({ id: 'r1', name: 'Untitled New Thread' })).toBe(false);
    markThreadTitlePending('r1', true);
    expect(isThreadTitlePending({ id: 'r1', name: 'Untitled New Thread' })).toBe(true);
    expect(isThreadTitlePending({ id: 'r1', name: 'Untitled New Thread', isDm: true })).toBe(false);
    markThreadTitlePending('r1', false);
  });
});
