import { useQuery, useQueryClient } from '@tanstack/react-query';
import React, { useEffect, useState } from 'react';
import { Animated, Easing, Pressable, View, type ViewStyle } from 'react-native';

import { Caption, CountBadge, Text, UserAvatar } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { useRoomActions } from '@/components/Chat/header';
import { useLongPress } from '@/components/Chat/message';
import { ContextMenu, MoreOptionsMenu } from '@/components/overlays';
import { markChannelNotificationsAsRead } from '@/lib/read-state';
import { formatTimestamp, t, useDatetimeFormatters } from '@/lib/i18n';
import { useUserAvailability, useUserStatus } from '@/lib/presence';
import { getRoomMember, isThreadTitlePending, roomDisplayName, type ChannelListRoom } from '@/lib/rooms';
import type { ERoomPanel } from '@/lib/routes';
import { px, space, useReducedMotion, useTheme, useUsingTouch } from '@/lib/theme';

import { previewPrefix, rowTypeConfig } from './homeConfig';
import { RowPreviewSheet } from './RowPreviewSheet';

export interface RoomRowProps {
  room: ChannelListRoom;
  selected: boolean;
  compact: boolean;
  currentUserId?: string;
  workspaceId?: string;
  onPress: () => void;
  /** Opens one of the room's side panels (the row's "Settings"). */
  onOpenPanel?: (panel: ERoomPanel) => void;
}

const count = (value: unknown) => (typeof value === 'number' && value > 0 ? value : 0);

export function roomUnread(room: ChannelListRoom): { messages: number; mentions: number } {
  return { messages: count(room.unreadCount), mentions: count(room.unreadMentionCount) };
}

/** The other participants' names of a direct message, sorted, once all are known; else its display name. */
function dmTitle(room: ChannelListRoom): string {
  return roomDisplayName(room) || t('chat.roomList.untitled', 'Untitled');
}

/** The other person of a two-person conversation, with their availability. */
function PeerAvatar({ userId, name }: { userId: string; name: string }) {
  const availability = useUserAvailability(userId);
  return <UserAvatar name={name} size="xsmall" showAvailability={availability !== undefined} online={availability === 'ONLINE'} />;
}

/** The status emoji of the other person of a two-person conversation, after its name. */
function PeerStatus({ userId }: { userId: string }) {
  const status = useUserStatus(userId);
  if (!status?.emojiUnicode) return null;
  return (
    <Text size="small" accessibilityLabel={status.statusText || undefined}>
      {status.emojiUnicode}
    </Text>
  );
}

/** The other participants of a direct message, read from its canonical name "dm:<id>:<id>...". */
function dmOthers(room: ChannelListRoom, currentUserId?: string): string[] {
  const canonical = typeof room.canonicalName === 'string' ? room.canonicalName : '';
  return canonical.startsWith('dm:') ? canonical.slice(3).split(':').filter((id) => id && id !== currentUserId) : [];
}

function Avatars({ room, currentUserId, size }: { room: ChannelListRoom; currentUserId?: string; size: number }) {
  const theme = useTheme();
  const others = dmOthers(room, currentUserId);
  const names = dmTitle(room).split(', ');
  if (others.length === 0) {
    return (
      <View style={{ width: size, height: size, borderRadius: size / 2, backgroundColor: theme.color.gray[20], alignItems: 'center', justifyContent: 'center' }}>
        <Text size="xxsmall">?</Text>
      </View>
    );
  }
  if (others.length === 1) return <PeerAvatar userId={others[0]} name={names[0]} />;
  if (others.length === 2) {
    // Two overlapping avatars at two thirds of the size.
    const mini = { position: 'absolute' as const, width: size, height: size, transform: [{ scale: 2 / 3 }] };
    return (
      <View style={{ width: size, height: size }}>
        <View style={[mini, { left: -size / 6, top: -size / 6 }]}>
          <UserAvatar name={names[0]} size="xsmall" />
        </View>
        <View style={[mini, { left: size / 6, top: size / 6 }]}>
          <View style={{ borderRadius: size, borderWidth: 1.5, borderColor: theme.panel.sidebar }}>
            <UserAvatar name={names[1] ?? names[0]} size="xsmall" />
          </View>
        </View>
      </View>
    );
  }
  return (
    <View style={{ flexDirection: 'row', alignItems: 'center' }}>
      <UserAvatar name={names[0]} size="xsmall" />
      <View style={{ marginLeft: -6, minWidth: 18, height: 18, borderRadius: 9, paddingHorizontal: 3, backgroundColor: theme.color.gray[20], alignItems: 'center', justifyContent: 'center' }}>
        <Text size="xxsmall" weight="semibold">{`+${others.length - 1}`}</Text>
      </View>
    </View>
  );
}

