import { proxy, ref } from 'valtio';

import { insertToSorted1dList } from './sortedIds';
import { keepsStoredSession, mergeReplyRootWorkSession, mergeServerMessage, mergeReactions, mergeWorkSessionSummary } from './merge';
import type { Message, Reactions, ReplyMetadata } from './types';

// The per-room message store: one observable map per store id (a room id or a share chat's id), message id ->
// message record. Records are replaced whole on every change (held by reference, not deeply observed), so a write
// costs one map entry and a screen reading an entry re-renders when that entry is replaced.

export type MessageMap = Record<string, Message>;

export interface EphemeralIds {
  localMessageIds: string[];
  streamingMessageIds: string[];
}

export type ReplyRootWorkSessionUpdate = Pick<Message, 'replyRootMessageWorkSession' | 'replyRootMessageWorkSessionRevision'>;

export interface UpsertServerMessagesOptions {
  sessionSummaryAuthoritative?: boolean;
}

const stores = new Map<string, MessageMap>();
const revisions = new Map<string, { rev: number }>();
const ephemeral = new Map<string, EphemeralIds>();
const pendingRootSessions = new Map<string, Map<string, ReplyRootWorkSessionUpdate>>();

export function getOrCreateMessageStore(storeId: string): MessageMap {
  let store = stores.get(storeId);
  if (!store) {
    store = proxy<MessageMap>({});
    stores.set(storeId, store);
  }
  return store;
}

function revisionOf(storeId: string): { rev: number } {
  let rev = revisions.get(storeId);
  if (!rev) {
    rev = proxy({ rev: 0 });
    revisions.set(storeId, rev);
  }
  return rev;
}

/** Rises by one whenever a write adds, changes or removes a stored (non-ephemeral) message. */
export function getPersistentRev(storeId: string): number {
  return revisionOf(storeId).rev;
}

/** The observable holder of the revision, for screens that re-render on it. */
export function getPersistentRevState(storeId: string): { readonly rev: number } {
  return revisionOf(storeId);
}

// Entries leave a store only through removals: readers that refill a store from elsewhere check this count.
const removals = new Map<string, number>();

/** Rises whenever entries are removed from the store (or it is cleared). */
export function getRemovalRev(storeId: string): number {
  return removals.get(storeId) ?? 0;
}

const noteRemoval = (storeId: string) => removals.set(storeId, getRemovalRev(storeId) + 1);

const bump = (storeId: string) => {
  revisionOf(storeId).rev += 1;
};

// Writes one entry; true when a stored (non-ephemeral) message was added or changed.
function write(store: MessageMap, message: Message): boolean {
  const before = store[message.id];
  if (before === message) return false;
  store[message.id] = ref(message);
  return !message.isEphemeral || (!!before && !before.isEphemeral);
}

function takePendingRootSession(storeId: string, id: string): ReplyRootWorkSessionUpdate | undefined {
  const pending = pendingRootSessions.get(storeId);
  const update = pending?.get(id);
  if (update) pending!.delete(id);
  return update;
}

function withPendingRootSession(storeId: string, message: Message): Message {
  if (message.isEphemeral) return message;
  const update = takePendingRootSession(storeId, message.id);
  if (!update) return message;
  const pair = mergeReplyRootWorkSession(message, update);
  return { ...message, ...pair };
}

function mergePartial(stored: Message, partial: Partial<Message>): Message {
  const next: Message = { ...stored, ...partial, id: stored.id };
  if ('agentSession' in partial || 'agentSessionSummary' in partial) {
    const summary = mergeWorkSessionSummary(stored, partial);
    if (summary === undefined) delete next.agentSessionSummary;
    else next.agentSessionSummary = summary;
  }
  if ('replyRootMessageWorkSession' in partial || 'replyRootMessageWorkSessionRevision' in partial) {
    Object.assign(next, mergeReplyRootWorkSession(stored, partial));
  }
  return next;
}

