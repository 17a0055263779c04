import { useRouter } from 'expo-router';
import React, { useCallback, useEffect, useMemo, useRef } from 'react';
import { FlatList, View, type NativeScrollEvent, type NativeSyntheticEvent } from 'react-native';

import { MessageInput, MessageInputContextProvider, useMessageInputContext, type MessageInputHandle } from '@/components/Composer';
import { PageTitle } from '@/components/frame/PageTitle';
import { Caption, RowSkeleton, Text } from '@/components/kit';
import { showToast } from '@/components/kit/toastStore';
import { BorderedHeader, HeaderLeadingButton } from '@/components/Layout';
import { setChatToaster, useChatRealtime, useMergedChatMessages } from '@/lib/chat';
import { t } from '@/lib/i18n';
import { EMessageRole, channelChatTarget, isResponseSlotId, type Message } from '@/lib/messages';
import { getRoomPageName, useGetRoomMeta } from '@/lib/rooms';
import { HOME_ROUTE } from '@/lib/routes';
import { UserStore } from '@/lib/storage';
import { space, useScreenSm, useTheme } from '@/lib/theme';

import { MessageRow } from './MessageRow';

// The chat's toasts (send and stream errors) are shown by the kit. The room view is the only screen that runs the
// chat controller, so it installs them, and the chat code stays in the room view's chunk.
setChatToaster((toast) => showToast(toast));

// The interim room view: a header with the room's name, the merged messages of the chat controller as a scrolling
// list, and the composer under it. The conversation screens (headers with their actions, the message list with
// grouping, dividers and the unread pill, side panels) replace it.

// Within this many pixels of the bottom the list follows new messages.
const AT_END_PX = 8;
// A scroll this soon after the user's own input on the list is theirs.
const USER_SCROLL_MS = 400;

function currentUserId(): string | undefined {
  try {
    return UserStore.getItem()?.id;
  } catch {
    return undefined;
  }
}

interface RoomMessagesProps {
  roomId: string;
  messages: Message[];
  isLoading: boolean;
}

function RoomMessages({ roomId, messages, isLoading }: RoomMessagesProps) {
  const { editingMessage, setEditingMessage } = useMessageInputContext();
  const userId = currentUserId();
  const list = useRef<FlatList<Message>>(null);
  // The list follows its end until the user scrolls away from it; a message of the user's own pins it again.
  const pinned = useRef(true);
  const userScrolling = useRef(0);
  const scrollNode = () => (list.current as unknown as { getScrollableNode?: () => HTMLElement | null } | null)?.getScrollableNode?.() ?? null;
  const toEnd = useCallback(() => {
    const node = scrollNode();
    if (node) node.scrollTop = node.scrollHeight;
    else list.current?.scrollToEnd({ animated: false });
  }, []);
  const followEnd = useCallback(() => {
    if (pinned.current) toEnd();
  }, [toEnd]);
  useEffect(() => {
    const node = scrollNode();
    if (!node || typeof node.addEventListener !== 'function') return;
    const mark = () => {
      userScrolling.current = Date.now();
    };
    const events = ['wheel', 'touchmove', 'keydown', 'pointerdown'] as const;
    events.forEach((name) => node.addEventListener(name, mark, { passive: true }));
    // The composer growing or shrinking changes the list's height without a scroll.
    const resize = typeof ResizeObserver === 'undefined' ? undefined : new ResizeObserver(followEnd);
    resize?.observe(node);
    return () => {
      events.forEach((name) => node.removeEventListener(name, mark));
      resize?.disconnect();
    };
  }, [followEnd]);
  const onScroll = useCallback((event: NativeSyntheticEvent<NativeScrollEvent>) => {
    const { contentOffset, contentSize, layoutMeasurement } = event.nativeEvent;
    const atEnd = contentSize.height - (contentOffset.y + layoutMeasurement.height) <= AT_END_PX;
    if (atEnd) pinned.current = true;
    else if (Date.now() - userScrolling.current < USER_SCROLL_MS) pinned.current = false;
  }, []);
  const last = messages[messages.length - 1];
  const lastOwnId = last && last.userId === userId ? last.id : undefined;
  useEffect(() => {
    if (!lastOwnId) return;
    pinned.current = true;
    toEnd();
  }, [lastOwnId, toEnd]);

  const renderItem = useCallback(
    ({ item }: { item: Message }) => {
      const own = !!userId && item.userId === userId && (item.role === EMessageRole.User || item.role === 'user');
      const editable = own && !item.isEphemeral && !item.isDeleted && !isResponseSlotId(item.id);
      return (
        <MessageRow
          message={item}
          isOwn={own}
          canEdit={editable}
          isEditing={editingMessage?.id === item.id}
          roomId={roomId}
          onEdit={setEditingMessage}
        />
      );
    },
    [userId, editingMessage?.id, roomId, setEditingMessage],
  );

  if (isLoading && messages.length === 0) return <RowSkeleton preset="room" rows={6} />;
  return (
    <FlatList
      ref={list}
      testID="room-messages"
      data={messages}
      keyExtractor={(item) => item.id}
      renderItem={renderItem}
      extraData={editingMessage?.id}
      onScroll={onScroll}
      scrollEventThrottle={16}
      onContentSizeChange={followEnd}
      onLayout={followEnd}
      contentContainerStyle={{ flexGrow: 1, justifyContent: 'flex-end', paddingVertical: space(3) }}
      ListEmptyComponent={
        <View style={{ flex: 1, alignItems: 'center', justifyContent: 'center', padding: space(6) }}>
          <Caption>{t('chat.room.empty', 'No messages yet')}</Caption>
        </View>
      }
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
          <RoomMessages roomId={roomId} messages={merged.messages} isLoading={merged.isLoading} />
        </View>
        <MessageInput
          composerRef={composer}
          roomId={roomId}
          roomName={name}
          autoFocus={!small}
          isConnected={chat.isConnected}
          handleSendMessage={chat.handleSendMessage}
          handleEditMessage={chat.handleEditMessage}
          onTypingStarted={chat.handleSendTypingStarted}
          onTypingStopped={chat.handleSendTypingStopped}
          placeholder={t('chat.composer.placeholder', 'Send a message')}
        />
      </View>
    </MessageInputContextProvider>
  );
}
