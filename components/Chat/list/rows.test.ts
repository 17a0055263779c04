import { EMessageRole, type Message } from '@/lib/messages';

import { RowCache, buildRows, type BuildRowsInput } from './rows';

const at = (local: string) => new Date(local).toISOString();

function msg(id: string, timestamp: string, extra: Partial<Message> = {}): Message {
  return { id, role: EMessageRole.User, userId: 'u1', content: [], timestamp, ...extra };
}

const rowsOf = (messages: Message[], extra: Partial<BuildRowsInput> = {}) => buildRows({ messages, view: 'room', repliesEnabled: false, ...extra });

describe('a row is grouped with the one above it', () => {
  it.each([
    ['59 s apart', at('2026-03-02T10:00:00'), at('2026-03-02T10:00:59'), {}, {}, true],
    ['61 s apart', at('2026-03-02T10:00:00'), at('2026-03-02T10:01:01'), {}, {}, false],
    ['across local midnight', at('2026-03-02T23:59:40'), at('2026-03-03T00:00:10'), {}, {}, false],
    ['another author', at('2026-03-02T10:00:00'), at('2026-03-02T10:00:10'), {}, { userId: 'u2' }, false],
    ['sent by a scheduled task', at('2026-03-02T10:00:00'), at('2026-03-02T10:00:10'), {}, { scheduledTaskId: 't1' }, false],
    ['two agent answers', at('2026-03-02T10:00:00'), at('2026-03-02T10:00:10'), { role: EMessageRole.Assistant }, { role: EMessageRole.Assistant }, true],
    ['an answer after a question', at('2026-03-02T10:00:00'), at('2026-03-02T10:00:10'), {}, { role: EMessageRole.Assistant }, false],
  ] as const)('%s', (_name, first, second, a, b, grouped) => {
    const rows = rowsOf([msg('m1', first, a), msg('m2', second, b)]);
    expect(rows.map((r) => r.isGrouped)).toEqual([false, grouped]);
  });
});

describe('buildRows', () => {
  const day1 = at('2026-03-02T09:00:00');
  const day1b = at('2026-03-02T09:00:30');
  const day2 = at('2026-03-03T09:00:00');

  it('puts date dividers above the first message of each day and the unread divider after the read position', () => {
    const rows = rowsOf([msg('m1', day1), msg('m2', day1b), msg('m3', day2)], { lastReadMessageId: 'm2' });
    expect(rows.map((r) => [r.message.id, r.decorations.showDateDivider, r.decorations.showUnreadDivider, r.isGrouped])).toEqual([
      ['m1', true, false, false],
      ['m2', false, false, true],
      ['m3', true, true, false],
    ]);
    expect([rows[1].previousMessage?.id, rows[1].nextMessage?.id]).toEqual(['m1', 'm3']);
    // Shapes differ, so recycled views are not shared between them.
    expect(new Set(rows.map((r) => r.typeKey)).size).toBe(3);
  });

  it('looks past the open thread root and draws no unread divider above an ephemeral message', () => {
    const rows = rowsOf([msg('root', day1), msg('r1', day1b), msg('r2', day1b, { isEphemeral: true })], {
      view: 'thread',
      threadRootId: 'root',
      lastReadMessageId: 'r1',
    });
    expect(rows[1].decorations.showDateDivider).toBe(true);
    expect(rows[1].isGrouped).toBe(false);
    expect(rows[2].decorations.showUnreadDivider).toBe(false);
  });

  it.each([
    ['nothing read: above the conversation first message', null, 'm1', [true, false]],
    ['nothing read, the first message not known yet', null, null, [false, false]],
    ['read position unknown', undefined, 'm1', [false, false]],
  ] as const)('%s', (_name, lastRead, first, expected) => {
    const rows = rowsOf([msg('m1', day1), msg('m2', day1b)], { lastReadMessageId: lastRead, firstMessageId: first });
    expect(rows.map((r) => r.decorations.showUnreadDivider)).toEqual(expected);
  });
});

describe('row cache', () => {
  const day = (s: number) => at(`2026-03-02T09:00:${String(s).padStart(2, '0')}`);

  it('keeps the row objects an older page did not change and renews the ones whose neighbours changed', () => {
    const cache = new RowCache();
    const m3 = msg('m3', day(30), { userId: 'u2' });
    const m4 = msg('m4', day(40), { userId: 'u2' });
    const m5 = msg('m5', day(50));
    const first = buildRows({ messages: [m3, m4, m5], view: 'room', repliesEnabled: false }, cache);
    const older = [msg('m1', day(10)), msg('m2', day(20), { userId: 'u2' })];
    const second = buildRows({ messages: [...older, m3, m4, m5], view: 'room', repliesEnabled: false }, cache);
    // m3 has a new row above it (and now groups with m2): a new row; m4 and m5 are as they were.
    expect(second[2]).not.toBe(first[0]);
    expect(second[2].isGrouped).toBe(true);
    expect(second[3]).toBe(first[1]);
    expect(second[4]).toBe(first[2]);
    // A message that changed renews its row and the rows beside it.
    const edited = { ...m4, editedAt: day(45) };
    const third = buildRows({ messages: [...older, m3, edited, m5], view: 'room', repliesEnabled: false }, cache);
    expect(third[3]).not.toBe(second[3]);
    expect(third[4]).not.toBe(second[4]);
    expect(third[0]).toBe(second[0]);
    // The cache holds the rows of the last build only: a removed message leaves it.
    buildRows({ messages: [...older, m3, m5], view: 'room', repliesEnabled: false }, cache);
    expect([...cache.rows.keys()]).toEqual(['m1', 'm2', 'm3', 'm5']);
    expect(cache.rows.get('m5')).not.toBe(third[4]);
  });

  it('works the rows out again when what every row depends on changes', () => {
    const cache = new RowCache();
    const messages = [msg('m1', day(10)), msg('m2', day(20), { userId: 'u2' })];
    const unknown = buildRows({ messages, view: 'room', repliesEnabled: false }, cache);
    expect(unknown.map((r) => r.decorations.showUnreadDivider)).toEqual([false, false]);
    const read = buildRows({ messages, view: 'room', repliesEnabled: false, lastReadMessageId: 'm1' }, cache);
    expect(read.map((r) => r.decorations.showUnreadDivider)).toEqual([false, true]);
    expect(read[0]).toBe(unknown[0]);
    const own = buildRows({ messages, view: 'room', repliesEnabled: false, lastReadMessageId: 'm1', currentUserId: 'u2' }, cache);
    expect(own[1]).not.toBe(read[1]);
    expect(own[1].typeKey).not.toBe(read[1].typeKey);
  });
});
