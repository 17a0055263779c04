import type { Message } from '@/lib/messages';

import { hasUnreadBoundary, locateUnreadBoundary, type UnreadBoundary } from './boundary';

// Time-ordered ids: the number picks the millisecond, so id(n) sorts before id(n + 1).
const id = (n: number) => `0190a000-${n.toString(16).padStart(4, '0')}-7000-8000-000000000000`;

/** Messages oldest first, each with its previous message's id as the merge sets it; 'e' marks an ephemeral one. */
function list(...entries: (number | 'e')[]): Message[] {
  const messages: Message[] = [];
  entries.forEach((entry, i) => {
    const previous = messages[i - 1];
    const message = {
      id: entry === 'e' ? `local-${i}` : id(entry),
      role: 'user',
      content: [],
      timestamp: '2026-01-01T00:00:00Z',
      ...(entry === 'e' ? { isEphemeral: true } : {}),
      ...(previous ? { previousContext: { id: previous.id } } : {}),
    } as Message;
    messages.push(message);
  });
  return messages;
}

describe('hasUnreadBoundary', () => {
  test.each<[string, string | null | undefined, string, string | undefined, boolean, boolean]>([
    ['nothing read: the first message', null, id(1), undefined, true, true],
    ['nothing read: a later message', null, id(2), id(1), false, false],
    ['unknown position', undefined, id(1), undefined, true, false],
    ['previous at the position, this one after', id(2), id(3), id(2), false, true],
    ['previous before the position, this one after', id(2), id(4), id(1), false, true],
    ['both after the position', id(2), id(4), id(3), false, false],
    ['this one at the position', id(2), id(2), id(1), false, false],
    ['no previous message with a position', id(2), id(3), undefined, true, false],
  ])('%s', (_case, lastRead, messageId, previousId, isFirst, expected) => {
    expect(hasUnreadBoundary(lastRead, messageId, previousId, isFirst)).toBe(expected);
  });
});

describe('locateUnreadBoundary', () => {
  test.each<[string, Message[], string | null | undefined, string | undefined, boolean, UnreadBoundary | null]>([
    ['position unknown', list(1, 2, 3), undefined, id(1), false, null],
    ['nothing read, first message loaded: every stored message counts', list(1, 2, 3), null, id(1), false, { kind: 'loaded', index: 0, count: 3 }],
    ['nothing read, older pages exist: no lower bound', list(5, 6), null, undefined, true, null],
    ['boundary inside the loaded rows', list(1, 2, 3, 4), id(2), undefined, true, { kind: 'loaded', index: 2, count: 2 }],
    ['ephemeral rows are not counted', list(1, 2, 3, 'e', 4, 'e'), id(2), undefined, false, { kind: 'loaded', index: 2, count: 2 }],
    ['everything read', list(1, 2, 3), id(3), undefined, false, null],
    ['position past the newest loaded', list(1, 2, 3), id(9), undefined, false, null],
    ['only ephemeral rows after the position', list(1, 2, 'e'), id(2), undefined, false, null],
    ['position older than the loaded rows, more to load', list(5, 6, 7), id(2), undefined, true, { kind: 'older', count: 3 }],
    ['position older than the loaded rows, nothing older', list(5, 6, 7), id(2), undefined, false, null],
    ['position not time-ordered', list(5, 6, 7), 'not-a-uuid', undefined, true, null],
  ])('%s', (_case, messages, lastRead, firstId, hasOlder, expected) => {
    expect(locateUnreadBoundary(messages, lastRead, firstId, hasOlder)).toEqual(expected);
  });
});