/** Three dots pulsing one after another while a new thread's title is being written. */
function PendingDots() {
  const theme = useTheme();
  const reduced = useReducedMotion();
  const [phase] = useState(() => new Animated.Value(0));
  useEffect(() => {
    if (reduced) return;
    const loop = Animated.loop(Animated.timing(phase, { toValue: 3, duration: 1200, easing: Easing.linear, useNativeDriver: false }));
    loop.start();
    return () => loop.stop();
  }, [phase, reduced]);
  return (
    <View accessibilityLabel={t('home.row.titlePending', 'Naming…')} style={{ flexDirection: 'row', gap: 3, paddingVertical: 6 }}>
      {[0, 1, 2].map((i) => (
        <Animated.View
          key={i}
          style={{
            width: 4,
            height: 4,
            borderRadius: 2,
            backgroundColor: theme.secondary,
            opacity: reduced ? 0.6 : phase.interpolate({ inputRange: [0, i, i + 0.5, i + 1, 3], outputRange: [0.3, 0.3, 1, 0.3, 0.3], extrapolate: 'clamp' }),
          }}
        />
      ))}
    </View>
  );
}

/** The room as the long-press sheet shows it: its kind, name, last update and the whole last message line. */
function RoomPreview({ room, name, currentUserId, prefix, preview, when }: { room: ChannelListRoom; name: string; currentUserId?: string; prefix?: string; preview: string; when?: unknown }) {
  const theme = useTheme();
  const { locale } = useDatetimeFormatters();
  const type = rowTypeConfig(room);
  return (
    <View style={{ gap: space(2) }}>
      <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2) }}>
        {room.isDm ? <Avatars room={room} currentUserId={currentUserId} size={24} /> : <Icon name={type.icon} size="small" color={theme.secondary} />}
        <View style={{ flex: 1, minWidth: 0 }}>
          <Text weight="semibold" numberOfLines={2}>
            {name}
          </Text>
          <Caption numberOfLines={1}>{typeof when === 'string' ? `${type.label()} · ${formatTimestamp(when, locale)}` : type.label()}</Caption>
        </View>
      </View>
      {preview ? (
        <Text size="small" numberOfLines={6} color={theme.secondary}>
          {prefix ? <Text size="small" color={theme.text}>{prefix}</Text> : null}
          {preview}
        </Text>
      ) : (
        <Text size="small" color={theme.secondary} style={{ fontStyle: 'italic' }}>
          {t('home.row.noMessages', 'No messages yet')}
        </Text>
      )}
    </View>
  );
}

