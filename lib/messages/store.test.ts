import {
  addLocalMessageId,
  addStreamingMessageId,
  applyMessageReactions,
  applyReplyRootWorkSessionUpdate,
  clearRoom,
  clearStreamingMessages,
  getMessage,
  getOrCreateEphemeralIds,
  getPersistentRev,
  hasMessage,
  setMessage,
  updateMessage,
  upsertMessage,
  upsertServerMessages,
} from './store';
import type { Message } from './types';

let room = 0;
let storeId = '';
beforeEach(() => {
  room += 1;
  storeId = `room-${room}`;
});

const id = (n: number) => `0190b7e2-1c3a-7abc-8def-${String(n).padStart(12, '0')}`;
const msg = (n: number, extra: Partial<Message> = {}): Message => ({
  id: id(n),
  role: 'user',
  content: [{ type: 'text', text: `m${n}` }],
  timestamp: '2024-07-01T10:00:00Z',
  ...extra,
});
const session = (generation: number) => ({ version: 1, workspaceId: 'ws', sessionId: 's', generation, outputCursor: 1, state: 'running' });

describe('message store', () => {
  it('merges server copies and counts revisions only for stored messages', () => {
    upsertServerMessages(storeId, [msg(1, { editedAt: '2024-07-01T11:00:00Z', content: [{ type: 'text', text: 'edited' }] }), msg(2)]);
    expect(getPersistentRev(storeId)).toBe(1);
    upsertServerMessages(storeId, [msg(1, { isDeleted: false })]);
    expect(getMessage(storeId, id(1))!.content[0].text).toBe('edited');
    expect(getPersistentRev(storeId)).toBe(2);

    setMessage(storeId, { ...msg(3), isEphemeral: true });
    expect(getPersistentRev(storeId)).toBe(2);
    expect(hasMessage(storeId, id(3))).toBe(true);
  });

  it('a whole-message write never drops or ages the stored agent session', () => {
    setMessage(storeId, msg(1, { agentSession: session(2), content: [{ type: 'text', text: 'kept' }] }));
    setMessage(storeId, msg(1, { content: [{ type: 'text', text: 'no session' }] }));
    setMessage(storeId, msg(1, { agentSession: session(1), content: [{ type: 'text', text: 'older' }] }));
    expect(getMessage(storeId, id(1))!.content[0].text).toBe('kept');
    setMessage(storeId, msg(1, { agentSession: session(3), content: [{ type: 'text', text: 'newer' }] }));
    expect(getMessage(storeId, id(1))!.content[0].text).toBe('newer');
  });

  it('applies reactions by their time, and nothing for a missing or ephemeral message', () => {
    upsertServerMessages(storeId, [msg(1, { updatedAt: '2024-07-01T10:00:00.000002Z', reactions: { a: { count: 1, users: ['u'] } } })]);
    applyMessageReactions(storeId, id(1), { b: { count: 1, users: ['u'] } }, '2024-07-01T10:00:00.000001Z');
    expect(getMessage(storeId, id(1))!.reactions).toEqual({ a: { count: 1, users: ['u'] } });
    applyMessageReactions(storeId, id(1), { c: { count: 2, users: ['u', 'v'] } }, '2024-07-01T10:00:00.000003Z');
    expect(Object.keys(getMessage(storeId, id(1))!.reactions!)).toEqual(['c']);

    applyMessageReactions(storeId, id(9), { c: { count: 1, users: [] } }, '2024-07-01T10:00:00Z');
    expect(hasMessage(storeId, id(9))).toBe(false);
    setMessage(storeId, msg(2, { isEphemeral: true }));
    applyMessageReactions(storeId, id(2), { c: { count: 1, users: [] } }, '2024-07-01T10:00:00Z');
    expect(getMessage(storeId, id(2))!.reactions).toBeUndefined();
  });

  it('keeps a root’s work session that arrives first and applies it when the root is written', () => {
    applyReplyRootWorkSessionUpdate(storeId, id(1), { replyRootMessageWorkSession: { sessionId: 's', workspaceId: 'ws' }, replyRootMessageWorkSessionRevision: 2 });
    applyReplyRootWorkSessionUpdate(storeId, id(1), { replyRootMessageWorkSession: { sessionId: 'x' } });
    expect(hasMessage(storeId, id(1))).toBe(false);
    upsertServerMessages(storeId, [msg(1)]);
    expect(getMessage(storeId, id(1))!.replyRootMessageWorkSessionRevision).toBe(2);
    expect(getMessage(storeId, id(1))!.replyRootMessageWorkSession).toEqual({ sessionId: 's', workspaceId: 'ws' });
  });

  it('updateMessage acts only on stored ids and keeps a stored aiSummary', () => {
    updateMessage(storeId, id(1), { isDeleted: true });
    expect(hasMessage(storeId, id(1))).toBe(false);
    upsertMessage(storeId, id(1), msg(1, { replyMetadata: { totalReplyCount: 1, aiSummary: 'sum' } }));
    updateMessage(storeId, id(1), { replyMetadata: { totalReplyCount: 2 } });
    expect(getMessage(storeId, id(1))!.replyMetadata).toEqual({ totalReplyCount: 2, aiSummary: 'sum' });
  });

  it('keeps ephemeral ids sorted per thread; clearing streams and the room empties them', () => {
    addLocalMessageId(storeId, null, 'b');
    addLocalMessageId(storeId, null, 'a');
    addStreamingMessageId(storeId, 'root-1', 'slot');
    setMessage(storeId, { ...msg(5), id: 'slot', isEphemeral: true });
    expect(getOrCreateEphemeralIds(storeId).localMessageIds).toEqual(['a', 'b']);
    clearStreamingMessages(storeId);
    expect(hasMessage(storeId, 'slot')).toBe(false);
    expect(getOrCreateEphemeralIds(storeId, 'root-1').streamingMessageIds).toEqual([]);
    upsertServerMessages(storeId, [msg(1)]);
    clearRoom(storeId);
    expect(hasMessage(storeId, id(1))).toBe(false);
    expect(getOrCreateEphemeralIds(storeId).localMessageIds).toEqual([]);
  });
});
