import React, { memo, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { ScrollView, View } from 'react-native';
import { useSnapshot } from 'valtio';

import { RichMessageEditComposer, useMessageInputContext, type MessageInputHandle } from '@/components/Composer';
import { useMessageBookmarkIds } from '@/lib/bookmarks';
import { useChatRealtime, useMergedChatMessages, type ChatSendRequest, type SendMessageResult } from '@/lib/chat';
import { useRichComposerPreference } from '@/lib/composer';
import { channelChatTarget, getOrCreateMessageStore, type Message } from '@/lib/messages';
import { UnreadVisitProvider, useReadMarker } from '@/lib/read-state';
import { UserStore } from '@/lib/storage';
import { px, space, useScreenSm, useTheme } from '@/lib/theme';

import { ComposerFrame } from './ComposerFrame';
import { ListUnreadPill, MessageList, messageListKey, type MessageListHandle, type MessageListRow } from './list';
import { MessageDialogsProvider, MessageItem, MessageListControlsProvider, type MessageListControls, type RichEditRequest } from './message';
import { TypingLine } from './TypingLine';

// One conversation of a room: its own chat controller, the merged message list with the unread pill, the typing
// line and the composer. The room view shows the room's and, beside or over it, a thread's.

const MemoComposerFrame = memo(ComposerFrame);

function currentUserId(): string | undefined {
  try {
    return UserStore.getItem()?.id;
  } catch {
    return undefined;
  }
}

export interface RoomConversationProps {
  roomId: string;
  threadRootId?: string | null;
  messageId?: string | null;
  isMember: boolean;
  writable: boolean;
  placeholder?: string;
  autoFocus?: boolean;
  /** What this room adds to each send (the recipients of a new direct message, isDm). */
  decorateSend?: (request: ChatSendRequest) => ChatSendRequest;
  onSendAdmitted?: () => void;
  onOpenThread?: (threadRootId: string) => void;
  onBeforeRedirectToChannel?: () => void;
  /** The thread's root once loaded, for its header. */
  onRootLoaded?: (root: Message | undefined) => void;
  /** The newest stored message of the conversation, for "Mark as read". */
  onLatestMessage?: (id: string | undefined) => void;
}

// The thread's root heads its replies; the history keeps it in the store, not in the reply pages.
function ThreadRoot({ roomId, threadRootId, writable, isMember, onRootLoaded }: { roomId: string; threadRootId: string; writable: boolean; isMember: boolean; onRootLoaded?: (root: Message | undefined) => void }) {
  const theme = useTheme();
  const store = useSnapshot(getOrCreateMessageStore(roomId)) as Record<string, Message>;
  const root = store[threadRootId] as Message | undefined;
  useEffect(() => {
    onRootLoaded?.(root);
  }, [root, onRootLoaded]);
  if (!root) return null;
  return (
    <ScrollView
      testID="thread-root"
      style={{ maxHeight: '40%', flexGrow: 0, borderBottomWidth: px(theme.borderWidth.thin), borderBottomColor: theme.border.subtle }}
      contentContainerStyle={{ paddingVertical: space(2) }}
    >
      <MessageItem message={root} roomId={roomId} threadRootId={threadRootId} view="thread" writable={writable} isMember={isMember} isGrouped={false} />
    </ScrollView>
  );
}

export function RoomConversation(props: RoomConversationProps) {
  const { roomId, messageId, isMember, writable, decorateSend, onSendAdmitted, onOpenThread } = props;
  const threadRootId = props.threadRootId ?? null;
  const small = useScreenSm();
  const target = useMemo(() => channelChatTarget(roomId), [roomId]);
  const chat = useChatRealtime({ target, threadRootId, messageId, onBeforeRedirectToChannel: props.onBeforeRedirectToChannel });
  const history = useMergedChatMessages({ target, threadRootId, messageId });
  const { editingMessage, setEditingMessage } = useMessageInputContext();
  const userId = currentUserId() ?? null;
  const list = useRef<MessageListHandle>(null);
  const composer = useRef<MessageInputHandle>(null);
  const { messages, isLoading, hasPreviousPage, repliesView } = history;
  const view = threadRootId ? 'thread' : 'room';
  const latestId = useMemo(() => [...messages].reverse().find((m) => !m.isEphemeral)?.id, [messages]);
  const reportLatest = props.onLatestMessage;
  useEffect(() => {
    reportLatest?.(latestId);
  }, [latestId, reportLatest]);


  const marker = useReadMarker({ roomId, threadRootId, messages, isLoading, hasNewer: history.hasNextPage });
  const { beginRestore, abandonRestore, commitRestore } = marker;
  const visit = useMemo(() => ({ roomId, beginRestore, abandonRestore, commitRestore }), [roomId, beginRestore, abandonRestore, commitRestore]);
  const firstMessageId = !isLoading && !hasPreviousPage ? (messages.find((m) => !m.isEphemeral)?.id ?? null) : null;
  const bookmarks = useMessageBookmarkIds(roomId, { enabled: isMember });
  const bookmarked = useMemo(() => new Set(bookmarks.data?.messageIds ?? []), [bookmarks.data]);
  // An edit with the rich composer runs as its own session in place of the composer.
  const theme = useTheme();
  const [composerMode] = useRichComposerPreference();
  const [richEdit, setRichEdit] = useState<RichEditRequest | null>(null);
  const startRichEdit = useCallback(
    (request: RichEditRequest) => {
      if (composerMode !== 'rich') return false;
      setRichEdit(request);
      return true;
    },
    [composerMode],
  );
  const endRichEdit = useCallback((requestKey: string) => setRichEdit((current) => (current?.requestKey === requestKey ? null : current)), []);

  const { handleSendMessage, handleCancelMessage, handleRegenerateMessage, handleAnswerQuestion, activeAiResponses } = chat;
  // An admitted send pins the list to its end, where the sent message shows.
  const send = useCallback(
    (request: ChatSendRequest): SendMessageResult => {
      const result = handleSendMessage(decorateSend ? decorateSend(request) : request);
      if (result.admitted) {
        list.current?.pinToEnd(request.originalMessageId);
        onSendAdmitted?.();
      }
      return result;
    },
    [handleSendMessage, decorateSend, onSendAdmitted],
  );
  const controls = useMemo<MessageListControls>(
    () => ({
      currentUserId: userId,
      activeAiResponses,
      repliesEnabled: repliesView,
      editingMessageId: editingMessage?.id ?? richEdit?.message.id ?? null,
      cancelMessage: (id, discard) => handleCancelMessage(id, undefined, discard),
      regenerateMessage: handleRegenerateMessage,
      answerQuestion: handleAnswerQuestion,
      editMessage: setEditingMessage,
      openThread: onOpenThread,
    }),
    [userId, activeAiResponses, repliesView, editingMessage?.id, richEdit?.message.id, handleCancelMessage, handleRegenerateMessage, handleAnswerQuestion, setEditingMessage, onOpenThread],
  );

  const renderMessage = useCallback(
    (row: MessageListRow) => (
      <MessageItem
        message={row.message}
        previousMessage={row.previousMessage}
        nextMessage={row.nextMessage}
        roomId={roomId}
        threadRootId={threadRootId}
        view={view}
        writable={writable}
        isMember={isMember}
        isGrouped={row.isGrouped}
        decorations={row.decorations}
        bookmarked={bookmarked.has(row.message.id)}
      />
    ),
    [roomId, threadRootId, view, writable, isMember, bookmarked],
  );

  return (
    <UnreadVisitProvider value={visit}>
      <MessageListControlsProvider value={controls}>
        <MessageDialogsProvider roomId={roomId} currentUserId={userId} onDeleted={chat.handleDeleteMessageLocally} startRichEdit={startRichEdit}>
          {threadRootId ? <ThreadRoot roomId={roomId} threadRootId={threadRootId} writable={writable} isMember={isMember} onRootLoaded={props.onRootLoaded} /> : null}
          <View style={{ flex: 1, minHeight: 0 }}>
            <MessageList
              key={messageListKey(roomId, threadRootId, messageId)}
              listRef={list}
              roomId={roomId}
              threadRootId={threadRootId}
              targetMessageId={messageId}
              view={view}
              repliesEnabled={repliesView}
              currentUserId={userId}
              history={history}
              initialLastReadMessageId={marker.initialLastReadMessageId}
              firstMessageId={firstMessageId}
              renderMessage={renderMessage}
              extraData={controls}
              renderOverlay={(state) => (
                <ListUnreadPill
                  state={state}
                  roomId={roomId}
                  threadRootId={threadRootId}
                  messages={messages}
                  lastRead={marker.initialLastReadMessageId}
                  firstMessageId={firstMessageId}
                  hasOlderPage={hasPreviousPage}
                />
              )}
            />
          </View>
          <TypingLine roomId={roomId} threadRootId={threadRootId} />
          {richEdit ? (
            <View style={{ paddingHorizontal: space(4), paddingBottom: space(4), paddingTop: space(2) }}>
              <View
                style={{
                  borderWidth: px(theme.borderWidth.thin),
                  borderColor: theme.color.gray[20],
                  borderRadius: px(theme.borderRadius.medium),
                  backgroundColor: theme.background,
                  paddingHorizontal: space(3),
                  paddingVertical: space(2),
                }}
              >
                <RichMessageEditComposer
                  key={richEdit.requestKey}
                  message={richEdit.message}
                  roomId={roomId}
                  storeId={roomId}
                  requestKey={richEdit.requestKey}
                  onClose={() => endRichEdit(richEdit.requestKey)}
                />
              </View>
            </View>
          ) : (
            <MemoComposerFrame
              roomId={roomId}
              threadRootId={threadRootId}
              writable={writable}
              composerRef={composer}
              autoFocus={props.autoFocus ?? !small}
              placeholder={props.placeholder}
              isConnected={chat.isConnected}
              handleSendMessage={send}
              handleEditMessage={chat.handleEditMessage}
              onTypingStarted={chat.handleSendTypingStarted}
              onTypingStopped={chat.handleSendTypingStopped}
            />
          )}
        </MessageDialogsProvider>
      </MessageListControlsProvider>
    </UnreadVisitProvider>
  );
}
