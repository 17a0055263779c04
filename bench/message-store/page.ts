// Runs inside the page: the message store's writes against plain object writes of the same records, and the saved
// size of a room's history pages.
import { dehydrate } from '@tanstack/react-query';
import { subscribe } from 'valtio';

import { idPageOf, setRawPage, type HistoryView, type RawHistoryPage } from '@/lib/chat';
import {
  applyMessageReactions,
  channelChatTarget,
  clearRoom,
  getOrCreateMessageStore,
  MessageQueryKeys,
  upsertServerMessages,
  type Message,
} from '@/lib/messages';
import { createQueryClient, persistShouldDehydrateQuery, RQ_PERSIST_MAX_AGE_MS } from '@/lib/query';

const PAGE = 50;
const PEOPLE = ['7c1e2a40-1b0e-4c52-9a0e-0d9a6f1b2c01', '7c1e2a40-1b0e-4c52-9a0e-0d9a6f1b2c02', '7c1e2a40-1b0e-4c52-9a0e-0d9a6f1b2c03'];

function hex(n: number, width: number): string {
  return n.toString(16).padStart(width, '0');
}

// Version-7 ids one minute apart, as the service makes them.
function messageId(i: number): string {
  const ms = 1719828000000 + i * 60000;
  const t = hex(ms, 12);
  return `${t.slice(0, 8)}-${t.slice(8)}-7${hex(i % 4096, 3)}-8${hex(i % 4096, 3)}-${hex(i, 12)}`;
}

function message(i: number): Message {
  const user = PEOPLE[i % PEOPLE.length];
  const m: Message = {
    id: messageId(i),
    role: 'user',
    type: 'text',
    content: [{ type: 'text', text: `Message ${i + 1}: the draft for the launch notes is in the shared folder, comments welcome.`, streamIndex: 0 }],
    timestamp: new Date(1719828000000 + i * 60000).toISOString().replace('Z', '+00:00'),
    editedAt: null,
    isDeleted: false,
    userId: user,
    userName: `Person ${i % PEOPLE.length}`,
    userEmail: `person${i % PEOPLE.length}@northwind.studio`,
    threadRootId: null,
  };
  if (i % 10 === 4) {
    m.reactions = { '👍': { count: 1, users: [PEOPLE[(i + 1) % PEOPLE.length]] } };
    m.updatedAt = new Date(1719828000000 + i * 60000 + 5000).toISOString().replace('Z', '123Z');
  }
  return m;
}

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

interface Timing {
  storeMs: number;
  plainMs: number;
  storeMergeMs: number;
  plainMergeMs: number;
}

function once(messages: Message[], merges: number, round: number, watched = false): Timing {
  const storeId = `bench-${messages.length}-${round}-${watched ? 'w' : 'u'}`;
  // A screen watching the room, as a message list does.
  const unsubscribe = watched ? subscribe(getOrCreateMessageStore(storeId), () => undefined) : () => undefined;
  const pages: Message[][] = [];
  for (let i = 0; i < messages.length; i += PAGE) pages.push(messages.slice(i, i + PAGE));
  // The merges: reactions on every other target, edits on the rest, spread over the room.
  const step = Math.floor(messages.length / merges);
  const reactionAt = (k: number) => new Date(1719900000000 + k * 1000).toISOString().replace('Z', '000456Z');
  const editAt = (k: number) => new Date(1719900000000 + k * 1000).toISOString();

  let start = performance.now();
  for (const page of pages) upsertServerMessages(storeId, page);
  const storeMs = performance.now() - start;
  start = performance.now();
  for (let k = 0; k < merges; k += 1) {
    const target = messages[k * step];
    if (k % 2 === 0) applyMessageReactions(storeId, target.id, { '🎉': { count: 1, users: [PEOPLE[0]] } }, reactionAt(k));
    else upsertServerMessages(storeId, [{ ...target, content: [{ type: 'text', text: `edited ${k}` }], editedAt: editAt(k) }]);
  }
  const storeMergeMs = performance.now() - start;
  unsubscribe();
  clearRoom(storeId);

  const plain: Record<string, Message> = {};
  start = performance.now();
  for (const page of pages) for (const m of page) plain[m.id] = m;
  const plainMs = performance.now() - start;
  start = performance.now();
  for (let k = 0; k < merges; k += 1) {
    const target = messages[k * step];
    if (k % 2 === 0) plain[target.id] = { ...plain[target.id], reactions: { '🎉': { count: 1, users: [PEOPLE[0]] } }, updatedAt: reactionAt(k) };
    else plain[target.id] = { ...plain[target.id], content: [{ type: 'text', text: `edited ${k}` }], editedAt: editAt(k) };
  }
  const plainMergeMs = performance.now() - start;
  if (Object.keys(plain).length !== messages.length) throw new Error('plain writes lost records');
  return { storeMs, plainMs, storeMergeMs, plainMergeMs };
}