export function upsertMessage(storeId: string, id: string, partial: Partial<Message>): void {
  const store = getOrCreateMessageStore(storeId);
  const stored = store[id];
  const merged = stored ? mergePartial(stored, partial) : ({ ...partial, id } as Message);
  if (write(store, withPendingRootSession(storeId, merged))) bump(storeId);
}

/** Like `upsertMessage`, only for a stored id; `replyMetadata` is replaced, keeping the stored `aiSummary` when the new one has none. */
export function updateMessage(storeId: string, id: string, partial: Partial<Message>): void {
  const store = getOrCreateMessageStore(storeId);
  const stored = store[id];
  if (!stored) return;
  let next = partial;
  if (partial.replyMetadata) {
    const metadata: ReplyMetadata = { ...partial.replyMetadata };
    if (metadata.aiSummary === undefined && stored.replyMetadata?.aiSummary !== undefined) metadata.aiSummary = stored.replyMetadata.aiSummary;
    next = { ...partial, replyMetadata: metadata };
  }
  if (write(store, withPendingRootSession(storeId, mergePartial(stored, next)))) bump(storeId);
}

/** Stores messages whole, except one that would lose its stored agent session or get an older one. */
export function setMessages(storeId: string, messages: readonly Message[]): void {
  const store = getOrCreateMessageStore(storeId);
  let changed = false;
  for (const message of messages) {
    if (keepsStoredSession(store[message.id], message)) continue;
    if (write(store, withPendingRootSession(storeId, message))) changed = true;
  }
  if (changed) bump(storeId);
}

export function setMessage(storeId: string, message: Message): void {
  setMessages(storeId, [message]);
}

/** Messages from the service, merged with the stored copies. */
export function upsertServerMessages(storeId: string, messages: readonly Message[], options: UpsertServerMessagesOptions = {}): void {
  const authoritative = options.sessionSummaryAuthoritative ?? true;
  const store = getOrCreateMessageStore(storeId);
  let changed = false;
  for (const incoming of messages) {
    if (!incoming || typeof incoming.id !== 'string') continue;
    const merged = mergeServerMessage(store[incoming.id], incoming, authoritative);
    if (write(store, withPendingRootSession(storeId, merged))) changed = true;
  }
  if (changed) bump(storeId);
}

/** A reaction map with its time, kept only when it is newer than the stored one. */
export function applyMessageReactions(storeId: string, id: string, reactions: Reactions | null | undefined, timestamp: string | null | undefined): void {
  const store = getOrCreateMessageStore(storeId);
  const stored = store[id];
  if (!stored || stored.isEphemeral) return;
  const merged = mergeReactions(stored, { reactions: reactions ?? undefined, updatedAt: timestamp ?? undefined });
  if (merged.reactions === stored.reactions && merged.updatedAt === stored.updatedAt) return;
  if (write(store, { ...stored, reactions: merged.reactions, updatedAt: merged.updatedAt })) bump(storeId);
}

/** A thread root's work session; kept aside until the root is stored when it arrives first. */
export function applyReplyRootWorkSessionUpdate(storeId: string, rootId: string, update: ReplyRootWorkSessionUpdate): void {
  const stored = getOrCreateMessageStore(storeId)[rootId];
  if (stored && !stored.isEphemeral) {
    updateMessage(storeId, rootId, update);
    return;
  }
  const revision = update.replyRootMessageWorkSessionRevision;
  if (revision === undefined || revision === null) return;
  let pending = pendingRootSessions.get(storeId);
  if (!pending) {
    pending = new Map();
    pendingRootSessions.set(storeId, pending);
  }
  const held = pending.get(rootId);
  pending.set(rootId, held ? mergeReplyRootWorkSession(held, update) : update);
}

export function getMessage(storeId: string, id: string): Message | undefined {
  return stores.get(storeId)?.[id];
}

export function hasMessage(storeId: string, id: string): boolean {
  const store = stores.get(storeId);
  return !!store && Object.prototype.hasOwnProperty.call(store, id);
}

