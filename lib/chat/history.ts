import type { QueryClient, QueryKey } from '@tanstack/react-query';

import { RQ_PERSIST_MAX_AGE_MS } from '@/lib/query';
import {
  getMessages,
  getReplyMessages,
  MessageQueryKeys,
  compareMessageIds,
  upsertServerMessages,
  type ChatTarget,
  type Message,
  type MessageIdPage,
  type MessagePageParam,
  type MessagesPage,
  type ReplyMessagesPage,
} from '@/lib/messages';

import { shareRepeatedStrings } from './sharedStrings';

// One page of a conversation's history: fetched, kept raw in the persisted cache, written to the message store,
// and reduced to its ids for the list query.

export const MESSAGE_PAGE_LIMIT = 50;
export const SHARE_CHAT_KINDS = ['chat'] as const;

export interface ShareChatPageRequest {
  shareId: string;
  revision?: number | string | null;
  limit: number;
  kinds: readonly string[];
  direction: MessagePageParam['direction'];
  anchorMessageId?: string;
  signal?: AbortSignal;
}

export type ShareChatPageFetcher = (request: ShareChatPageRequest) => Promise<MessagesPage>;

let shareChatFetcher: ShareChatPageFetcher | undefined;

/** The share area installs how a shared file's chat is read. */
export function setShareChatPageFetcher(fetcher: ShareChatPageFetcher | undefined): void {
  shareChatFetcher = fetcher;
}

/** One page of another history than the conversation's own (a screen that reads, say, a search's hits). */
export interface MessagesPageRequest {
  limit: number;
  direction: MessagePageParam['direction'];
  anchorMessageId?: string;
  signal?: AbortSignal;
}

export type MessagesPageFetcher = (request: MessagesPageRequest) => Promise<RawHistoryPage>;

export interface HistoryView {
  target: ChatTarget;
  storeId: string;
  threadRootId?: string | null;
  repliesView: boolean;
  /** The list query's key when the view reads another history; its raw pages are kept under it too. */
  customQueryKey?: QueryKey;
  /** How that history's pages are read; without it the conversation's own API is. */
  fetchMessagesPage?: MessagesPageFetcher;
}

export type RawHistoryPage = MessagesPage | ReplyMessagesPage;

export function rawPageKey(view: HistoryView, param: MessagePageParam): QueryKey {
  if (view.customQueryKey) return [...MessageQueryKeys.messages(), 'rawMessagesV2', 'custom', view.customQueryKey, param.direction, param.anchorMessageId ?? null];
  return MessageQueryKeys.rawMessagesV2(view.storeId, view.threadRootId, view.repliesView, param.direction, param.anchorMessageId);
}

export function listKey(view: HistoryView): QueryKey {
  if (view.customQueryKey) return view.customQueryKey;
  return MessageQueryKeys.roomMessagesV2(view.storeId, view.threadRootId, view.repliesView);
}

function fetchRaw(view: HistoryView, param: MessagePageParam, signal?: AbortSignal): Promise<RawHistoryPage> {
  const { target } = view;
  const common = { limit: MESSAGE_PAGE_LIMIT, direction: param.direction, anchorMessageId: param.anchorMessageId, signal };
  if (view.fetchMessagesPage) return view.fetchMessagesPage(common);
  if (target.kind === 'share') {
    if (!shareChatFetcher) return Promise.reject(new Error('Shared chats cannot be read here'));
    return shareChatFetcher({ ...common, shareId: target.shareId, revision: target.revision, kinds: SHARE_CHAT_KINDS });
  }
  if (view.threadRootId) return getReplyMessages({ ...common, roomId: target.channelId, threadRootId: view.threadRootId });
  return getMessages({ ...common, roomId: target.channelId, repliesView: view.repliesView });
}

/** The thread root of a raw reply page, when it has one. */
export function rootOf(raw: RawHistoryPage | undefined): Message | undefined {
  const root = (raw as ReplyMessagesPage | undefined)?.replyRootMessage;
  return root && typeof (root as Message).id === 'string' ? (root as Message) : undefined;
}

/** The messages of a raw page in store order: a thread's root first, then the replies. */
export function messagesOf(raw: RawHistoryPage): Message[] {
  const root = rootOf(raw);
  return root ? [root, ...raw.messages] : raw.messages;
}

export function setRawPage(queryClient: QueryClient, view: HistoryView, param: MessagePageParam, raw: RawHistoryPage): void {
  const key = rawPageKey(view, param);
  queryClient
    .getQueryCache()
    .build(queryClient, queryClient.defaultQueryOptions({ queryKey: key, gcTime: RQ_PERSIST_MAX_AGE_MS, meta: { persist: true, staleOnHydrate: false } }));
  queryClient.setQueryData(key, raw);
}

export function idPageOf(raw: RawHistoryPage): MessageIdPage {
  const ids = raw.messages.map((message) => message.id);
  for (let i = 1; i < ids.length; i += 1) {
    if (compareMessageIds(ids[i - 1], ids[i]) > 0) {
      ids.sort(compareMessageIds);
      break;
    }
  }
  const page: MessageIdPage = { messageIds: ids };
  if (raw.nextBeforeMessageId) page.nextBeforeMessageId = raw.nextBeforeMessageId;
  if (raw.nextAfterMessageId) page.nextAfterMessageId = raw.nextAfterMessageId;
  return page;
}

// The newest page is fetched again under the first page's key: what the kept page held stays in it, so a reload
// still finds every listed message among the saved pages.
function withKeptMessages(kept: RawHistoryPage | undefined, raw: RawHistoryPage): RawHistoryPage {
  if (!kept?.messages?.length) return raw;
  const fresh = new Set(raw.messages.map((m) => m.id));
  const older = kept.messages.filter((m) => !fresh.has(m.id));
  if (older.length === 0) return raw;
  const messages = [...older, ...raw.messages].sort((a, b) => compareMessageIds(a.id, b.id));
  return { ...raw, messages };
}

/** Fetches one page, keeps it raw, fills the store, and gives its ids (of the fetched page only). */
export async function fetchHistoryPage(
  queryClient: QueryClient,
  view: HistoryView,
  param: MessagePageParam,
  signal?: AbortSignal,
  options: { keepSavedMessages?: boolean } = {},
): Promise<{ page: MessageIdPage; raw: RawHistoryPage }> {
  const raw = await fetchRaw(view, param, signal);
  shareRepeatedStrings(messagesOf(raw));
  const saved = options.keepSavedMessages ? withKeptMessages(queryClient.getQueryData<RawHistoryPage>(rawPageKey(view, param)), raw) : raw;
  setRawPage(queryClient, view, param, saved);
  upsertServerMessages(view.storeId, messagesOf(raw));
  return { page: idPageOf(raw), raw };
}