export interface StoreResult extends Timing {
  messages: number;
  merges: number;
}

function measure(count: number, merges: number, rounds: number, watched = false): StoreResult {
  const messages = Array.from({ length: count }, (_, i) => message(i));
  once(messages, merges, -1, watched);
  const runs = Array.from({ length: rounds }, (_, r) => once(messages, merges, r, watched));
  return {
    messages: count,
    merges,
    storeMs: median(runs.map((r) => r.storeMs)),
    plainMs: median(runs.map((r) => r.plainMs)),
    storeMergeMs: median(runs.map((r) => r.storeMergeMs)),
    plainMergeMs: median(runs.map((r) => r.plainMergeMs)),
  };
}

export interface SizeResult {
  messages: number;
  savedBytes: number;
  messagesJsonBytes: number;
}

// The saved form of a room's history: its raw pages and its id pages, dehydrated as the persister writes them.
function persistedSize(count: number): SizeResult {
  const client = createQueryClient();
  const target = channelChatTarget('7c1e2a40-1b0e-4c52-9a0e-0d9a6f1b2cff');
  const view: HistoryView = { target, storeId: '7c1e2a40-1b0e-4c52-9a0e-0d9a6f1b2cff', threadRootId: null, repliesView: false };
  const messages = Array.from({ length: count }, (_, i) => message(i));
  const pages = [];
  const pageParams = [];
  for (let end = count; end > 0; end -= PAGE) {
    const slice = messages.slice(Math.max(0, end - PAGE), end);
    const raw: RawHistoryPage = { messages: slice };
    if (end - PAGE > 0) raw.nextBeforeMessageId = slice[0].id;
    const param = end === count ? { direction: 'before' as const } : { direction: 'before' as const, anchorMessageId: messages[end].id };
    setRawPage(client, view, param, raw);
    pages.unshift(idPageOf(raw));
    pageParams.unshift(param);
  }
  const key = MessageQueryKeys.roomMessagesV2(view.storeId, null, false);
  client.getQueryCache().build(client, client.defaultQueryOptions({ queryKey: key, gcTime: RQ_PERSIST_MAX_AGE_MS, meta: { persist: true, staleOnHydrate: false } }));
  client.setQueryData(key, { pages, pageParams });
  const state = dehydrate(client, { shouldDehydrateQuery: persistShouldDehydrateQuery });
  const savedBytes = new TextEncoder().encode(JSON.stringify({ buster: '0-5-subject', timestamp: Date.now(), clientState: state })).length;
  const messagesJsonBytes = new TextEncoder().encode(JSON.stringify(messages)).length;
  client.clear();
  return { messages: count, savedBytes, messagesJsonBytes };
}

(window as unknown as { runBench: unknown }).runBench = (rounds: number) => ({
  small: measure(10000, 1000, rounds),
  watched: measure(10000, 1000, rounds, true),
  large: measure(40000, 1000, Math.max(3, Math.floor(rounds / 2))),
  size: persistedSize(5000),
});