export function removeMessages(storeId: string, ids: readonly string[]): void {
  const store = stores.get(storeId);
  if (!store) return;
  let changed = false;
  let removed = false;
  for (const id of ids) {
    const before = store[id];
    if (!before) continue;
    delete store[id];
    removed = true;
    if (!before.isEphemeral) changed = true;
  }
  if (removed) noteRemoval(storeId);
  if (changed) bump(storeId);
}

export function removeMessage(storeId: string, id: string): void {
  removeMessages(storeId, [id]);
}

// ---- local and streaming ids per thread

/** The key of a thread's ephemeral ids: the store id, ":" and the thread root id, or "root" for the room itself. */
export function ephemeralIdsKey(storeId: string, threadRootId?: string | null): string {
  return `${storeId}:${threadRootId || 'root'}`;
}

export function getOrCreateEphemeralIds(storeId: string, threadRootId?: string | null): EphemeralIds {
  const key = ephemeralIdsKey(storeId, threadRootId);
  let ids = ephemeral.get(key);
  if (!ids) {
    ids = proxy<EphemeralIds>({ localMessageIds: [], streamingMessageIds: [] });
    ephemeral.set(key, ids);
  }
  return ids;
}

export function addLocalMessageId(storeId: string, threadRootId: string | null | undefined, id: string): void {
  const ids = getOrCreateEphemeralIds(storeId, threadRootId);
  const next = insertToSorted1dList(ids.localMessageIds, id);
  if (next !== ids.localMessageIds) ids.localMessageIds = next;
}

export function addStreamingMessageId(storeId: string, threadRootId: string | null | undefined, id: string): void {
  const ids = getOrCreateEphemeralIds(storeId, threadRootId);
  const next = insertToSorted1dList(ids.streamingMessageIds, id);
  if (next !== ids.streamingMessageIds) ids.streamingMessageIds = next;
}

/** The ephemeral ids held under a thread key, when any list was made for it. */
export function getEphemeralIdsByKey(key: string): EphemeralIds | undefined {
  return ephemeral.get(key);
}

export function setLocalMessageIdsByKey(key: string, ids: string[]): void {
  let held = ephemeral.get(key);
  if (!held) {
    held = proxy<EphemeralIds>({ localMessageIds: [], streamingMessageIds: [] });
    ephemeral.set(key, held);
  }
  held.localMessageIds = ids;
}

export function clearEphemeralIds(storeId: string, threadRootId?: string | null): void {
  const ids = ephemeral.get(ephemeralIdsKey(storeId, threadRootId));
  if (!ids) return;
  ids.localMessageIds = [];
  ids.streamingMessageIds = [];
}

function ephemeralKeysOf(storeId: string): string[] {
  const prefix = `${storeId}:`;
  return [...ephemeral.keys()].filter((key) => key.startsWith(prefix));
}

/** Deletes every streaming message of every thread of the store and empties the streaming lists. */
export function clearStreamingMessages(storeId: string): void {
  const store = stores.get(storeId);
  for (const key of ephemeralKeysOf(storeId)) {
    const ids = ephemeral.get(key)!;
    if (store && ids.streamingMessageIds.length > 0) {
      for (const id of ids.streamingMessageIds) delete store[id];
      noteRemoval(storeId);
    }
    if (ids.streamingMessageIds.length > 0) ids.streamingMessageIds = [];
  }
}

/** Empties the store and drops all its ephemeral lists. */
export function clearRoom(storeId: string): void {
  const store = stores.get(storeId);
  if (store) {
    const ids = Object.keys(store);
    const hadStored = ids.some((id) => !store[id].isEphemeral);
    for (const id of ids) delete store[id];
    if (ids.length > 0) noteRemoval(storeId);
    if (hadStored) bump(storeId);
  }
  for (const key of ephemeralKeysOf(storeId)) {
    const ids = ephemeral.get(key)!;
    ids.localMessageIds = [];
    ids.streamingMessageIds = [];
    ephemeral.delete(key);
  }
  pendingRootSessions.delete(storeId);
}
