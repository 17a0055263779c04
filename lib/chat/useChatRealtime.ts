import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { hashKey, useQueryClient, type QueryClient, type QueryKey } from '@tanstack/react-query';
import { useIsFocused, useRouter } from 'expo-router';

import { t } from '@/lib/i18n';
import {
  chatTargetCapabilities,
  chatTargetRoomMetaId,
  chatTargetStoreId,
  chatTargetStreamKey,
  insertToSorted2dList,
  removeFromSorted2dList,
  updateMessage,
  type ChatTarget,
  type ContentItem,
  type MessageIdPages,
} from '@/lib/messages';
import { useEnableReplies } from '@/lib/rooms';
import { UserStore } from '@/lib/storage';

import { AnswerQuestions } from './answerQuestion';
import { homeRoomRoute, homeTabRoute, showChatToast, TASKS_TAB_ROUTE } from './chatRoutes';
import type { SendMessageInput, SendMessageResult } from './commands';
import { ChatRealtimeController, type ChatUser } from './controller';
import { EWebSocketIncomingEvent } from './events';
import { listKey, type MessagesPageFetcher } from './history';
import { isJumpingToNewest, isPastNewerEdge } from './historyWindow';
import { useChatMessages, useCustomHistory } from './useChatMessages';
import { useChatSubscription } from './useChatSubscription';

export interface UseChatRealtimeOptions {
  target: ChatTarget | null | undefined;
  threadRootId?: string | null;
  roomMetaId?: string | null;
  /** A screen that shows another history: its list query's key; new messages of this view are added to it. */
  customQueryKey?: QueryKey;
  /** How that history's pages are read (with `customQueryKey`). */
  fetchMessagesPage?: MessagesPageFetcher;
  /** The message the screen was opened at: a reconnect then fetches nothing newer. */
  messageId?: string | null;
  onBeforeRedirectToChannel?: () => void;
}

export type ChatSendRequest = Omit<SendMessageInput, 'threadRootId'> & { threadRootId?: string | null };

function currentUser(): ChatUser | null {
  try {
    const user = UserStore.getItem();
    if (!user?.id) return null;
    return { id: user.id, name: typeof user.name === 'string' ? user.name : undefined, email: typeof user.email === 'string' ? user.email : undefined };
  } catch {
    return null;
  }
}

// The newest values of a render, read by callbacks that outlive it.
class Holder<T> {
  constructor(public current: T) {}

  set(value: T): void {
    this.current = value;
  }
}

interface Latest {
  repliesOn: boolean;
  router: ReturnType<typeof useRouter>;
  onBeforeRedirectToChannel?: () => void;
  customQueryKey?: QueryKey;
}

function createController(
  queryClient: QueryClient,
  target: ChatTarget,
  storeId: string,
  threadRootId: string | null,
  enableReplies: boolean,
  latest: Holder<Latest>,
): ChatRealtimeController {
  // The view's own pages may be another history; the other threads' pages are always their own.
  const pagesKey = (thread: string | null) =>
    listKey({
      target,
      storeId,
      threadRootId: thread,
      repliesView: !thread && enableReplies && latest.current.repliesOn,
      customQueryKey: thread === threadRootId ? latest.current.customQueryKey : undefined,
    });
  const writePages = (thread: string | null, write: (data: MessageIdPages) => MessageIdPages | undefined | null) =>
    queryClient.setQueryData<MessageIdPages>(pagesKey(thread), (old) => (old ? ((write(old) ?? old) as MessageIdPages) : old));
  return new ChatRealtimeController({
    storeId,
    streamKey: chatTargetStreamKey(target),
    roomId: target.kind === 'channel' ? target.channelId : undefined,
    threadRootId,
    repliesOn: () => latest.current.repliesOn,
    currentUser,
    insertId: (thread, id) =>
      writePages(thread, (old) => (isPastNewerEdge(old, id) && !isJumpingToNewest(hashKey(pagesKey(thread))) ? old : insertToSorted2dList(old, id).data)),
    removeId: (thread, id) => writePages(thread, (old) => removeFromSorted2dList(old, id).data),
    toast: showChatToast,
    t: (key, english) => t(key, english),
    redirectToChannel: (channelId) => {
      latest.current.onBeforeRedirectToChannel?.();
      latest.current.router.replace(homeRoomRoute(channelId));
    },
    redirectToDms: () => latest.current.router.replace(homeTabRoute('dms')),
    openTasks: () => latest.current.router.push(TASKS_TAB_ROUTE),
    invalidateArtifacts: () => void queryClient.invalidateQueries({ queryKey: ['artifacts'] }),
  });
}

