import { usePathname, useRouter } from 'expo-router';
import React, { useState, type ReactNode } from 'react';
import { Pressable, View } from 'react-native';

import { Text } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { BorderedHeader, HeaderLeadingButton } from '@/components/Layout';
import { useActiveWorkspace } from '@/components/Layout/ActiveWorkspace';
import { useOptionalUserProfile } from '@/components/Layout/UserProfileProvider';
import { useRoomScheduledTasks } from '@/components/ScheduledTasks';
import { useMessageSearch } from '@/components/Search/MessageSearchProvider';
import { useEnableScheduledTasksV2 } from '@/lib/flags';
import { t } from '@/lib/i18n';
import { oneToOneDmPeerId, roomDisplayName, type RoomMeta } from '@/lib/rooms';
import { useScheduledTaskAccess } from '@/lib/scheduled-tasks';
import { useRoomSearch } from '@/lib/search';
import type { ERoomTab, RoomRouteParams } from '@/lib/routes';
import { UserStore } from '@/lib/storage';
import { space, useScreenSm } from '@/lib/theme';

import { isNewDmPlaceholder } from '../room/roomKind';
import { ShareDialog } from '../share';

import { roomBackTarget } from './backTarget';
import { HeaderMoreOptions } from './HeaderMoreOptions';
import { AVAILABLE_ROOM_PANELS, isGroupDm } from './roomActionItems';
import { canUseRoomScheduledTasks, roomSessionsTarget, roomTasksTarget, toggledPanel, type RoomNavigationFacts, type RoomNavigationTarget } from './roomNavigation';
import { useRoomActions } from './useRoomActions';

export interface RoomHeaderProps {
  roomId: string;
  meta: RoomMeta | undefined;
  tab: ERoomTab;
  params: RoomRouteParams;
  hasUnread?: boolean;
  onMarkAsRead?: () => void;
  /** Shown in place of the title while a new direct message picks its recipients; the header then has no buttons. */
  recipientSelector?: ReactNode;
  /** Called before leaving through "Back" (the room stops being the home tab's last opened one). */
  onBack?: () => void;
}

function currentUserId(): string | undefined {
  try {
    return UserStore.getItem()?.id;
  } catch {
    return undefined;
  }
}

