import { useMemo, useSyncExternalStore } from 'react';
import type { QueryKey } from '@tanstack/react-query';
import { snapshot, subscribe, useSnapshot } from 'valtio';

import { t } from '@/lib/i18n';
import {
  chatTargetCapabilities,
  chatTargetRoomMetaId,
  chatTargetStoreId,
  getOrCreateEphemeralIds,
  getOrCreateMessageStore,
  type ChatTarget,
  type Message,
} from '@/lib/messages';
import { useEnableReplies } from '@/lib/rooms';

import type { MessagesPageFetcher } from './history';
import { mergeChatMessages, settledContextOf, type MergeCache } from './mergedList';
import { useChatMessages } from './useChatMessages';

export interface UseMergedChatMessagesOptions {
  target: ChatTarget | null | undefined;
  threadRootId?: string | null;
  messageId?: string | null;
  roomMetaId?: string | null;
  /** A screen that shows another history: its list query's key (the same as given to `useChatRealtime`). */
  customQueryKey?: QueryKey;
  /** How that history's pages are read (with `customQueryKey`). */
  fetchMessagesPage?: MessagesPageFetcher;
  showPlaceholder?: boolean;
}

// A store id no conversation has, read while there is no target.
const NO_STORE = '__no-chat__';

interface StoreReader {
  subscribe: (listener: () => void) => () => void;
  read: () => Record<string, Message>;
}

// One per store, so the subscription stays the same object across renders.
const readers = new Map<string, StoreReader>();

function storeReader(storeId: string): StoreReader {
  let reader = readers.get(storeId);
  if (!reader) {
    const store = getOrCreateMessageStore(storeId);
    reader = { subscribe: (listener) => subscribe(store, listener), read: () => snapshot(store) as Record<string, Message> };
    readers.set(storeId, reader);
  }
  return reader;
}

export function useMergedChatMessages({
  target,
  threadRootId = null,
  messageId,
  roomMetaId,
  customQueryKey,
  fetchMessagesPage,
  showPlaceholder = true,
}: UseMergedChatMessagesOptions) {
  const history = useChatMessages({ target, threadRootId, anchorMessageId: messageId, customQueryKey, fetchMessagesPage });
  const storeId = target ? chatTargetStoreId(target) : NO_STORE;
  const capabilities = target ? chatTargetCapabilities(target) : undefined;
  const metaId = roomMetaId ?? (target ? chatTargetRoomMetaId(target) : undefined);
  const replies = useEnableReplies(metaId, { enabled: !!capabilities?.hasRoomMeta });

  // Read whole rather than through a tracking snapshot: the list reads every record it shows, and tracking each read
  // costs more on every store change than the change itself.
  const reader = storeReader(storeId);
  const store = useSyncExternalStore(reader.subscribe, reader.read, reader.read);
  const ephemeral = useSnapshot(getOrCreateEphemeralIds(storeId, threadRootId));
  // From the plain copy, once per change of the store: going through the observable store costs a trap per record
  // of a long history.
  const settled = useMemo(() => settledContextOf(store), [store]);

  const hidesThreadAnswers = !threadRootId && !!capabilities?.enableReplies && (replies.enabled || replies.isLoading);
  const isDm = !!replies.meta?.isDm;
  const { messageIds } = history;
  const { localMessageIds, streamingMessageIds } = ephemeral;

  // A fresh cache for each conversation.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const cache = useMemo<MergeCache>(() => new Map(), [storeId, threadRootId]);
  const merged = useMemo(
    () =>
      mergeChatMessages({
        historyIds: messageIds,
        localIds: localMessageIds,
        streamingIds: streamingMessageIds,
        get: (id) => store[id],
        settled,
        threadRootId,
        hidesThreadAnswers,
        isDm,
        showPlaceholder,
        t: (key, english) => t(key, english),
        cache,
      }),
    [messageIds, localMessageIds, streamingMessageIds, store, settled, threadRootId, hidesThreadAnswers, isDm, showPlaceholder, cache],
  );

  return {
    ...history,
    messages: merged.messages,
    hasMultipleHumanAuthors: merged.hasMultipleHumanAuthors,
    threadRootMessage: threadRootId ? store[threadRootId] : undefined,
  };
}
