import { EMessageCategory, EMessageRole, EMessageType, type Message } from '@/lib/messages';
import { getRowDecorations, getRowTypeKey, type HasUnreadBoundary, type RowDecorationInput } from './decorations';

const ME = 'me';
const at = (h: number, m: number, day = 10) => new Date(2026, 0, day, h, m, 0).toISOString();
const msg = (id: string, extra: Partial<Message> = {}): Message => ({ id, role: EMessageRole.User, userId: ME, content: [], timestamp: at(10, 0), ...extra });
const decorate = (input: Partial<RowDecorationInput> & { message: Message }) =>
  getRowDecorations({ view: 'room', repliesEnabled: true, currentUserId: ME, ...input });

const root = msg('r1', { replyMetadata: { totalReplyCount: 3, firstParticipantIds: ['ai', 'u2', 'u3'], uniqueParticipantCount: 3 } });
const answer = msg('a1', { role: EMessageRole.Assistant, userId: 'ai', threadRootId: 'r1', triggeringMessageId: 'r1', timestamp: at(10, 0) });

describe('getRowDecorations', () => {
  it('draws a date divider above the first row and above a new day only', () => {
    expect(decorate({ message: msg('m1'), previous: null }).showDateDivider).toBe(true);
    expect(decorate({ message: msg('m2'), previous: msg('m1', { timestamp: at(9, 0) }) }).showDateDivider).toBe(false);
    expect(decorate({ message: msg('m2', { timestamp: at(0, 5, 11) }), previous: msg('m1', { timestamp: at(23, 55) }) }).showDateDivider).toBe(true);
  });

  it('looks past the open thread root, so the first reply starts its own day', () => {
    const reply = msg('x2', { threadRootId: 'x1' });
    expect(decorate({ message: reply, previous: msg('x1'), view: 'thread', threadRootId: 'x1' }).showDateDivider).toBe(true);
    expect(decorate({ message: reply, previous: msg('x1'), view: 'thread', threadRootId: 'x1' }).isGroupedUser).toBe(false);
  });

  it('asks the boundary rule with the initial read position, the previous id and the first-message flag', () => {
    const boundary = jest.fn<ReturnType<HasUnreadBoundary>, Parameters<HasUnreadBoundary>>(() => true);
    const result = decorate({ message: msg('m2'), previous: msg('m1'), initialLastReadMessageId: 'm1', isFirstMessage: false, hasUnreadBoundary: boundary });
    expect(boundary).toHaveBeenCalledWith('m1', 'm2', 'm1', false);
    expect(result.showUnreadDivider).toBe(true);
    // An unknown position never draws the divider.
    expect(decorate({ message: msg('m2'), previous: msg('m1'), initialLastReadMessageId: undefined, hasUnreadBoundary: boundary }).showUnreadDivider).toBe(false);
  });

  it('joins a question to the answer right under it and moves the reply summary, less the answer, to the answer', () => {
    const rootRow = decorate({ message: root, next: answer });
    expect(rootRow).toMatchObject({ replyLine: 'self', replySummary: null, isJoinedAnswer: false });
    const answerRow = decorate({ message: answer, previous: root });
    expect(answerRow).toMatchObject({ replyLine: 'self', isJoinedAnswer: true });
    expect(answerRow.replySummary).toMatchObject({ totalReplyCount: 2, firstParticipantIds: ['u2', 'u3'], uniqueParticipantCount: 2 });
  });

  it.each<[string, Partial<RowDecorationInput>]>([
    ['in a thread view', { view: 'thread' }],
    ['with replies off', { repliesEnabled: false }],
    ['when the answer is still streaming', { next: { ...answer, isEphemeral: true } }],
    ['when the next row is another thread', { next: { ...answer, threadRootId: 'other' } }],
  ])('does not join %s', (_name, overrides) => {
    const row = decorate({ message: root, next: answer, ...overrides });
    expect(row.replyLine).toBeNull();
  });

  it("marks another person's question with the other line, and shows a plain root's summary", () => {
    expect(decorate({ message: { ...root, userId: 'u2' }, next: answer }).replyLine).toBe('other');
    expect(decorate({ message: root, next: msg('m9') }).replySummary).toMatchObject({ totalReplyCount: 3 });
  });

  it('joined answer with no other replies shows no summary', () => {
    const lone = { ...root, replyMetadata: { totalReplyCount: 1, firstParticipantIds: ['ai'], uniqueParticipantCount: 1 } };
    expect(decorate({ message: answer, previous: lone }).replySummary).toBeNull();
  });
});

describe('getRowTypeKey', () => {
  const key = (message: Message, input: Partial<RowDecorationInput> = {}) => getRowTypeKey(message, decorate({ message, ...input }), ME);
  const media = (n: number) => Array.from({ length: n }, (_, i) => ({ type: i % 2 ? EMessageType.File : EMessageType.Media, fileName: `f${i}` }));

  it.each<[string, Message, Partial<RowDecorationInput>, string]>([
    ['own plain message under another', msg('m2'), { previous: msg('m1', { timestamp: at(9, 0) }) }, 'self-noPeripherals-attachments0-noReplies-noReactions'],
    ["another person's first message with reactions", msg('m1', { userId: 'u2', reactions: { '👍': { count: 1, users: [ME] } } }), { previous: null }, 'other-date-attachments0-noReplies-reactions'],
    ['grouped with two attachments', msg('m2', { content: media(2) }), { previous: msg('m1', { timestamp: at(9, 59) }) }, 'self-groupedUser-attachments2-noReplies-noReactions'],
    ['five attachments', msg('m2', { content: media(5) }), { previous: msg('m1', { timestamp: at(9, 0) }) }, 'self-noPeripherals-attachments4Plus-noReplies-noReactions'],
    ['a pending status', msg('t_response_slot', { role: EMessageRole.Assistant, category: EMessageCategory.PendingStatus }), { previous: msg('m1', { timestamp: at(9, 0) }) }, 'assistantPending-noPeripherals-attachments0-noReplies-noReactions'],
    ['an empty response slot', msg('t_response_slot', { role: EMessageRole.Assistant, category: EMessageCategory.Status }), { previous: msg('m1', { timestamp: at(9, 0) }) }, 'assistantPending-noPeripherals-attachments0-noReplies-noReactions'],
    ['the joined answer', answer, { previous: root }, 'assistant-noPeripherals-attachments0-replyRoot+selfLine-noReactions'],
    ['a broadcast reply on a new day with unread', msg('b1', { isBroadcast: true, threadRootId: 'r0' }), { previous: null, initialLastReadMessageId: null, isFirstMessage: true, hasUnreadBoundary: () => true }, 'self-date+unread-attachments0-broadcast-noReactions'],
  ])('%s', (_name, message, input, expected) => {
    expect(key(message, input)).toBe(expected);
  });
});
