import { compareAgentSessions, isValidAgentSession, type AgentSession } from '@/lib/agent-sessions';
import {
  EMessageCategory,
  EMessageRole,
  EMessageType,
  ERROR_MESSAGE_SUFFIX,
  NEXT_CONTEXT_FIELDS,
  PLACEHOLDER_MESSAGE_ID,
  PREVIOUS_CONTEXT_FIELDS,
  clientMessageTimestamp,
  mergeWorkSessionSummary,
  type Message,
  type MessageMap,
} from '@/lib/messages';

import type { Translate } from './controller';

// The list a conversation renders: stored history, the user's messages not yet stored, error notes and the answers
// still streaming, each once.

export interface SettledContext {
  /** Trigger id -> its stored answer. */
  answers: Map<string, Message>;
  /** Trigger id -> the newest agent session of a stored message. */
  sessions: Map<string, AgentSession>;
  /** Original ids that a stored message already carries. */
  storedOriginalIds: Set<string>;
}

export function settledContextOf(store: MessageMap): SettledContext {
  const answers = new Map<string, Message>();
  const sessions = new Map<string, AgentSession>();
  const storedOriginalIds = new Set<string>();
  for (const message of Object.values(store)) {
    if (message.isEphemeral) continue;
    if (message.originalMessageId) storedOriginalIds.add(message.originalMessageId);
    const trigger = message.triggeringMessageId;
    if (!trigger) continue;
    if (message.role === EMessageRole.Assistant && !answers.has(trigger)) answers.set(trigger, message);
    const session = message.agentSession;
    if (isValidAgentSession(session)) {
      const newest = sessions.get(trigger);
      if (!newest || compareAgentSessions(session, newest) > 0) sessions.set(trigger, session);
    }
  }
  return { answers, sessions, storedOriginalIds };
}

/** A slot carries on a stored answer when its session is valid and not older than the answer's. */
export function continuesAgentSession(slot: AgentSession | null | undefined, stored: AgentSession | null | undefined): boolean {
  return isValidAgentSession(slot) && !!stored && compareAgentSessions(slot, stored) >= 0;
}

/** Author id, NUL, and the text items joined with newlines and trimmed. */
export function contentKey(message: Message): string {
  const text = (message.content ?? [])
    .filter((item) => item?.type === EMessageType.Text && typeof item.text === 'string')
    .map((item) => item.text)
    .join('\n')
    .trim();
  return `${message.userId ?? ''}\u0000${text}`;
}

export interface MergeInput {
  historyIds: readonly string[];
  localIds: readonly string[];
  streamingIds: readonly string[];
  get(id: string): Message | undefined;
  settled: SettledContext;
  threadRootId: string | null;
  /** A room view with replies on, or one whose room meta still loads. */
  hidesThreadAnswers: boolean;
  isDm: boolean;
  showPlaceholder: boolean;
  t: Translate;
  /** Result records by id, reused while their inputs are unchanged. */
  cache?: MergeCache;
}

/** With the neighbours the record was built beside: while they are the same objects its contexts stand. */
export type MergeCache = Map<string, { source: Message; result: Message; previous?: Message; next?: Message }>;

const sameDay = (a: unknown, b: unknown) => typeof a === 'string' && typeof b === 'string' && a.slice(0, 10) === b.slice(0, 10);

// Context fields compare by value; a previous message that is not the user's counts its time equal within a day.
function sameContext(a: Partial<Message> | undefined, b: Partial<Message> | undefined, previous?: Message): boolean {
  if (!a || !b) return a === b;
  const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
  for (const key of keys) {
    const x = a[key];
    const y = b[key];
    if (x === y) continue;
    if (key === 'timestamp' && previous && previous.role !== EMessageRole.User && sameDay(x, y)) continue;
    if (key === 'replyMetadata' && JSON.stringify(x) === JSON.stringify(y)) continue;
    return false;
  }
  return true;
}

export interface MergeResult {
  messages: Message[];
  hasMultipleHumanAuthors: boolean;
}

