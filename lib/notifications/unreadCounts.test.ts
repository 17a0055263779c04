import {
  clearAllUnreadCounts,
  clearChannelFromUnreadCounts,
  clearChannelNotificationsFromUnreadCounts,
  unreadBucketForChannelType,
  type UnreadCountRecord,
} from './unreadCounts';

const RECORD: UnreadCountRecord = {
  unreadCountGlobal: 5,
  unreadByChannel: { room: 3, other: 2 },
  unreadMsgCountByChannel: { room: 4, other: 1 },
  unreadMentionCountByChannel: { room: 2 },
  unreadDmMsgCount: 3,
  unreadChannelsMsgCount: 6,
  unreadThreadsMsgCount: 2,
  unreadChannelsMentionCount: 1,
  unreadThreadsMentionCount: 2,
  msgCountsComplete: true,
};

test.each([
  ['DM', 'dm'],
  ['CHANNEL', 'channels'],
  ['THREAD', 'threads'],
  ['LIVE', undefined],
  ['LANDING_DM', undefined],
  ['LANDING_THREAD', undefined],
  [undefined, undefined],
])('the unread bucket of %s is %s', (type, bucket) => {
  expect(unreadBucketForChannelType(type)).toBe(bucket);
});

describe('clearing a read room', () => {
  test.each<[string, Partial<UnreadCountRecord>]>([
    // A direct message's notifications are its messages: the global count drops too; 4 - 3 stops at 0.
    ['DM', { unreadMsgCountByChannel: { other: 1 }, unreadDmMsgCount: 0, unreadByChannel: { other: 2 }, unreadCountGlobal: 2 }],
    ['CHANNEL', { unreadMsgCountByChannel: { other: 1 }, unreadChannelsMsgCount: 2 }],
    ['THREAD', { unreadMsgCountByChannel: { other: 1 }, unreadThreadsMsgCount: 0 }],
    ['LIVE', { unreadMsgCountByChannel: { other: 1 } }],
  ])('of type %s', (type, changed) => {
    expect(clearChannelFromUnreadCounts(RECORD, 'room', type)).toEqual({ ...RECORD, ...changed });
  });

  test.each<[string, Partial<UnreadCountRecord>]>([
    ['CHANNEL', { unreadByChannel: { other: 2 }, unreadMentionCountByChannel: {}, unreadCountGlobal: 2, unreadChannelsMentionCount: 0 }],
    ['THREAD', { unreadByChannel: { other: 2 }, unreadMentionCountByChannel: {}, unreadCountGlobal: 2, unreadThreadsMentionCount: 0 }],
  ])("of its notifications, type %s", (type, changed) => {
    expect(clearChannelNotificationsFromUnreadCounts(RECORD, 'room', type)).toEqual({ ...RECORD, ...changed });
  });

  test('a room the record does not hold changes nothing', () => {
    expect(clearChannelFromUnreadCounts(RECORD, 'elsewhere', 'DM')).toEqual(RECORD);
  });

  test('clearing everything', () => {
    expect(clearAllUnreadCounts(RECORD)).toEqual({
      unreadCountGlobal: 0,
      unreadByChannel: {},
      unreadMsgCountByChannel: {},
      unreadMentionCountByChannel: {},
      unreadDmMsgCount: 0,
      unreadChannelsMsgCount: 0,
      unreadThreadsMsgCount: 0,
      unreadChannelsMentionCount: 0,
      unreadThreadsMentionCount: 0,
      msgCountsComplete: true,
    });
  });
});
