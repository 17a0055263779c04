import { useQueryClient } from '@tanstack/react-query';
import { useRouter } from 'expo-router';
import React, { useCallback, useEffect, useState } from 'react';
import { View } from 'react-native';

import { MessageInputContextProvider } from '@/components/Composer';
import { PageTitle } from '@/components/frame/PageTitle';
import { showToast } from '@/components/kit/toastStore';
import { RoomSearchPanel } from '@/components/Search/RoomSearchPanel';
import { setChatToaster, type ChatSendRequest } from '@/lib/chat';
import { getDraftScopeKey } from '@/lib/drafts';
import { t } from '@/lib/i18n';
import type { Message } from '@/lib/messages';
import { markChannelNotificationsAsRead } from '@/lib/read-state';
import { getRoomPageName, useGetRoomMeta } from '@/lib/rooms';
import { ERoomMain, ERoomTab, getRoomTabFallbackRoute, type RoomRouteParams } from '@/lib/routes';
import { px, space, useScreenSm, useTheme } from '@/lib/theme';

import { clearDmRecipients, dmUserIdsOf, RecipientField, useDmRecipients } from './dm';
import { RoomHeader, ThreadHeader } from './header';
import { clearLastOpenedRoom, setLastOpenedRoom } from './room/lastOpenedRoom';
import { isLandingThreadRoom, isNewDmPlaceholder, threadOfRoute } from './room/roomKind';
import { useCachedUnreadCount } from './room/useCachedUnreadCount';
import { useMarkRoomReadOnShow } from './room/useMarkRoomReadOnShow';
import { useRoomAccessLoss } from './room/useRoomAccessLoss';
import { CodePreviewScope, RoomPanelHost } from './panels';
import { RoomConversation } from './RoomConversation';

// The chat's toasts (send and stream errors) are shown by the kit. The room view is the only screen that runs the
// chat controller, so it installs them, and the chat code stays in the room view's chunk.
setChatToaster((toast) => showToast(toast));

// The room view: the room's header, messages and composer, and the open thread beside them (over them on small
// screens) when the route's main view is its replies.

export const THREAD_PANEL_WIDTH = 420;

export interface RoomViewProps {
  roomId: string;
  tab: ERoomTab;
  params: RoomRouteParams;
}