export function greetingPlaceholder(t: Translate, now = new Date()): Message {
  const text = t(
    'chats:helloWeCouldDoPoliteIntrosButWeveGotWorkToDoWhereDoWeStart',
    "Hello! 👋 We could do polite intros, but we've got work to do. Where do we start?",
  );
  return {
    id: PLACEHOLDER_MESSAGE_ID,
    content: [{ type: EMessageType.Text, text, streamIndex: 0 }],
    role: EMessageRole.System,
    type: EMessageType.Text,
    timestamp: clientMessageTimestamp(now),
    category: EMessageCategory.Response,
    isEphemeral: true,
  };
}

function mergeLocalAndStreaming(stored: Message[], input: MergeInput): Message[] {
  const seen = new Set<string>();
  const list: Message[] = [];
  for (const message of stored) {
    if (seen.has(message.id)) continue;
    seen.add(message.id);
    list.push(message);
  }

  const localIdSet = new Set(input.localIds);
  const claimed = new Set<number>();
  const kept: Message[] = [];
  for (const id of input.localIds) {
    const local = input.get(id);
    if (!local) continue;
    if (local.role !== EMessageRole.User) {
      kept.push({ ...local, isEphemeral: true });
      continue;
    }
    if (input.settled.storedOriginalIds.has(id) || list.some((m) => m.originalMessageId === id)) continue;
    if (localIdSet.has(`${id}${ERROR_MESSAGE_SUFFIX}`)) {
      kept.push({ ...local, isEphemeral: true });
      continue;
    }
    const key = contentKey(local);
    const index = list.findIndex((m, i) => !claimed.has(i) && m.role === EMessageRole.User && contentKey(m) === key);
    if (index >= 0) {
      claimed.add(index);
      if (!list[index].originalMessageId) list[index] = { ...list[index], ...STORED_FORM, originalMessageId: id };
      continue;
    }
    kept.push({ ...local, isEphemeral: true });
  }
  list.push(...kept);

  for (const id of input.streamingIds) {
    const slot = input.get(id);
    const trigger = slot?.triggeringMessageId;
    if (!slot || !trigger) continue;
    const answer = input.settled.answers.get(trigger);
    const answerIndex = answer ? list.findIndex((m) => m.id === answer.id) : -1;
    if (answer) {
      if (!continuesAgentSession(slot.agentSession, input.settled.sessions.get(trigger) ?? answer.agentSession)) continue;
      if (answerIndex >= 0) {
        const summary = mergeWorkSessionSummary(answer, slot);
        list[answerIndex] = { ...slot, isEphemeral: true, agentSessionSummary: summary ?? undefined };
        continue;
      }
    }
    const placed: Message = { ...slot, isEphemeral: true };
    if (trigger === input.threadRootId) {
      list.unshift(placed);
      continue;
    }
    const at = list.findIndex((m) => m.id === trigger);
    if (at < 0) list.push(placed);
    else list.splice(at + 1, 0, placed);
  }
  return list;
}

const pick = (message: Message, fields: readonly string[], form?: Partial<Message> | null): Partial<Message> => {
  const out: Partial<Message> = {};
  for (const field of fields) {
    const value = form && field in form ? form[field] : message[field];
    if (value !== undefined) (out as Record<string, unknown>)[field] = value;
  }
  return out;
};

// Next contexts are a handful of distinct values over a whole history: one object for each.
const sharedNextContexts = new Map<string, Partial<Message>>();
const SHARED_NEXT_CONTEXTS_MAX = 512;

function shareNextContext(context: Partial<Message>): Partial<Message> {
  const key = NEXT_CONTEXT_FIELDS.map((field) => (field in context ? JSON.stringify(context[field]) : '')).join('\u0000');
  let shared = sharedNextContexts.get(key);
  if (!shared) {
    if (sharedNextContexts.size >= SHARED_NEXT_CONTEXTS_MAX) sharedNextContexts.clear();
    shared = context;
    sharedNextContexts.set(key, shared);
  }
  return shared;
}

