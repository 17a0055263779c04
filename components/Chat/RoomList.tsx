import { useGlobalSearchParams, useRouter } from 'expo-router';
import React from 'react';
import { Pressable, ScrollView, View } from 'react-native';

import { Caption, RowSkeleton, SButton, Text } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { t } from '@/lib/i18n';
import { LANDING_THREAD_NAME, roomDisplayName, useChannelList, type ChannelListRoom } from '@/lib/rooms';
import { homeRoomRoute } from '@/lib/routes';
import { px, space, useTheme } from '@/lib/theme';

// An interim list of the user's rooms for the home tab, until the home list with its scopes and filters is built:
// starred rooms first, then the rest as the service orders them, each opening its room view.

function roomIcon(room: ChannelListRoom) {
  if (room.isDm) return 'message-dots-circle' as const;
  if (room.isThread) return 'threads' as const;
  return 'hash' as const;
}

function isPlaceholder(room: ChannelListRoom): boolean {
  return room.name === LANDING_THREAD_NAME || room.name === 'Untitled New Message' || room.type === 'LANDING_DM';
}

function RoomRow({ room, selected, onPress }: { room: ChannelListRoom; selected: boolean; onPress: () => void }) {
  const theme = useTheme();
  const name = roomDisplayName(room) || t('chat.roomList.untitled', 'Untitled');
  return (
    <Pressable
      accessibilityRole="link"
      accessibilityLabel={name}
      accessibilityState={{ selected }}
      onPress={onPress}
      style={(state) => ({
        flexDirection: 'row',
        alignItems: 'center',
        gap: space(2),
        height: 32,
        paddingHorizontal: space(2),
        borderRadius: px(theme.borderRadius.small),
        backgroundColor: selected || state.pressed ? theme.color.gray[10] : (state as { hovered?: boolean }).hovered ? theme.color.gray[5] : 'transparent',
      })}
    >
      <Icon name={roomIcon(room)} size="small" color={theme.secondary} />
      <Text numberOfLines={1} weight={selected ? 'semibold' : 'normal'} style={{ flex: 1 }}>
        {name}
      </Text>
    </Pressable>
  );
}

export interface RoomListProps {
  workspaceId: string | null | undefined;
  /** Shown instead of the list when the user has no rooms (a one-line note when absent). */
  empty?: React.ReactNode;
}

export function RoomList({ workspaceId, empty }: RoomListProps) {
  const router = useRouter();
  const params = useGlobalSearchParams<{ roomId?: string }>();
  const list = useChannelList(workspaceId, 'all');
  const rooms = React.useMemo(() => {
    const seen = new Set<string>();
    const out: ChannelListRoom[] = [];
    for (const room of [...list.starred, ...list.rooms]) {
      if (seen.has(room.id) || isPlaceholder(room) || room.isLive) continue;
      seen.add(room.id);
      out.push(room);
    }
    return out;
  }, [list.starred, list.rooms]);

  if (list.isLoading) return <RowSkeleton preset="roomCompact" rows={6} />;
  if (!list.isError && rooms.length === 0 && !list.hasNextPage && empty) return <>{empty}</>;
  if (list.isError && rooms.length === 0) {
    return (
      <View style={{ padding: space(4), gap: space(2), alignItems: 'flex-start' }}>
        <Caption>{t('chat.roomList.error', 'Could not load your conversations')}</Caption>
        <SButton size="xsmall" label={t('chat.roomList.retry', 'Retry')} onPress={() => void list.refetch()} />
      </View>
    );
  }
  return (
    <ScrollView contentContainerStyle={{ paddingHorizontal: space(2), paddingVertical: space(2), gap: 2 }}>
      <Caption weight="semibold" style={{ paddingHorizontal: space(2), paddingBottom: space(1) }}>
        {t('home.panel.conversations', 'Conversations')}
      </Caption>
      {rooms.length === 0 ? (
        <Caption style={{ paddingHorizontal: space(2) }}>{t('home.panel.none', 'No conversations yet')}</Caption>
      ) : (
        rooms.map((room) => (
          <RoomRow key={room.id} room={room} selected={params.roomId === room.id} onPress={() => router.push(homeRoomRoute(room.id) as never)} />
        ))
      )}
      {list.hasNextPage ? (
        <SButton
          variant="ghost"
          size="xsmall"
          loading={list.isFetchingNextPage}
          label={t('chat.roomList.more', 'Show more')}
          onPress={() => void list.fetchNextPage()}
        />
      ) : null}
    </ScrollView>
  );
}
