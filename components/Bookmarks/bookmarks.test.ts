import { CORVESSA_USER, EMessageType, type MessageBookmark } from '@/lib/messages';

import { filterBookmarkRows, highlightParts, toBookmarkRow, type BookmarkRow } from './bookmarkRows';

type Over = Omit<Partial<MessageBookmark>, 'message'> & { message?: Partial<MessageBookmark['message']> };

const bookmark = (over: Over = {}): MessageBookmark =>
  ({
    id: 'b1',
    messageId: 'm1',
    channelId: 'room-1',
    channelName: 'Design',
    channelType: 'channel',
    threadRootId: null,
    createdAt: '2026-01-01T10:00:00Z',
    ...over,
    message: { id: 'm1', role: 'user', userId: 'u1', userName: 'Ann', timestamp: '', content: [{ type: EMessageType.Text, text: 'Ship the {@}[Bo](u2) build' }], ...over.message },
  }) as MessageBookmark;

describe('a bookmarks row', () => {
  it('shows a message with its room, author and preview without mention markup', () => {
    expect(toBookmarkRow(bookmark())).toMatchObject({ id: 'b1', roomId: 'room-1', isReply: false, roomName: 'Design', roomIcon: 'hash', authorName: 'Ann', preview: 'Ship the @Bo build' });
  });

  it('is a reply when its thread root is another message, and a thread root is not', () => {
    expect(toBookmarkRow(bookmark({ threadRootId: 'root-1' }))?.isReply).toBe(true);
    expect(toBookmarkRow(bookmark({ threadRootId: 'm1' }))?.isReply).toBe(false);
  });

  it('names the agent by the product name', () => {
    expect(toBookmarkRow(bookmark({ message: { role: 'assistant', userId: undefined, userName: undefined } }))).toMatchObject({ isAgent: true, authorName: CORVESSA_USER.name, authorId: null });
  });

  it('has an empty preview for a message with nothing to show, and no row without its ids', () => {
    expect(toBookmarkRow(bookmark({ message: { content: [] } }))?.preview).toBe('');
    expect(toBookmarkRow(bookmark({ id: undefined as never }))).toBeNull();
  });
});

describe('searching bookmarks', () => {
  const rows = [
    toBookmarkRow(bookmark({ id: 'b1' })),
    toBookmarkRow(bookmark({ id: 'b2', channelName: 'Finance', message: { userName: 'Cy', content: [{ type: EMessageType.Text, text: 'Quarterly numbers' }] } })),
  ] as BookmarkRow[];

  it.each([
    ['design', ['b1']],
    ['CY', ['b2']],
    ['quarterly', ['b2']],
    ['  ', ['b1', 'b2']],
    ['nothing', []],
  ])('%j keeps %j', (query, ids) => {
    expect(filterBookmarkRows(rows, query).map((r) => r.id)).toEqual(ids);
  });

  it('highlights every occurrence, whatever its case', () => {
    expect(highlightParts('Ship it, SHIP it', 'ship')).toEqual([
      { text: 'Ship', match: true },
      { text: ' it, ', match: false },
      { text: 'SHIP', match: true },
      { text: ' it', match: false },
    ]);
    expect(highlightParts('abc', '')).toEqual([{ text: 'abc', match: false }]);
  });
});