// A history record as the list shows it: a stored response, never ephemeral.
const STORED_FORM = { category: EMessageCategory.Response, isEphemeral: false } as const;
const isStoredForm = (message: Message) => message.category === STORED_FORM.category && message.isEphemeral === STORED_FORM.isEphemeral;

const MERGE_CACHE_SLACK = 100;

export function mergeChatMessages(input: MergeInput): MergeResult {
  // Store records go in as they are (replaced whole on change, so their identity marks a change); their stored form
  // is given to the result record alone, so a long history holds one copy of each message rather than two.
  const stored: Message[] = [];
  const fromHistory = new Set<Message>();
  for (const id of input.historyIds) {
    const message = input.get(id);
    if (message) {
      stored.push(message);
      fromHistory.add(message);
    }
  }
  let list = input.localIds.length > 0 || input.streamingIds.length > 0 ? mergeLocalAndStreaming(stored, input) : stored;
  if (input.hidesThreadAnswers) {
    list = list.filter((m) => !(m.role === EMessageRole.Assistant && !m.isBroadcast && !!m.threadRootId && m.threadRootId === m.triggeringMessageId));
  }
  const authors = new Set<string>();
  const cache = input.cache;
  const messages = list.map((message, i) => {
    if (message.role === EMessageRole.User && message.userId) authors.add(message.userId);
    const previous = list[i - 1];
    const next = list[i + 1];
    let triggeringUserId: string | undefined;
    let threadRootUserId: string | undefined;
    if (message.role === EMessageRole.Assistant) {
      triggeringUserId = message.triggeringMessageId ? input.get(message.triggeringMessageId)?.userId : undefined;
      threadRootUserId = message.threadRootId ? input.get(message.threadRootId)?.userId : undefined;
    }
    const held = cache?.get(message.id);
    const originalMessageId = message.originalMessageId ?? held?.result.originalMessageId;
    const sameSources =
      !!held &&
      held.source === message &&
      held.result.originalMessageId === originalMessageId &&
      held.result.triggeringUserId === triggeringUserId &&
      held.result.threadRootUserId === threadRootUserId;
    if (sameSources && held.previous === previous && held.next === next) return held.result;
    const previousContext = previous ? pick(previous, PREVIOUS_CONTEXT_FIELDS, fromHistory.has(previous) ? STORED_FORM : null) : undefined;
    const nextContext = next ? shareNextContext(pick(next, NEXT_CONTEXT_FIELDS, fromHistory.has(next) ? STORED_FORM : null)) : undefined;
    if (sameSources && sameContext(held.result.previousContext, previousContext, previous) && sameContext(held.result.nextContext, nextContext)) {
      cache?.set(message.id, { ...held, previous, next });
      return held.result;
    }
    const result: Message = {
      ...message,
      ...(fromHistory.has(message) && !isStoredForm(message) ? STORED_FORM : null),
      previousContext: held && sameContext(held.result.previousContext, previousContext, previous) ? held.result.previousContext : previousContext,
      nextContext: held && sameContext(held.result.nextContext, nextContext) ? held.result.nextContext : nextContext,
    };
    if (originalMessageId) result.originalMessageId = originalMessageId;
    if (triggeringUserId) result.triggeringUserId = triggeringUserId;
    if (threadRootUserId) result.threadRootUserId = threadRootUserId;
    cache?.set(message.id, { source: message, result, previous, next });
    return result;
  });
  // Records of messages that left the list (a window's far page dropped) are let go of.
  if (cache && cache.size > messages.length + MERGE_CACHE_SLACK) {
    const listed = new Set(messages.map((m) => m.id));
    for (const id of cache.keys()) if (!listed.has(id)) cache.delete(id);
  }
  if (messages.length === 0 && !input.isDm && !input.threadRootId && input.showPlaceholder) {
    return { messages: [greetingPlaceholder(input.t)], hasMultipleHumanAuthors: false };
  }
  return { messages, hasMultipleHumanAuthors: authors.size > 1 };
}