export function RoomRow({ room, selected, compact, currentUserId, workspaceId, onPress, onOpenPanel }: RoomRowProps) {
  const theme = useTheme();
  const { locale } = useDatetimeFormatters();
  const [hovered, setHovered] = useState(false);
  // The menu lives in a portal: moving the pointer onto it leaves the row, so the button stays while it is open.
  const [menuOpen, setMenuOpen] = useState(false);
  const { messages, mentions } = roomUnread(room);
  const unread = messages > 0 || mentions > 0;
  const type = rowTypeConfig(room);
  const name = room.isDm ? dmTitle(room) : roomDisplayName(room) || t('chat.roomList.untitled', 'Untitled');
  const dmPeers = room.isDm ? dmOthers(room, currentUserId) : [];
  const peer = dmPeers.length === 1 ? dmPeers[0] : undefined;
  const pending = isThreadTitlePending(room);
  const preview = typeof room.lastMessagePreview === 'string' ? room.lastMessagePreview : '';
  // Touch screens have no hover: a long press opens the actions in a sheet, with the room previewed above them.
  const touch = useUsingTouch();
  const [sheetOpen, setSheetOpen] = useState(false);
  const senderId = typeof room.lastMessageSenderId === 'string' && room.lastMessageSenderId.startsWith('user:') ? room.lastMessageSenderId.slice(5) : '';
  // The list names the sender by id only; the member loader batches the lookups of every row (the compact density
  // shows no preview line, but the long-press sheet does).
  const sender = useQuery({
    queryKey: ['room', 'room', room.id, 'member', senderId],
    queryFn: () => getRoomMember(room.id, senderId),
    enabled: (!compact || sheetOpen) && !!senderId && senderId !== currentUserId,
    staleTime: 300000,
    meta: { persist: false },
  });
  const prefix = previewPrefix(room.lastMessageSenderId, currentUserId, () => sender.data?.name ?? undefined);
  const queryClient = useQueryClient();
  // The room actions without the entries that open panels; "Mark as read" when the row has something unread.
  const { items: actions, dialog } = useRoomActions({
    room: { ...room, workspaceId: typeof room.workspaceId === 'string' ? room.workspaceId : workspaceId },
    showPanelActions: false,
    hasUnread: unread,
    onOpenPanel,
    onMarkAsRead: () => void markChannelNotificationsAsRead(queryClient, room.id, typeof room.type === 'string' ? room.type : null).catch(() => undefined),
  });
  const when = typeof room.lastMessageAt === 'string' ? room.lastMessageAt : room.updatedOn;
  const longPress = useLongPress(() => setSheetOpen(true), touch && actions.length > 0);

  let right: React.ReactNode = null;
  if ((hovered || menuOpen) && actions.length > 0) right = <MoreOptionsMenu items={actions} onOpenChange={setMenuOpen} />;
  else if (mentions > 0) right = <CountBadge count={mentions} corner={false} compact />;
  else if (room.isDm && messages > 0) right = <CountBadge count={messages} corner={false} compact />;
  else if (unread) right = <View accessibilityLabel={t('home.row.unread', 'Unread')} style={{ width: 8, height: 8, borderRadius: 4, backgroundColor: theme.color.blue[60] }} />;
  else if (!compact && when) right = <Caption>{formatTimestamp(when, locale)}</Caption>;

  const row = (
    <Pressable
      testID={`home-room-${room.id}`}
      accessibilityRole="link"
      accessibilityLabel={name}
      accessibilityState={{ selected }}
      onPress={onPress}
      onHoverIn={touch ? undefined : () => setHovered(true)}
      onHoverOut={touch ? undefined : () => setHovered(false)}
      {...longPress}
      style={(state) => ({
        // The long press opens the sheet, not the browser's text selection or callout.
        ...(touch ? ({ userSelect: 'none', WebkitTouchCallout: 'none' } as ViewStyle) : null),
        flexDirection: 'row',
        alignItems: compact ? 'center' : 'flex-start',
        gap: space(2),
        minHeight: compact ? 32 : 52,
        paddingHorizontal: space(2),
        paddingVertical: compact ? 0 : space(2),
        borderRadius: px(theme.borderRadius.small),
        backgroundColor: selected || state.pressed ? theme.color.gray[10] : hovered ? theme.color.gray[5] : 'transparent',
      })}
    >
      <View style={{ width: 24, alignItems: 'center', paddingTop: compact ? 0 : 2 }}>
        {room.isDm ? <Avatars room={room} currentUserId={currentUserId} size={24} /> : <Icon name={type.icon} size="small" color={theme.secondary} />}
      </View>
      <View style={{ flex: 1, minWidth: 0 }}>
        <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2), minHeight: 20 }}>
          <View style={{ flex: 1, minWidth: 0 }}>
            {pending ? (
              <PendingDots />
            ) : (
              <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(1), minWidth: 0 }}>
                <Text numberOfLines={1} style={{ flexShrink: 1 }} weight={unread ? 'bold' : selected ? 'semibold' : 'normal'}>
                  {name}
                </Text>
                {peer ? <PeerStatus userId={peer} /> : null}
              </View>
            )}
          </View>
          <View style={{ minWidth: 20, alignItems: 'flex-end' }}>{right}</View>
        </View>
        {compact ? null : preview ? (
          <Text size="small" numberOfLines={1} color={theme.secondary}>
            {prefix ? <Text size="small" color={prefix.kind === 'agent' ? theme.secondary : theme.text}>{prefix.text}</Text> : null}
            {preview}
          </Text>
        ) : (
          <Text size="small" numberOfLines={1} color={theme.secondary} style={{ fontStyle: 'italic' }}>
            {t('home.row.noMessages', 'No messages yet')}
          </Text>
        )}
      </View>
    </Pressable>
  );
  // With a pointer a secondary click opens the same actions as the hover menu.
  return (
    <>
      {actions.length > 0 && !touch ? <ContextMenu items={actions}>{row}</ContextMenu> : row}
      {sheetOpen ? (
        <RowPreviewSheet
          testID={`home-room-sheet-${room.id}`}
          title={name}
          items={actions}
          onClose={() => setSheetOpen(false)}
          preview={<RoomPreview room={room} name={name} currentUserId={currentUserId} prefix={prefix?.text} preview={preview} when={when} />}
        />
      ) : null}
      {dialog}
    </>
  );
}
