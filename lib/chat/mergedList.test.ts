import type { Message } from '@/lib/messages';

import { mergeChatMessages, settledContextOf, type MergeInput } from './mergedList';

const id = (n: number) => `0190b7e2-1c3a-7abc-8def-${String(n).padStart(12, '0')}`;
const user = (n: number, text: string, extra: Partial<Message> = {}): Message => ({
  id: id(n),
  role: 'user',
  userId: 'me',
  content: [{ type: 'text', text }],
  timestamp: '2026-01-01T10:00:00Z',
  ...extra,
});

function merge(messages: Message[], ids: Partial<Pick<MergeInput, 'historyIds' | 'localIds' | 'streamingIds'>>, extra: Partial<MergeInput> = {}) {
  const map = Object.fromEntries(messages.map((m) => [m.id, m]));
  return mergeChatMessages({
    historyIds: [],
    localIds: [],
    streamingIds: [],
    get: (key) => map[key],
    settled: settledContextOf(Object.fromEntries(messages.filter((m) => !m.isEphemeral).map((m) => [m.id, m]))),
    threadRootId: null,
    hidesThreadAnswers: false,
    isDm: false,
    showPlaceholder: true,
    t: (_key, english) => english,
    ...extra,
    ...ids,
  });
}

describe('mergeChatMessages', () => {
  it('lets each stored copy of the same text absorb one optimistic copy, in order', () => {
    const localA = user(10, 'same', { isEphemeral: true });
    const localB = user(11, 'same', { isEphemeral: true });
    const stored = user(20, 'same');
    const once = merge([localA, localB, stored], { historyIds: [stored.id], localIds: [localA.id, localB.id] });
    expect(once.messages.map((m) => [m.id, m.originalMessageId])).toEqual([
      [stored.id, localA.id],
      [localB.id, undefined],
    ]);
    const second = user(21, 'same');
    const twice = merge([localA, localB, stored, second], { historyIds: [stored.id, second.id], localIds: [localA.id, localB.id] });
    expect(twice.messages.map((m) => [m.id, m.originalMessageId])).toEqual([
      [stored.id, localA.id],
      [second.id, localB.id],
    ]);
  });

  it('drops a local copy named by a stored original id and keeps one with an error note', () => {
    const sent = user(10, 'a', { isEphemeral: true });
    const failed = user(11, 'b', { isEphemeral: true });
    const note: Message = { id: `${failed.id}_error`, role: 'system', category: 'error', content: [{ type: 'text', text: 'x' }], timestamp: '', isEphemeral: true };
    const stored = user(20, 'a changed', { originalMessageId: sent.id });
    const { messages } = merge([sent, failed, note, stored], { historyIds: [stored.id], localIds: [sent.id, failed.id, note.id] });
    expect(messages.map((m) => m.id)).toEqual([stored.id, failed.id, note.id]);
  });

  it('puts a streaming slot after its trigger and hides thread-internal answers in a room view', () => {
    const first = user(1, 'q1');
    const second = user(2, 'q2');
    const slot: Message = { id: `${first.id}_response_slot`, role: 'assistant', triggeringMessageId: first.id, threadRootId: first.id, content: [], timestamp: '', isEphemeral: true };
    const threadAnswer: Message = { id: id(3), role: 'assistant', triggeringMessageId: second.id, threadRootId: second.id, content: [], timestamp: '' };
    const all = [first, second, slot, threadAnswer];
    const room = merge(all, { historyIds: [first.id, second.id, threadAnswer.id], streamingIds: [slot.id] });
    expect(room.messages.map((m) => m.id)).toEqual([first.id, slot.id, second.id, threadAnswer.id]);
    const hidden = merge(all, { historyIds: [first.id, second.id, threadAnswer.id], streamingIds: [slot.id] }, { hidesThreadAnswers: true });
    expect(hidden.messages.map((m) => m.id)).toEqual([first.id, second.id]);
  });

  it('shows the greeting only in an empty room that is no direct message', () => {
    expect(merge([], {}).messages.map((m) => [m.id, m.content[0].text])).toEqual([
      ['1', "Hello! 👋 We could do polite intros, but we've got work to do. Where do we start?"],
    ]);
    expect(merge([], {}, { isDm: true }).messages).toEqual([]);
    expect(merge([], {}, { showPlaceholder: false }).messages).toEqual([]);
  });

  it('shows history records as stored responses, also the one a local copy was matched to', () => {
    const local = user(10, 'hi', { isEphemeral: true });
    const plain = user(1, 'plain');
    const matched = user(2, 'hi');
    const { messages } = merge([local, plain, matched], { historyIds: [plain.id, matched.id], localIds: [local.id] });
    expect(messages.map((m) => [m.id, m.category, m.isEphemeral, m.originalMessageId])).toEqual([
      [plain.id, 'response', false, undefined],
      [matched.id, 'response', false, local.id],
    ]);
    expect(messages[0].nextContext).toEqual({ role: 'user', isEphemeral: false });
    expect(plain).not.toHaveProperty('category');
  });

  it('reuses the records whose inputs did not change', () => {
    const cache = new Map();
    const a = user(1, 'a');
    const b = user(2, 'b');
    const first = merge([a, b], { historyIds: [a.id, b.id] }, { cache });
    const c = user(3, 'c');
    const second = merge([a, b, c], { historyIds: [a.id, b.id, c.id] }, { cache });
    expect(second.messages[0]).toBe(first.messages[0]);
    expect(second.messages[1]).not.toBe(first.messages[1]); // its next message changed
    expect(second.messages[1].nextContext).toEqual({ role: 'user', isEphemeral: false });
    const edited = { ...a, content: [{ type: 'text', text: 'a!' }] };
    const third = merge([edited, b, c], { historyIds: [a.id, b.id, c.id] }, { cache });
    expect(third.messages[0]).not.toBe(second.messages[0]);
    expect(third.messages[2]).toBe(second.messages[2]);
  });
});
