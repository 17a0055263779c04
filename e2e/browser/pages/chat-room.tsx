import React, { memo, useEffect, useLayoutEffect, useRef } from 'react';
import { AppRegistry } from 'react-native';

import { setTokenGetter } from '@/lib/api';
import { useChatRealtime, useMergedChatMessages } from '@/lib/chat';
import { channelChatTarget, type Message } from '@/lib/messages';
import { IdentityQueryPersistProvider, useInitReactQuery } from '@/lib/query';
import { RealtimeProvider, useRealtime } from '@/lib/realtime';
import { ActiveWorkspaceIdStore, UserStore } from '@/lib/storage';

// One room through the chat controller, as the conversation screen will mount it: useChatRealtime for the stream
// and useMergedChatMessages for the list. The test hands the page a token and the signed-in person, sends and
// stops through window.__chatRoom, and reads the merged list and how often each response slot rendered.

const SLOT_SUFFIX = '_response_slot';

export interface ChatRoomItem {
  id: string;
  role: string;
  category?: string;
  text: string;
  userId?: string;
  originalMessageId?: string | null;
  triggeringMessageId?: string | null;
  /** The agent's question in the message, when it asks one. */
  question?: { questionId?: string; text: string; options?: unknown };
}

interface ChatRoomProbe {
  status: string;
  ready: boolean;
  messages: ChatRoomItem[];
  /** Sends as the composer does; answers the original message id. */
  send(text: string): string;
  stop(triggeringMessageId: string): void;
  /** Answers the agent's question as the question form does: "accepted", or the refusal's text. */
  answer(triggeringMessageId: string, questionId: string | null, answer: string): Promise<string>;
  /** Commits of each response slot, by slot id: its empty status forms included. */
  slotRenders: Record<string, number>;
  /** Commits of each response slot showing streamed content. */
  slotUpdates: Record<string, number>;
  /** When each trigger's slot left the list with its stored answer present (performance.now()). */
  replacedAt: Record<string, number>;
  /** When the page received each trigger's ai_complete. */
  completeAt: Record<string, number>;
  /** Each trigger's chunks as the page received them: how many, the first and the last (performance.now()). */
  chunks: Record<string, { count: number; first: number; last: number }>;
  sent: Record<string, number>;
  /** The most copies of each watched text seen in one commit of the list. */
  copies: Record<string, number>;
  watch(text: string): void;
}

declare global {
  interface Window {
    __chatToken?: string;
    __chatUser?: { id: string; name?: string; email?: string };
    __chatRoom: ChatRoomProbe;
  }
}

const query = new URLSearchParams(window.location.search);
const roomId = query.get('room') ?? '';
const target = channelChatTarget(roomId);
const numberParam = (name: string) => (query.has(name) ? Number(query.get(name)) : undefined);
const realtimeOptions = Object.fromEntries(
  Object.entries({ reconnectDelay: numberParam('reconnectDelay'), maxReconnectDelay: numberParam('maxReconnectDelay') }).filter(([, v]) => v !== undefined),
);

setTokenGetter(async () => window.__chatToken ?? null);
if (window.__chatUser) UserStore.setItem(window.__chatUser);
ActiveWorkspaceIdStore.setItem('ws-demo');

// The composer's id of a message being sent: milliseconds, a counter within the millisecond, a random UUID.
let lastMs = 0;
let counter = 0;
function ephemeralId(): string {
  const now = Date.now();
  counter = now === lastMs ? counter + 1 : 0;
  lastMs = now;
  return `${now}-${String(counter).padStart(4, '0')}-${crypto.randomUUID()}`;
}

const probe: ChatRoomProbe = {
  status: 'disconnected',
  ready: false,
  messages: [],
  send: () => '',
  stop: () => {},
  answer: async () => 'not mounted',
  slotRenders: {},
  slotUpdates: {},
  replacedAt: {},
  completeAt: {},
  chunks: {},
  sent: {},
  copies: {},
  watch: (text) => {
    probe.copies[text] ??= 0;
  },
};
window.__chatRoom = probe;

const textOf = (message: Message) =>
  (message.content ?? [])
    .map((item) => (typeof (item as { text?: unknown }).text === 'string' ? (item as { text: string }).text : ''))
    .join('\n');

