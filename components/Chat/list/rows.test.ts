import { EMessageRole, type Message } from '@/lib/messages';

import { buildRows, hasUnreadBoundaryAt, isGroupedWithPrevious } from './rows';
import { forgetFetchedTargets, isAtEnd, isScrollKey, rememberFetchedAround, showsScrollToBottom, wasFetchedAround } from './scrolling';

const at = (local: string) => new Date(local).toISOString();

function msg(id: string, timestamp: string, extra: Partial<Message> = {}): Message {
  return { id, role: EMessageRole.User, userId: 'u1', content: [], timestamp, ...extra };
}

describe('grouping with the previous message', () => {
  it.each([
    ['59 s apart', at('2026-03-02T10:00:00'), at('2026-03-02T10:00:59'), {}, {}, true],
    ['60 s apart', at('2026-03-02T10:00:00'), at('2026-03-02T10:01:00'), {}, {}, true],
    ['61 s apart', at('2026-03-02T10:00:00'), at('2026-03-02T10:01:01'), {}, {}, false],
    ['across local midnight', at('2026-03-02T23:59:40'), at('2026-03-03T00:00:10'), {}, {}, false],
    ['out of order', at('2026-03-02T10:00:30'), at('2026-03-02T10:00:00'), {}, {}, false],
    ['another author', at('2026-03-02T10:00:00'), at('2026-03-02T10:00:10'), {}, { userId: 'u2' }, false],
    ['sent by a scheduled task', at('2026-03-02T10:00:00'), at('2026-03-02T10:00:10'), {}, { scheduledTaskId: 't1' }, false],
    ['sent through a webhook', at('2026-03-02T10:00:00'), at('2026-03-02T10:00:10'), { sentVia: 'k1' }, {}, false],
    ['two agent answers', at('2026-03-02T10:00:00'), at('2026-03-02T10:00:10'), { role: EMessageRole.Assistant }, { role: EMessageRole.Assistant }, true],
    ['an answer after a question', at('2026-03-02T10:00:00'), at('2026-03-02T10:00:10'), {}, { role: EMessageRole.Assistant }, false],
  ] as const)('%s', (_name, first, second, a, b, grouped) => {
    expect(isGroupedWithPrevious(msg('m2', second, b), msg('m1', first, a))).toBe(grouped);
  });
});

describe('unread boundary', () => {
  it.each([
    ['read position unknown', undefined, 'm2', 'm1', false, false],
    ['nothing read: the first message', null, 'm1', undefined, true, true],
    ['nothing read: a later message', null, 'm2', 'm1', false, false],
    ['the first message after the read one', 'm1', 'm2', 'm1', false, true],
    ['a message further on', 'm1', 'm3', 'm2', false, false],
    ['the read message itself', 'm2', 'm2', 'm1', false, false],
  ] as const)('%s', (_name, lastRead, id, previous, first, expected) => {
    expect(hasUnreadBoundaryAt(lastRead, id, previous, first)).toBe(expected);
  });
});

describe('buildRows', () => {
  const day1 = at('2026-03-02T09:00:00');
  const day1b = at('2026-03-02T09:00:30');
  const day2 = at('2026-03-03T09:00:00');

  it('puts date dividers above the first message of each day and the unread divider after the read position', () => {
    const rows = buildRows({ messages: [msg('m1', day1), msg('m2', day1b), msg('m3', day2)], lastReadMessageId: 'm2' });
    expect(rows.map((r) => [r.message.id, r.decorations.dateDivider, r.decorations.unreadDivider, r.isGrouped])).toEqual([
      ['m1', true, false, false],
      ['m2', false, false, true],
      ['m3', true, true, false],
    ]);
    expect(rows[1].previousMessage?.id).toBe('m1');
    expect(rows[1].nextMessage?.id).toBe('m3');
  });

  it('ignores the open thread root as the previous row and keeps ephemeral messages without an unread divider', () => {
    const rows = buildRows({
      messages: [msg('root', day1), msg('r1', day1b), msg('r2', day1b, { isEphemeral: true })],
      threadRootId: 'root',
      lastReadMessageId: 'r1',
    });
    expect(rows[1].decorations.dateDivider).toBe(true);
    expect(rows[1].isGrouped).toBe(false);
    expect(rows[2].decorations.unreadDivider).toBe(false);
  });

  it('marks the conversation first message as unread when nothing was read', () => {
    const rows = buildRows({ messages: [msg('m1', day1), msg('m2', day1b)], lastReadMessageId: null, firstMessageId: 'm1' });
    expect(rows.map((r) => r.decorations.unreadDivider)).toEqual([true, false]);
  });
});

describe('scroll rules', () => {
  it.each([
    [{ offset: 992, viewportHeight: 800, contentHeight: 1800 }, true],
    [{ offset: 991, viewportHeight: 800, contentHeight: 1800 }, false],
    [{ offset: 0, viewportHeight: 800, contentHeight: 300 }, true],
  ])('at end within 8 px: %o', (metrics, expected) => {
    expect(isAtEnd(metrics)).toBe(expected);
  });

  it.each([
    [500, 1000, false],
    [501, 1000, true],
  ])('the scroll-to-bottom control at %i px from the end of a %i px window: %s', (distance, windowHeight, expected) => {
    expect(showsScrollToBottom({ offset: 5000 - 800 - distance, viewportHeight: 800, contentHeight: 5000 }, windowHeight)).toBe(expected);
  });

  it.each([
    ['PageUp', 'div', true],
    [' ', 'div', true],
    ['End', 'div', true],
    ['ArrowUp', 'textarea', false],
    ['ArrowDown', 'input', false],
    ['a', 'div', false],
  ])('key %j on a %s is scroll input: %s', (key, tag, expected) => {
    expect(isScrollKey(key, { tagName: tag } as unknown as EventTarget)).toBe(expected);
  });

  it('does not count typing in an editor as scroll input', () => {
    expect(isScrollKey('ArrowUp', { tagName: 'DIV', isContentEditable: true } as unknown as EventTarget)).toBe(false);
  });

  it('remembers the last target fetched around per room and thread', () => {
    forgetFetchedTargets();
    rememberFetchedAround('r1', null, 'm1');
    rememberFetchedAround('r1', 'root', 'm9');
    expect(wasFetchedAround('r1', null, 'm1')).toBe(true);
    expect(wasFetchedAround('r1', 'root', 'm1')).toBe(false);
    rememberFetchedAround('r1', null, 'm2');
    expect(wasFetchedAround('r1', null, 'm1')).toBe(false);
    expect(wasFetchedAround('r2', null, 'm2')).toBe(false);
  });
});
