import { useQuery } from '@tanstack/react-query';
import React, { useState } from 'react';
import { Pressable, View } from 'react-native';

import { Caption, CorvessaAvatar, CountBadge, Text, UserAvatar } from '@/components/kit';
import { Icon, type IconName } from '@/components/kit/icons';
import { ContextMenu, type MenuItem } from '@/components/overlays';
import { resolveAvatarUri } from '@/lib/api';
import { t, useDatetimeFormatters } from '@/lib/i18n';
import { isCorvessaUser } from '@/lib/messages';
import {
  ENotificationType,
  getNotificationAvatarUserId,
  getNotificationChannelDisplay,
  getNotificationTitleSuffix,
  getNotificationTypeConfig,
  splitNotificationSubtitle,
  unreadCountForNotification,
  useDeleteNotification,
  useMarkNotificationAsRead,
  useMarkNotificationAsUnread,
  type Notification,
} from '@/lib/notifications';
import { roomMemberKey } from '@/lib/reactions';
import { getRoomMember } from '@/lib/rooms';
import { px, space, useTheme } from '@/lib/theme';

import { notificationPreviewText } from './preview';
import { RowMenu } from './RowMenu';

const MEMBER_STALE_MS = 5 * 60_000;

export interface ActivityItemProps {
  notification: Notification;
  activeWorkspaceId: string | undefined;
  /** The row of the open route: pressing it does nothing. */
  selected: boolean;
  onOpen(notification: Notification): void;
}

function RowAvatar({ notification, icon }: { notification: Notification; icon: IconName }) {
  const theme = useTheme();
  const userId = getNotificationAvatarUserId(notification);
  const meta = notification.meta ?? {};
  const agent = isCorvessaUser(typeof meta.senderId === 'string' ? meta.senderId : null) || isCorvessaUser(typeof meta.mentionerId === 'string' ? meta.mentionerId : null);
  // The member loader batches the lookups of every row drawn in one tick.
  const profile = useQuery({
    queryKey: roomMemberKey(notification.entityId ?? '', userId ?? ''),
    queryFn: () => getRoomMember(notification.entityId ?? '', userId ?? ''),
    enabled: !agent && !!userId && !!notification.entityId,
    staleTime: MEMBER_STALE_MS,
    meta: { persist: false },
  }).data;
  if (agent) return <CorvessaAvatar size="medium" />;
  if (profile) {
    const picture = typeof profile.picture === 'string' ? profile.picture : null;
    return <UserAvatar size="medium" name={profile.name} picture={resolveAvatarUri(picture) ?? null} />;
  }
  return (
    <View style={{ width: 32, height: 32, borderRadius: 16, alignItems: 'center', justifyContent: 'center', backgroundColor: theme.color.gray[10] }}>
      <Icon name={icon} size="small" intent="secondary" />
    </View>
  );
}

function Subtitle({ notification, activeWorkspaceId, text }: { notification: Notification; activeWorkspaceId: string | undefined; text: string }) {
  const { before, after } = splitNotificationSubtitle(text);
  if (after === undefined) return <Caption numberOfLines={1}>{before}</Caption>;
  const entity = getNotificationChannelDisplay(notification, activeWorkspaceId);
  return (
    <View style={{ flexDirection: 'row', alignItems: 'center', minWidth: 0 }}>
      <Caption numberOfLines={1} style={{ flexShrink: 0 }}>
        {before}
      </Caption>
      {entity.icon ? <Icon name={entity.icon} size="xsmall" intent="secondary" style={{ marginHorizontal: 2 }} /> : null}
      <Caption numberOfLines={1} weight="medium" style={{ flexShrink: 1 }}>
        {entity.name}
      </Caption>
      {after ? (
        <Caption numberOfLines={1} style={{ flexShrink: 0 }}>
          {after}
        </Caption>
      ) : null}
    </View>
  );
}

export function ActivityItem({ notification, activeWorkspaceId, selected, onOpen }: ActivityItemProps) {
  const theme = useTheme();
  const { formatTimestampToRelative } = useDatetimeFormatters();
  const [hovered, setHovered] = useState(false);
  const markRead = useMarkNotificationAsRead(notification.id, notification);
  const markUnread = useMarkNotificationAsUnread(notification.id);
  const remove = useDeleteNotification();
  const config = getNotificationTypeConfig(notification.type);
  if (!config) return null;

  const badge = unreadCountForNotification(notification);
  const unread = badge > 0;
  const title = config.title(notification) + getNotificationTitleSuffix(notification);
  const caption = config.caption?.(notification);
  const message = notificationPreviewText(notification.message);
  const preview = message && notification.type === ENotificationType.Reaction ? t('notifications:reactionSelfMessagePreview', 'You: {{message}}', { message }) : message;

  const items: MenuItem[] = [
    notification.isRead
      ? { kind: 'default', key: 'mark-unread', label: t('notifications:markAsUnread', 'Mark as unread'), icon: 'message-dot', onSelect: () => markUnread.mutate() }
      : { kind: 'default', key: 'mark-read', label: t('notifications:markAsRead', 'Mark as read'), icon: 'message-check', onSelect: () => markRead.mutate() },
    { kind: 'default', key: 'delete', label: t('notifications:delete', 'Delete'), icon: 'delete', intent: 'error', onSelect: () => remove.mutate(notification.id) },
  ];

  const row = (
    <Pressable
      testID={`activity-row-${notification.id}`}
      accessibilityRole="link"
      accessibilityLabel={title}
      accessibilityState={{ selected }}
      onPress={() => {
        if (!selected) onOpen(notification);
      }}
      onHoverIn={() => setHovered(true)}
      onHoverOut={() => setHovered(false)}
      style={(state) => ({
        flexDirection: 'row',
        gap: space(3),
        paddingHorizontal: space(3),
        paddingVertical: space(3),
        borderRadius: px(theme.borderRadius.small),
        backgroundColor: selected || state.pressed ? theme.color.gray[10] : hovered ? theme.color.gray[5] : 'transparent',
      })}
    >
      <RowAvatar notification={notification} icon={config.icon as IconName} />
      <View style={{ flex: 1, minWidth: 0, gap: 2 }}>
        <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2), minHeight: 20 }}>
          <Text testID={`activity-title-${notification.id}`} numberOfLines={1} weight={unread ? 'bold' : 'normal'} color={unread ? theme.text : theme.secondary} style={{ flex: 1 }}>
            {title}
          </Text>
          <View style={{ minWidth: 20, alignItems: 'flex-end' }}>
            <RowMenu items={items} hovered={hovered}>
              <Caption numberOfLines={1}>{formatTimestampToRelative(notification.createdAt)}</Caption>
            </RowMenu>
          </View>
        </View>
        <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2) }}>
          <View style={{ flex: 1, minWidth: 0 }}>
            <Subtitle notification={notification} activeWorkspaceId={activeWorkspaceId} text={config.subtitle(notification)} />
          </View>
          {unread ? (
            <View testID={`activity-badge-${notification.id}`}>
              <CountBadge count={badge} corner={false} compact />
            </View>
          ) : null}
        </View>
        {caption ? <Caption numberOfLines={1}>{caption}</Caption> : null}
        {preview ? (
          <Text size="small" numberOfLines={2} color={theme.secondary}>
            {preview}
          </Text>
        ) : null}
      </View>
    </Pressable>
  );
  // A long press on touch screens (and a secondary click) opens the same menu.
  return <ContextMenu items={items}>{row}</ContextMenu>;
}
