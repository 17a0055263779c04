import { useRouter } from 'expo-router';
import React, { useCallback, useMemo, useRef } from 'react';
import { View } from 'react-native';

import { MessageInput, MessageInputContextProvider, useMessageInputContext, type MessageInputHandle } from '@/components/Composer';
import { PageTitle } from '@/components/frame/PageTitle';
import { Text } from '@/components/kit';
import { showToast } from '@/components/kit/toastStore';
import { BorderedHeader, HeaderLeadingButton } from '@/components/Layout';
import { setChatToaster, useChatRealtime, useMergedChatMessages, type ChatSendRequest } from '@/lib/chat';
import { t } from '@/lib/i18n';
import { EMessageRole, channelChatTarget, isResponseSlotId } from '@/lib/messages';
import { getRoomPageName, useGetRoomMeta } from '@/lib/rooms';
import { HOME_ROUTE } from '@/lib/routes';
import { UserStore } from '@/lib/storage';
import { useScreenSm, useTheme } from '@/lib/theme';

import { MessageList, messageListKey, type MessageListHandle, type MessageListHistory, type MessageListRow } from './list';
import { MessageRow } from './MessageRow';

// The chat's toasts (send and stream errors) are shown by the kit. The room view is the only screen that runs the
// chat controller, so it installs them, and the chat code stays in the room view's chunk.
setChatToaster((toast) => showToast(toast));

// The room view: a header with the room's name, the message list of the chat controller's merged messages, and the
// composer under it.

function currentUserId(): string | undefined {
  try {
    return UserStore.getItem()?.id;
  } catch {
    return undefined;
  }
}

interface RoomMessagesProps {
  roomId: string;
  messageId?: string | null;
  history: MessageListHistory;
  listRef: React.Ref<MessageListHandle>;
}

function RoomMessages({ roomId, messageId, history, listRef }: RoomMessagesProps) {
  const { editingMessage, setEditingMessage } = useMessageInputContext();
  const userId = currentUserId();
  const renderMessage = useCallback(
    ({ message }: MessageListRow) => {
      const own = !!userId && message.userId === userId && (message.role === EMessageRole.User || message.role === 'user');
      const editable = own && !message.isEphemeral && !message.isDeleted && !isResponseSlotId(message.id);
      return (
        <MessageRow
          message={message}
          isOwn={own}
          canEdit={editable}
          isEditing={editingMessage?.id === message.id}
          roomId={roomId}
          onEdit={setEditingMessage}
        />
      );
    },
    [userId, editingMessage?.id, roomId, setEditingMessage],
  );
  return (
    <MessageList
      key={messageListKey(roomId, null, messageId)}
      listRef={listRef}
      roomId={roomId}
      targetMessageId={messageId}
      history={history}
      renderMessage={renderMessage}
      extraData={editingMessage?.id}
    />
  );
}

export interface RoomViewProps {
  roomId: string;
  messageId?: string | null;
}

export function RoomView({ roomId, messageId }: RoomViewProps) {
  const theme = useTheme();
  const small = useScreenSm();
  const router = useRouter();
  const target = useMemo(() => channelChatTarget(roomId), [roomId]);
  const meta = useGetRoomMeta(roomId);
  const chat = useChatRealtime({ target, messageId });
  const merged = useMergedChatMessages({ target, messageId });
  const composer = useRef<MessageInputHandle>(null);
  const list = useRef<MessageListHandle>(null);
  const { handleSendMessage } = chat;
  // An admitted send pins the list to its end, where the sent message shows.
  const send = useCallback(
    (request: ChatSendRequest) => {
      const result = handleSendMessage(request);
      if (result.admitted) list.current?.pinToEnd(request.originalMessageId);
      return result;
    },
    [handleSendMessage],
  );
  const name = getRoomPageName(meta.data) ?? '';
  const title = name || t('rooms.pageTitle', 'Conversation');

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
        <View style={{ flex: 1, minHeight: 0 }}>
          <RoomMessages roomId={roomId} messageId={messageId} history={merged} listRef={list} />
        </View>
        <MessageInput
          composerRef={composer}
          roomId={roomId}
          roomName={name}
          autoFocus={!small}
          isConnected={chat.isConnected}
          handleSendMessage={send}
          handleEditMessage={chat.handleEditMessage}
          onTypingStarted={chat.handleSendTypingStarted}
          onTypingStopped={chat.handleSendTypingStopped}
          placeholder={t('chat.composer.placeholder', 'Send a message')}
        />
      </View>
    </MessageInputContextProvider>
  );
}