export function RoomHeader({ roomId, meta, tab, params, hasUnread, onMarkAsRead, recipientSelector, onBack }: RoomHeaderProps) {
  const router = useRouter();
  const pathname = usePathname();
  const small = useScreenSm();
  const profile = useOptionalUserProfile();
  const [share, setShare] = useState<null | 'manage' | 'view'>(null);
  const groupDm = !!meta && isGroupDm(meta);
  const canShare = !!meta && meta.isMember !== false && !meta.isDm;
  const title = (meta && roomDisplayName(meta)) || '';
  // The room's own search: the overlay limited to it, or on small screens the results inside the room.
  const { openSearch } = useMessageSearch();
  const roomSearch = useRoomSearch(roomId);
  const searchMessages = () => (small ? roomSearch.open() : openSearch({ roomIds: [roomId], name: title }));
  const scheduled = useRoomScheduledTasks(roomId, params.threadRootId, meta?.workspaceId);
  const { workspace } = useActiveWorkspace();
  const access = useScheduledTaskAccess(meta?.workspaceId ?? workspace?.id);
  const v2 = useEnableScheduledTasksV2();
  const navigation: RoomNavigationFacts = {
    roomId,
    isMember: meta?.isMember,
    isNewDmPlaceholder: isNewDmPlaceholder(meta),
    scheduledTaskAccess: access.canUse,
    scheduledTasksV2: v2,
    availablePanels: AVAILABLE_ROOM_PANELS,
  };
  // A panel entry toggles its panel; without the panel it leads to the screen that lists them.
  const go = (target: RoomNavigationTarget | null) => {
    if (!target) return undefined;
    return () => {
      if (target.kind === 'panel') router.setParams({ panel: toggledPanel(params.panel, target.panel) } as never);
      else router.push(target.href as never);
    };
  };
  const actions = useRoomActions({
    room: meta ? { ...meta, id: roomId } : undefined,
    showPanelActions: true,
    hasUnread,
    onMarkAsRead,
    onManageSharing: canShare ? () => setShare('manage') : undefined,
    onViewMembers: groupDm ? () => setShare('view') : undefined,
    onSearchMessages: meta && meta.isMember !== false ? searchMessages : undefined,
    onOpenPanel: (panel) => router.setParams({ panel } as never),
    openPanel: params.panel,
    onNewScheduledTask: canUseRoomScheduledTasks(navigation) ? scheduled.newScheduledTask : undefined,
    onOpenTasks: go(roomTasksTarget(navigation)),
    onOpenSessions: go(roomSessionsTarget(navigation)),
  });
  const peerId = meta?.isDm ? oneToOneDmPeerId(meta, currentUserId()) : undefined;
  // A large screen has the list beside the room, so Back is needed only to return somewhere else.
  const showBack = small || !!params.returnTo;

  const back = () => {
    if (small && roomSearch.isOpen) {
      roomSearch.close();
      return;
    }
    onBack?.();
    if (small && !params.returnTo && router.canGoBack()) router.back();
    else router.replace(roomBackTarget(tab, params, pathname) as never);
  };

  const titleText = (
    <Text testID="room-title" accessibilityRole="header" weight="semibold" numberOfLines={1} style={{ flexShrink: 1 }}>
      {title || t('rooms.pageTitle', 'Conversation')}
    </Text>
  );

  return (
    <BorderedHeader>
      {showBack ? (
        <HeaderLeadingButton testID="room-back" leftIcon="chevron-left" hideLabel label={t('chat.room.back', 'Back')} onPress={back} />
      ) : null}
      <View style={{ flex: 1, minWidth: 0, flexDirection: 'row', alignItems: 'center', gap: space(2) }}>
        {recipientSelector ? (
          <View style={{ flex: 1, minWidth: 0 }}>{recipientSelector}</View>
        ) : peerId && profile ? (
          <Pressable
            accessibilityRole="button"
            onPress={() => profile.openUserProfile({ userId: peerId, roomId, name: title })}
            style={{ flexDirection: 'row', alignItems: 'center', gap: space(1), flexShrink: 1 }}
          >
            <Icon name="message-dots-circle" size="small" intent="secondary" />
            {titleText}
          </Pressable>
        ) : (
          <>
            {meta ? <Icon name={meta.isDm ? 'message-dots-circle' : meta.isThread ? 'threads' : 'hash'} size="small" intent="secondary" /> : null}
            {titleText}
          </>
        )}
      </View>
      {recipientSelector ? null : (
        <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(1) }}>
          {meta && meta.isMember !== false ? (
            <HeaderLeadingButton testID="room-search-messages" leftIcon="search" hideLabel label={t('rooms:header.searchMessages', 'Search messages')} onPress={searchMessages} />
          ) : null}
          {groupDm ? (
            <HeaderLeadingButton testID="room-view-members" leftIcon="group" hideLabel label={t('rooms:header.viewMembers', 'View members')} onPress={() => setShare('view')} />
          ) : canShare ? (
            <HeaderLeadingButton testID="room-manage-sharing" leftIcon="user-add" hideLabel label={t('rooms:header.manageSharing', 'Manage sharing')} onPress={() => setShare('manage')} />
          ) : null}
          <HeaderMoreOptions items={actions.items} testID="room-more-options" />
        </View>
      )}
      {actions.dialog}
      {scheduled.dialog}
      {share ? <ShareDialog roomId={roomId} readOnly={share === 'view'} visible onClose={() => setShare(null)} /> : null}
    </BorderedHeader>
  );
}
