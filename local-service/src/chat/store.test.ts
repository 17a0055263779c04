import { MessageIdMaker, seededRandom, timeOfId } from './ids';
import { roomNameProblem } from './model';
import { ChatStore, pageOf } from './store';
import { unreadCountRecord } from './unreadRoutes';

describe('message ids', () => {
  test('ids made in one millisecond, or for an earlier time, still rise', () => {
    const maker = new MessageIdMaker(seededRandom('test'));
    const at = Date.UTC(2026, 11, 20, 9, 30);
    const ids = [];
    for (let i = 0; i < 5000; i += 1) ids.push(maker.next(at).id);
    ids.push(maker.next(at - 60000).id);
    expect(new Set(ids).size).toBe(ids.length);
    expect([...ids].sort()).toEqual(ids);
    expect(timeOfId(ids[0])).toBe(at);
    // Past 4096 ids in one millisecond the time moves on by one.
    expect(timeOfId(ids[4999])).toBe(at + 1);
  });

  test('the seeded stream repeats; the time reads back from the id', () => {
    const a = new MessageIdMaker(seededRandom('room-a'));
    const b = new MessageIdMaker(seededRandom('room-a'));
    const at = Date.UTC(2026, 0, 2, 3, 4, 5, 678);
    expect(a.next(at).id).toBe(b.next(at).id);
    expect(new Date(timeOfId(a.next(at + 1).id)!).toISOString()).toBe('2026-01-02T03:04:05.679Z');
    expect(timeOfId('0190a7c2-5b1e-4c3a-9f00-6a1d2e3f4a5b')).toBeUndefined();
  });
});

describe('pages of a sorted id list', () => {
  const ids = Array.from({ length: 10 }, (_, i) => `id-${i}`);
  test.each([
    ['the newest', 4, 'before', undefined, ['id-6', 'id-7', 'id-8', 'id-9'], 'id-6', null],
    ['before the oldest', 4, 'before', 'id-0', [], null, null],
    ['before an id between two', 4, 'before', 'id-3x', ['id-0', 'id-1', 'id-2', 'id-3'], null, 'id-3'],
    ['after the newest', 4, 'after', 'id-9', [], null, null],
    ['after, to the end', 4, 'after', 'id-6', ['id-7', 'id-8', 'id-9'], 'id-7', null],
    ['around the middle', 4, 'around', 'id-5', ['id-3', 'id-4', 'id-5', 'id-6'], 'id-3', 'id-6'],
    ['around the oldest', 4, 'around', 'id-0', ['id-0', 'id-1', 'id-2', 'id-3'], null, 'id-3'],
    ['around the newest', 4, 'around', 'id-9', ['id-6', 'id-7', 'id-8', 'id-9'], 'id-6', null],
    ['a limit past the length', 50, 'before', undefined, ids, null, null],
  ] as const)('%s', (_, limit, direction, anchor, expected, before, after) => {
    expect(pageOf(ids, limit, direction, anchor)).toEqual({ ids: expected, nextBeforeMessageId: before, nextAfterMessageId: after });
  });
});

describe('room names', () => {
  test.each([
    ['30 emoji', '😀'.repeat(30), undefined],
    ['31 emoji', '😀'.repeat(31), 'Name must be less than 30 characters'],
    ['a joined emoji sequence', '👩‍👩‍👧 family', undefined],
    ['a right-to-left override', 'launch\u202eplan', 'Name cannot contain control or invisible characters'],
    ['a Hangul filler', 'launch\u3164', 'Name cannot contain control or invisible characters'],
    ['a non-character', 'launch\ufdd0', 'Name cannot contain control or invisible characters'],
    ['a line feed', 'launch\nplan', 'Name cannot contain control or invisible characters'],
    ['only spaces', '   ', 'Name is required'],
    ['two spaces in a row', 'launch  plan', 'Name cannot contain consecutive spaces'],
    ['a plain name', 'launch-plan', undefined],
  ])('%s', (_, name, problem) => {
    expect(roomNameProblem(name)).toBe(problem);
  });
});

describe('unread counts', () => {
  test('messages by others after the position count; mentions of the reader and deleted messages as they should', () => {
    const store = new ChatStore('ws', () => []);
    const [me, other] = ['00000000-0000-4000-8000-00000000000a', '00000000-0000-4000-8000-00000000000b'];
    const channel = store.addRoom({ kind: 'CHANNEL', name: 'c', createdBy: me, members: [[me, 'OWNER'], [other, 'MEMBER']], at: 1000 });
    const dm = store.addRoom({ kind: 'DM', name: 'd', createdBy: me, members: [[me, 'OWNER'], [other, 'MEMBER']], at: 1000 });
    // Writing reads everything before it, so the reader's own message comes first.
    store.addMessage(channel, { userId: me, text: 'mine', at: 1500 });
    const read = store.addMessage(channel, { userId: other, text: 'before', at: 2000 });
    store.markRead(channel, me, read.id);
    store.addMessage(channel, { userId: other, text: `hey [@me](mention://${me})`, at: 3000 });
    const gone = store.addMessage(channel, { userId: other, text: 'deleted', at: 5000 });
    gone.isDeleted = true;
    store.addMessage(dm, { userId: other, text: 'one', at: 2000 });
    store.addMessage(dm, { userId: other, text: 'two', at: 3000 });

    expect(unreadCountRecord(store, me)).toEqual({
      unread_count_global: 3,
      unread_by_channel: { [channel.id]: 1, [dm.id]: 2 },
      unread_msg_count_by_channel: { [channel.id]: 1, [dm.id]: 2 },
      unread_mention_count_by_channel: { [channel.id]: 1 },
      unread_dm_msg_count: 2,
      unread_channels_msg_count: 1,
      unread_threads_msg_count: 0,
      unread_channels_mention_count: 1,
      unread_threads_mention_count: 0,
      msg_counts_complete: true,
    });
  });
});
