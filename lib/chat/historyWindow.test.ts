import { QueryClient } from '@tanstack/react-query';

import { clearRoom, hasMessage, MessageQueryKeys, setMessage, type Message, type MessageIdPage, type MessageIdPages, type MessagePageParam } from '@/lib/messages';

import { rawPageKey, type HistoryView } from './history';
import { isPastNewerEdge, leftWindow, newestWindow, releaseLeftPages, trimWindow } from './historyWindow';

const id = (n: number) => `0190b7e2-1c3a-7abc-8def-${String(n).padStart(12, '0')}`;
const page = (from: number, to: number, cursors: Partial<MessageIdPage> = {}): MessageIdPage => ({
  messageIds: Array.from({ length: to - from + 1 }, (_, i) => id(from + i)),
  ...cursors,
});
const before = (anchor?: number): MessagePageParam => (anchor ? { direction: 'before', anchorMessageId: id(anchor) } : { direction: 'before' });

describe('trimWindow', () => {
  // Four pages, 1–12, from the newest back: the newest was fetched without an anchor and has nothing newer.
  const data: MessageIdPages = { pages: [page(1, 3, { nextBeforeMessageId: id(1) }), page(4, 6), page(7, 9), page(10, 12)], pageParams: [before(4), before(7), before(10), before()] };
  const cases: [string, 'older' | 'newer', number, number[], Partial<MessageIdPage>, Partial<MessageIdPage>][] = [
    ['a reader at the older end keeps the oldest pages; the newer edge opens', 'older', 2, [1, 6], { nextBeforeMessageId: id(1) }, { nextAfterMessageId: id(6) }],
    ['a reader at the newer end keeps the newest pages; the older edge opens', 'newer', 3, [4, 12], { nextBeforeMessageId: id(4) }, {}],
    ['a window within its size is left as it is', 'older', 4, [1, 12], { nextBeforeMessageId: id(1) }, {}],
  ];
  it.each(cases)('%s', (_, readerAt, max, [from, to], first, last) => {
    const trimmed = trimWindow(data, readerAt, max);
    const ids = trimmed.pages.flatMap((p) => p.messageIds);
    expect([ids[0], ids.at(-1)]).toEqual([id(from), id(to)]);
    expect(trimmed.pageParams).toHaveLength(trimmed.pages.length);
    expect(trimmed.pages[0].nextBeforeMessageId).toBe(first.nextBeforeMessageId);
    expect(trimmed.pages.at(-1)!.nextAfterMessageId).toBe(last.nextAfterMessageId);
  });

  it('opens the edge by the last id when the edge page is empty', () => {
    const withEmpty: MessageIdPages = { pages: [page(1, 3), { messageIds: [] }, page(4, 6)], pageParams: [before(4), before(4), before()] };
    expect(trimWindow(withEmpty, 'older', 2).pages.at(-1)).toEqual({ messageIds: [], nextAfterMessageId: id(3) });
  });
});

describe('isPastNewerEdge', () => {
  const window = (last: MessageIdPage): MessageIdPages => ({ pages: [page(1, 3), last], pageParams: [before(4), before(7)] });
  const cases: [string, MessageIdPages | undefined, number, boolean][] = [
    ['no pages', undefined, 9, false],
    ['the window reaches the newest', window(page(4, 6)), 9, false],
    ['a newer message while newer pages exist', window(page(4, 6, { nextAfterMessageId: id(6) })), 9, true],
    ['a message inside the window', window(page(4, 6, { nextAfterMessageId: id(6) })), 5, false],
    ['past an empty last page, by the page before it', window({ messageIds: [], nextAfterMessageId: id(3) }), 4, true],
  ];
  it.each(cases)('%s', (_, data, n, past) => expect(isPastNewerEdge(data, id(n))).toBe(past));
});

describe('leftWindow and newestWindow', () => {
  it('gives the parameters that left and the ids only they held, each once', () => {
    const old: MessageIdPages = { pages: [page(1, 3), page(4, 6), page(7, 9), { messageIds: [id(10)] }], pageParams: [before(4), before(7), before(), before()] };
    // Page 9 moved into the kept page (a realtime insert).
    const kept: MessageIdPages = { pages: [page(1, 3), { messageIds: [id(4), id(5), id(6), id(9)] }], pageParams: [before(4), before(7)] };
    expect(leftWindow(old, kept)).toEqual({ params: [before()], ids: [id(7), id(8)] });
    expect(leftWindow(undefined, kept)).toEqual({ params: [], ids: [] });
  });

  it('carries over what the window gained past the newest page while it was fetched', () => {
    // 21 arrived while the newest page was fetched.
    const old: MessageIdPages = { pages: [page(1, 3), { messageIds: [id(4), id(5), id(21)], nextAfterMessageId: id(5) }], pageParams: [before(4), before(6)] };
    const newest = newestWindow(old, page(11, 20), before());
    expect(newest.pages.flatMap((p) => p.messageIds)).toEqual([...page(11, 20).messageIds, id(21)]);
    expect(newest.pageParams).toEqual([before()]);
  });
});

describe('releaseLeftPages', () => {
  const ROOM = 'room-window';
  const view: HistoryView = { target: { kind: 'channel', channelId: ROOM } as HistoryView['target'], storeId: ROOM, threadRootId: null, repliesView: false };
  const message = (n: number, extra: Partial<Message> = {}) => ({ id: id(n), role: 'user', content: [], timestamp: '2024-07-01T10:00:00Z', ...extra }) as Message;

  beforeEach(() => clearRoom(ROOM));

  it('removes the raw pages that left and the messages nothing else holds', () => {
    const client = new QueryClient();
    for (let n = 1; n <= 9; n += 1) setMessage(ROOM, message(n));
    // What stays holds an answer whose trigger was on the dropped page; a thread of the room is rooted there too,
    // another list shows one of its messages, and one of them is still being sent.
    setMessage(ROOM, message(3, { role: 'assistant', triggeringMessageId: id(7) } as Partial<Message>));
    setMessage(ROOM, message(9, { isEphemeral: true }));
    client.setQueryData(MessageQueryKeys.roomMessagesV2(ROOM, id(8), false), { pages: [{ messageIds: [] }], pageParams: [before()] });
    client.setQueryData(['search', 'hits'], { pages: [{ messageIds: [id(6)] }], pageParams: [null] });
    const oldPages: MessageIdPages = { pages: [page(1, 3), page(4, 9)], pageParams: [before(4), before()] };
    const kept: MessageIdPages = { pages: [page(1, 3)], pageParams: [before(4)] };
    client.setQueryData(rawPageKey(view, before()), { messages: [] });
    client.setQueryData(rawPageKey(view, before(4)), { messages: [] });

    releaseLeftPages(client, view, oldPages, kept);

    expect(client.getQueryData(rawPageKey(view, before()))).toBeUndefined();
    expect(client.getQueryData(rawPageKey(view, before(4)))).toBeDefined();
    const stored = Array.from({ length: 9 }, (_, i) => hasMessage(ROOM, id(i + 1)));
    // 1–3 listed; 4 and 5 released; 6 shown elsewhere; 7 a trigger; 8 a thread root; 9 being sent.
    expect(stored).toEqual([true, true, true, false, false, true, true, true, true]);
  });
});