interface AnswerState {
  isConnected: boolean;
  streamKey?: string;
  send?: (triggeringMessageId: string, questionId: string, requestId: string, answer: unknown) => void;
}

function createAnswers(state: Holder<AnswerState>): AnswerQuestions {
  return new AnswerQuestions({
    streamKey: () => state.current.streamKey,
    isConnected: () => state.current.isConnected,
    send: (...args) => state.current.send?.(...args),
    t: (key, english) => t(key, english),
  });
}

export function useChatRealtime({
  target,
  threadRootId = null,
  roomMetaId,
  customQueryKey: givenQueryKey,
  fetchMessagesPage: givenFetcher,
  messageId,
  onBeforeRedirectToChannel,
}: UseChatRealtimeOptions) {
  const queryClient = useQueryClient();
  const router = useRouter();
  const focused = useIsFocused();
  const storeId = target ? chatTargetStoreId(target) : undefined;
  const metaId = roomMetaId ?? (target ? chatTargetRoomMetaId(target) : undefined);
  const capabilities = target ? chatTargetCapabilities(target) : undefined;
  const replies = useEnableReplies(metaId, { enabled: !!capabilities?.hasRoomMeta });
  const repliesOn = !!capabilities?.enableReplies && replies.enabled;
  const { customQueryKey, fetchMessagesPage } = useCustomHistory(givenQueryKey, givenFetcher);
  const history = useChatMessages({ target, threadRootId, anchorMessageId: messageId, customQueryKey, fetchMessagesPage });

  const [latest] = useState(() => new Holder<Latest>({ repliesOn, router, onBeforeRedirectToChannel, customQueryKey }));
  useLayoutEffect(() => {
    latest.set({ repliesOn, router, onBeforeRedirectToChannel, customQueryKey });
  });

  const controller = useMemo(
    () => (target && storeId ? createController(queryClient, target, storeId, threadRootId || null, !!capabilities?.enableReplies, latest) : undefined),
    // A controller lives as long as its conversation.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [storeId, threadRootId, queryClient],
  );
  useEffect(() => () => controller?.dispose(), [controller]);

  const [answersState] = useState(() => new Holder<AnswerState>({ isConnected: false }));
  const [answers] = useState(() => createAnswers(answersState));
  useEffect(() => () => answers.dispose(), [answers]);

  const onEvent = useCallback((event: Parameters<ChatRealtimeController['handleEvent']>[0]) => controller?.handleEvent(event), [controller]);
  const subscription = useChatSubscription(target, onEvent, { onGatewayMessage: answers.onGatewayMessage });
  const { isConnected, connectionStatus, streamKey } = subscription;

  useLayoutEffect(() => {
    answersState.set({ isConnected, streamKey, send: subscription.answerQuestion });
  });
  useEffect(() => () => answers.interrupt(), [answers, streamKey, isConnected]);

  // Readiness: on focus the history is refetched when stale; events that arrive meanwhile wait in the queue.
  const { isStale, isLoading, refetchInitialDataGuarded } = history;
  const historyState = useRef({ isStale, isLoading, refetchInitialDataGuarded });
  useLayoutEffect(() => {
    historyState.current = { isStale, isLoading, refetchInitialDataGuarded };
  });
  useEffect(() => {
    if (!controller || !focused) return;
    const { isStale: stale, isLoading: loading, refetchInitialDataGuarded: refetch } = historyState.current;
    if (stale && !loading) {
      controller.beginRefetch();
      let current = true;
      refetch(() => current)
        .catch((error: unknown) => console.warn('Failed to refetch initial message data:', error))
        .finally(() => {
          if (current) controller.endRefetch();
        });
      return () => {
        current = false;
      };
    }
    // A first load still running makes it ready when it ends (below).
    if (!loading) controller.markReady();
    return undefined;
  }, [controller, focused]);
  useEffect(() => {
    if (controller && !isLoading && !controller.isReady() && !controller.isRefetching()) controller.markReady();
  }, [controller, isLoading]);

  // Reconnects: from the second "connected" of this room on, what streamed meanwhile is read from the history.
  const connects = useRef(new Map<string, number>());
  const { fetchLatestData } = history;
  useEffect(() => {
    if (!controller || !storeId || !isConnected || !currentUser()) return;
    const count = (connects.current.get(storeId) ?? 0) + 1;
    connects.current.set(storeId, count);
    if (count === 1) {
      controller.seedActiveFromSlots();
      return;
    }
    if (!messageId) fetchLatestData().catch(() => {});
    controller.resetStreaming();
  }, [controller, storeId, isConnected, messageId, fetchLatestData]);

  const snapshot = useSyncExternalStore(
    controller?.subscribe ?? noSubscribe,
    controller?.getSnapshot ?? emptySnapshot,
    controller?.getSnapshot ?? emptySnapshot,
  );
  const typingUsers = useMemo(() => {
    const thread = threadRootId ?? '';
    return snapshot.typers.filter((typer) => typer.roomId === storeId && typer.threadRootId === thread);
  }, [snapshot, storeId, threadRootId]);

  const { sendMessage, cancelMessage, regenerateMessage, sendTypingStarted, sendTypingStopped } = subscription;
  const handleSendMessage = useCallback(
    (request: ChatSendRequest): SendMessageResult => {
      const thread = threadRootId || request.threadRootId || null;
      controller?.addOptimistic({ message: request.message, originalMessageId: request.originalMessageId, threadRootId: thread });
      const remote = !!request.remote;
      return sendMessage({
        ...request,
        defaultConnectionId: remote ? undefined : request.defaultConnectionId,
        threadRootId: threadRootId || null,
        isBroadcast: !!request.isBroadcast,
        mode: remote ? undefined : request.mode,
        reasoningEffort: remote ? undefined : request.reasoningEffort,
        contentMode: request.contentMode ?? 'edit',
      });
    },
    [controller, sendMessage, threadRootId],
  );
  const handleEditMessage = useCallback(
    (id: string, content: ContentItem[], editedAt: string) => {
      if (storeId) updateMessage(storeId, id, { content, editedAt });
    },
    [storeId],
  );
  const handleCancelMessage = useCallback(
    (triggeringMessageId: string, _ignored?: unknown, discardResponseIfEmpty = false) => cancelMessage(triggeringMessageId, discardResponseIfEmpty),
    [cancelMessage],
  );
  const handleRegenerateMessage = useCallback(
    (triggeringMessageId: string) => {
      controller?.forgetErrors(triggeringMessageId);
      regenerateMessage(triggeringMessageId);
    },
    [controller, regenerateMessage],
  );
  const handleAnswerQuestion = useCallback(
    (triggeringMessageId: string, questionId: string | null | undefined, answer: unknown) => answers.answer(triggeringMessageId, questionId, answer),
    [answers],
  );
  // A message this user deleted leaves the list at once, the same way the service's event removes it.
  const handleDeleteMessageLocally = useCallback(
    (messageId: string) => controller?.handleEvent({ event: EWebSocketIncomingEvent.MessageDeleted, messageId }),
    [controller],
  );
  const channelId = metaId ?? '';
  const handleSendTypingStarted = useCallback(() => sendTypingStarted(channelId, threadRootId || null), [sendTypingStarted, channelId, threadRootId]);
  const handleSendTypingStopped = useCallback(() => sendTypingStopped(channelId, threadRootId || null), [sendTypingStopped, channelId, threadRootId]);

  return {
    isConnected,
    connectionStatus,
    handleSendMessage,
    handleEditMessage,
    handleCancelMessage,
    handleRegenerateMessage,
    handleAnswerQuestion,
    handleDeleteMessageLocally,
    handleSendTypingStarted,
    handleSendTypingStopped,
    typingUsers,
    activeAiResponses: snapshot.activeAiResponses,
  };
}

const noSubscribe = () => () => {};
const EMPTY = { activeAiResponses: new Set<string>() as ReadonlySet<string>, typers: [] };
const emptySnapshot = () => EMPTY;