function questionOf(message: Message): ChatRoomItem['question'] {
  const item = (message.content ?? []).find((c) => (c as { msgType?: string }).msgType === 'ask_user') as
    | { questionId?: string; text?: string; options?: unknown }
    | undefined;
  return item ? { questionId: item.questionId, text: item.text ?? '', options: item.options } : undefined;
}

const Slot = memo(function Slot({ message }: { message: Message }) {
  useLayoutEffect(() => {
    probe.slotRenders[message.id] = (probe.slotRenders[message.id] ?? 0) + 1;
    if (message.content.length > 0) probe.slotUpdates[message.id] = (probe.slotUpdates[message.id] ?? 0) + 1;
  }, [message]);
  return <pre data-slot={message.id}>{textOf(message)}</pre>;
});

const Row = memo(function Row({ message }: { message: Message }) {
  return <p data-id={message.id}>{textOf(message)}</p>;
});

function Room() {
  const realtime = useRealtime();
  const chat = useChatRealtime({ target });
  const merged = useMergedChatMessages({ target, showPlaceholder: false });
  const { messages } = merged;
  const slots = useRef(new Set<string>());

  useEffect(() => {
    const handler = (_key: string, data: unknown) => {
      const event = data as { event?: string; triggeringMessageId?: string; triggering_message_id?: string };
      const trigger = event?.triggeringMessageId ?? event?.triggering_message_id;
      if (!trigger) return;
      const now = performance.now();
      if (event.event === 'ai_complete') probe.completeAt[trigger] = now;
      if (event.event === 'ai_chunk_broadcast') {
        const seen = (probe.chunks[trigger] ??= { count: 0, first: now, last: now });
        seen.count += 1;
        seen.last = now;
      }
    };
    realtime.addEventHandler(handler);
    return () => realtime.removeEventHandler(handler);
  }, [realtime]);

  const { handleSendMessage, handleCancelMessage, handleAnswerQuestion } = chat;
  useEffect(() => {
    probe.send = (text) => {
      const originalMessageId = ephemeralId();
      handleSendMessage({ message: text, originalMessageId });
      probe.sent[originalMessageId] = Date.now();
      return originalMessageId;
    };
    probe.stop = (trigger) => handleCancelMessage(trigger);
    probe.answer = (trigger, questionId, answer) =>
      handleAnswerQuestion(trigger, questionId, answer).then(
        () => 'accepted',
        (error: unknown) => (error instanceof Error ? error.message : String(error)),
      );
  }, [handleSendMessage, handleCancelMessage, handleAnswerQuestion]);

  useLayoutEffect(() => {
    probe.status = chat.connectionStatus;
    probe.ready = !merged.isLoading && !!merged.data;
    probe.messages = messages.map((m) => ({
      id: m.id,
      role: String(m.role),
      category: m.category ? String(m.category) : undefined,
      text: textOf(m),
      userId: m.userId,
      originalMessageId: m.originalMessageId,
      triggeringMessageId: m.triggeringMessageId,
      question: questionOf(m),
    }));
    for (const text of Object.keys(probe.copies)) {
      const count = probe.messages.filter((m) => m.text === text).length;
      if (count > probe.copies[text]) probe.copies[text] = count;
    }
    const now = performance.now();
    const present = new Set(messages.filter((m) => m.id.endsWith(SLOT_SUFFIX)).map((m) => m.id));
    for (const id of slots.current) {
      if (present.has(id)) continue;
      const trigger = id.slice(0, -SLOT_SUFFIX.length);
      if (messages.some((m) => m.role === 'assistant' && m.triggeringMessageId === trigger && !m.id.endsWith(SLOT_SUFFIX))) {
        probe.replacedAt[trigger] ??= now;
      }
    }
    slots.current = present;
  });

  return (
    <main>
      <p id="status">{chat.connectionStatus}</p>
      {messages.map((m) => (m.id.endsWith(SLOT_SUFFIX) ? <Slot key={m.id} message={m} /> : <Row key={m.id} message={m} />))}
    </main>
  );
}

function Page() {
  useInitReactQuery();
  return (
    <IdentityQueryPersistProvider subject={`e2e-chat-room-${window.__chatUser?.id ?? ''}`}>
      <RealtimeProvider options={realtimeOptions}>
        <Room />
      </RealtimeProvider>
    </IdentityQueryPersistProvider>
  );
}

AppRegistry.registerComponent('chat-room', () => Page);
AppRegistry.runApplication('chat-room', { rootTag: document.getElementById('root') });