export function RoomView({ roomId, tab, params }: RoomViewProps) {
  const theme = useTheme();
  const small = useScreenSm();
  const router = useRouter();
  const meta = useGetRoomMeta(roomId);
  const data = meta.data;
  const fallback = getRoomTabFallbackRoute(tab, params.tab);
  useRoomAccessLoss(roomId, meta.error, fallback);
  useMarkRoomReadOnShow(roomId, data);

  const newDm = isNewDmPlaceholder(data);
  const recipients = useDmRecipients(newDm ? roomId : null);
  // Selection mode ends with the first admitted send; the room then becomes the direct message.
  const [sentFromSelection, setSentFromSelection] = useState(false);
  const selecting = newDm && !sentFromSelection;

  const homeTab = params.tab;
  useEffect(() => {
    if (tab !== ERoomTab.Home || !data || newDm || isLandingThreadRoom(data)) return;
    setLastOpenedRoom(homeTab, roomId);
  }, [tab, homeTab, roomId, data, newDm]);

  // An "instant" opening skips the transition; the flag is dropped once the room shows.
  const { instant } = params;
  useEffect(() => {
    if (!instant) return;
    const frame = requestAnimationFrame(() => router.setParams({ instant: '' } as never));
    return () => cancelAnimationFrame(frame);
  }, [instant, router]);

  const threadRootId = threadOfRoute(params);
  const [root, setRoot] = useState<Message | undefined>(undefined);
  const [latestReplyId, setLatestReplyId] = useState<string | undefined>(undefined);
  const openThread = useCallback((id: string) => router.setParams({ main: ERoomMain.Replies, threadRootId: id, messageId: '' } as never), [router]);
  const closeThread = useCallback(() => router.setParams({ main: ERoomMain.Channel, threadRootId: '', messageId: '' } as never), [router]);
  const closePanel = useCallback(() => router.setParams({ panel: '' } as never), [router]);

  const decorateSend = useCallback(
    (request: ChatSendRequest): ChatSendRequest =>
      (selecting ? { ...request, dmUserIds: dmUserIdsOf(recipients), isDm: true } : { ...request, isDm: !!data?.isDm }) as ChatSendRequest,
    [selecting, recipients, data?.isDm],
  );
  const onSendAdmitted = useCallback(() => {
    if (selecting) setSentFromSelection(true);
  }, [selecting]);
  const clearRecipients = useCallback(() => clearDmRecipients(roomId), [roomId]);

  const unread = useCachedUnreadCount();
  const hasUnread = (unread?.unreadMsgCountByChannel?.[roomId] ?? 0) > 0;
  const queryClient = useQueryClient();
  const roomType = data?.type;
  const markAsRead = useCallback(() => {
    markChannelNotificationsAsRead(queryClient, roomId, roomType).catch(() => undefined);
  }, [queryClient, roomId, roomType]);

  const name = getRoomPageName(data) ?? '';
  const title = name || t('rooms.pageTitle', 'Conversation');
  // Unknown while the meta loads: counted as a member so that nothing flickers.
  const isMember = data?.isMember !== false;
  const placeholder = selecting && recipients.length === 0 ? t('rooms:newDm.placeholder', 'Select people to message') : undefined;
  const showRoom = !threadRootId || !small;

  return (
    <CodePreviewScope roomId={roomId}>
    <View testID="room-view" style={{ flex: 1, flexDirection: 'row', backgroundColor: theme.panel.main }}>
      <PageTitle name={title} />
      {showRoom ? (
        <MessageInputContextProvider key={roomId} draftScope={roomId} allowRichText>
          <View style={{ flex: 1, minWidth: 0 }}>
            <RoomHeader
              roomId={roomId}
              meta={data}
              tab={tab}
              params={params}
              hasUnread={hasUnread}
              onMarkAsRead={markAsRead}
              recipientSelector={selecting ? <RecipientField roomId={roomId} /> : undefined}
              onBack={() => clearLastOpenedRoom(roomId, homeTab)}
            />
            <RoomSearchPanel roomId={roomId}>
            <RoomConversation
              roomId={roomId}
              messageId={threadRootId ? null : params.messageId}
              isMember={isMember}
              writable={isMember}
              placeholder={placeholder}
              decorateSend={decorateSend}
              onSendAdmitted={onSendAdmitted}
              onOpenThread={openThread}
              onBeforeRedirectToChannel={clearRecipients}
            />
            </RoomSearchPanel>
          </View>
        </MessageInputContextProvider>
      ) : null}
      {threadRootId ? (
        <MessageInputContextProvider key={getDraftScopeKey(roomId, threadRootId)} draftScope={getDraftScopeKey(roomId, threadRootId)} allowRichText>
          <View
            testID="thread-panel"
            style={{
              width: small ? undefined : px(THREAD_PANEL_WIDTH),
              flex: small ? 1 : undefined,
              borderLeftWidth: small ? 0 : px(theme.borderWidth.thin),
              borderLeftColor: theme.border.subtle,
            }}
          >
            <ThreadHeader roomId={roomId} threadRootId={threadRootId} meta={data} root={root} params={params} latestReplyId={latestReplyId} onClose={closeThread} />
            <View style={{ flex: 1, minHeight: 0, paddingTop: small ? space(10) + space(4) : 0 }}>
              <RoomConversation
                roomId={roomId}
                threadRootId={threadRootId}
                messageId={params.messageId}
                isMember={isMember}
                writable={isMember}
                onRootLoaded={setRoot}
                onLatestMessage={setLatestReplyId}
              />
            </View>
          </View>
        </MessageInputContextProvider>
      ) : null}
      <RoomPanelHost roomId={roomId} panel={params.panel} onClose={closePanel} />
    </View>
    </CodePreviewScope>
  );
}
