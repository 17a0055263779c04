import { useRouter } from 'expo-router';
import React, { memo, useCallback, useMemo, useRef, useState } from 'react';
import { View } from 'react-native';

import { MessageInputContextProvider, RichMessageEditComposer, useMessageInputContext, type MessageInputHandle } from '@/components/Composer';
import { PageTitle } from '@/components/frame/PageTitle';
import { Text } from '@/components/kit';
import { showToast } from '@/components/kit/toastStore';
import { BorderedHeader, HeaderLeadingButton } from '@/components/Layout';
import { useMessageBookmarkIds } from '@/lib/bookmarks';
import { setChatToaster, useChatRealtime, useMergedChatMessages, type ChatSendRequest } from '@/lib/chat';
import { t } from '@/lib/i18n';
import { useRichComposerPreference } from '@/lib/composer';
import { channelChatTarget } from '@/lib/messages';
import { UnreadVisitProvider, useReadMarker } from '@/lib/read-state';
import { getRoomPageName, useGetRoomMeta } from '@/lib/rooms';
import { HOME_ROUTE } from '@/lib/routes';
import { UserStore } from '@/lib/storage';
import { px, space, useScreenSm, useTheme } from '@/lib/theme';

import { ComposerFrame } from './ComposerFrame';
import { ListUnreadPill, MessageList, messageListKey, type MessageListHandle, type MessageListRow } from './list';
import { MessageDialogsProvider, MessageItem, MessageListControlsProvider, type MessageListControls, type RichEditRequest } from './message';
import { TypingLine } from './TypingLine';

// The chat's toasts (send and stream errors) are shown by the kit. The room view is the only screen that runs the
// chat controller, so it installs them, and the chat code stays in the room view's chunk.
setChatToaster((toast) => showToast(toast));

// The room view: a header with the room's name, the message list of the chat controller's merged messages with the
// unread pill over it, the typing line, and the composer (or why the user cannot write here) under it.

// The composer re-renders only when its own inputs change, never with each page of the history.
const RoomComposerFrame = memo(ComposerFrame);

function currentUserId(): string | undefined {
  try {
    return UserStore.getItem()?.id;
  } catch {
    return undefined;
  }
}

export interface RoomViewProps {
  roomId: string;
  messageId?: string | null;
}

type Chat = ReturnType<typeof useChatRealtime>;
type History = ReturnType<typeof useMergedChatMessages>;

interface RoomBodyProps {
  roomId: string;
  messageId?: string | null;
  chat: Chat;
  history: History;
  isMember: boolean;
  writable: boolean;
}

function RoomBody({ roomId, messageId, chat, history, isMember, writable }: RoomBodyProps) {
  const small = useScreenSm();
  const theme = useTheme();
  const { editingMessage, setEditingMessage } = useMessageInputContext();
  const userId = currentUserId() ?? null;
  const list = useRef<MessageListHandle>(null);
  const composer = useRef<MessageInputHandle>(null);
  const { messages, isLoading, hasPreviousPage, repliesView } = history;

  const marker = useReadMarker({ roomId, threadRootId: null, messages, isLoading });
  const { beginRestore, abandonRestore, commitRestore } = marker;
  const visit = useMemo(() => ({ roomId, beginRestore, abandonRestore, commitRestore }), [roomId, beginRestore, abandonRestore, commitRestore]);
  // The first stored message is known once no older page exists.
  const firstMessageId = !isLoading && !hasPreviousPage ? (messages.find((m) => !m.isEphemeral)?.id ?? null) : null;
  const bookmarks = useMessageBookmarkIds(roomId, { enabled: isMember });
  // An edit with the rich composer runs as its own session in place of the composer.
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
  const bookmarked = useMemo(() => new Set(bookmarks.data?.messageIds ?? []), [bookmarks.data]);

  const { handleSendMessage, handleCancelMessage, handleRegenerateMessage, handleAnswerQuestion, activeAiResponses } = chat;
  // An admitted send pins the list to its end, where the sent message shows.
  const send = useCallback(
    (request: ChatSendRequest) => {
      const result = handleSendMessage(request);
      if (result.admitted) list.current?.pinToEnd(request.originalMessageId);
      return result;
    },
    [handleSendMessage],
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
    }),
    [userId, activeAiResponses, repliesView, editingMessage?.id, richEdit?.message.id, handleCancelMessage, handleRegenerateMessage, handleAnswerQuestion, setEditingMessage],
  );

  const renderMessage = useCallback(
    (row: MessageListRow) => (
      <MessageItem
        message={row.message}
        previousMessage={row.previousMessage}
        nextMessage={row.nextMessage}
        roomId={roomId}
        view="room"
        writable={writable}
        isMember={isMember}
        isGrouped={row.isGrouped}
        decorations={row.decorations}
        bookmarked={bookmarked.has(row.message.id)}
      />
    ),
    [roomId, writable, isMember, bookmarked],
  );

  return (
    <UnreadVisitProvider value={visit}>
      <MessageListControlsProvider value={controls}>
        <MessageDialogsProvider roomId={roomId} currentUserId={userId} onDeleted={chat.handleDeleteMessageLocally} startRichEdit={startRichEdit}>
          <View style={{ flex: 1, minHeight: 0 }}>
            <MessageList
              key={messageListKey(roomId, null, messageId)}
              listRef={list}
              roomId={roomId}
              targetMessageId={messageId}
              view="room"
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
                  messages={messages}
                  lastRead={marker.initialLastReadMessageId}
                  firstMessageId={firstMessageId}
                  hasOlderPage={hasPreviousPage}
                />
              )}
            />
          </View>
          <TypingLine roomId={roomId} />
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
            <RoomComposerFrame
              roomId={roomId}
              writable={writable}
              composerRef={composer}
              autoFocus={!small}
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

export function RoomView({ roomId, messageId }: RoomViewProps) {
  const theme = useTheme();
  const small = useScreenSm();
  const router = useRouter();
  const target = useMemo(() => channelChatTarget(roomId), [roomId]);
  const meta = useGetRoomMeta(roomId);
  const chat = useChatRealtime({ target, messageId });
  const history = useMergedChatMessages({ target, messageId });
  const name = getRoomPageName(meta.data) ?? '';
  const title = name || t('rooms.pageTitle', 'Conversation');
  // Unknown while the meta loads: counted as a member so that nothing flickers.
  const isMember = meta.data?.isMember !== false;

  return (
    <MessageInputContextProvider key={roomId} draftScope={roomId} allowRichText>
      <View testID="room-view" style={{ flex: 1, backgroundColor: theme.panel.main }}>
        <PageTitle name={title} />
        <BorderedHeader>
          {small ? (
            <HeaderLeadingButton
              leftIcon="chevron-left"
              hideLabel
              label={t('chat.room.back', 'Back')}
              onPress={() => (router.canGoBack() ? router.back() : router.replace(HOME_ROUTE as never))}
            />
          ) : null}
          <Text testID="room-title" accessibilityRole="header" weight="semibold" numberOfLines={1} style={{ flex: 1 }}>
            {title}
          </Text>
        </BorderedHeader>
        <RoomBody roomId={roomId} messageId={messageId} chat={chat} history={history} isMember={isMember} writable={isMember} />
      </View>
    </MessageInputContextProvider>
  );
}
