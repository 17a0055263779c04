import { useRouter } from 'expo-router';
import React, { useCallback, useState } from 'react';
import { FlatList, Pressable, View } from 'react-native';

import { Caption, EmptyState, RefreshControl, RowSkeleton, SButton, Text } from '@/components/kit';
import { Icon, type IconName } from '@/components/kit/icons';
import { useActiveWorkspace } from '@/components/Layout/ActiveWorkspace';
import { Markdown } from '@/components/Markdown';
import { t, useDatetimeFormatters } from '@/lib/i18n';
import { SENT_LIST_ROUTE } from '@/lib/routes';
import { getSentMessageRoute, getShareDocumentConversationRoute, taskItemId, useTasks, type TaskItem } from '@/lib/tasks';
import { space, useTheme } from '@/lib/theme';

import { ListFooter } from './ListParts';
import { StateBadge } from './StateBadge';
import { channelTypeIcon, taskBadge } from './taskRow';

// The Sent list of the Activities tab: everything the user asked for, newest first, one card per item.

export const SENT_PAGE_THRESHOLD = 0.2;
export const SENT_PREVIEW_MAX_HEIGHT = 92;

export function sentCardIcon(item: TaskItem): IconName {
  if (item.shareId && !item.channelId) return 'file';
  return channelTypeIcon(item.channelType) || (item.shareId ? 'file' : 'chat');
}

/** The sent message in its room, or a shared document's own conversation; nothing else leaves the list. */
export function sentCardTarget(item: TaskItem): string | null {
  if (item.channelId) return getSentMessageRoute(taskItemId(item), { roomId: item.channelId, messageId: item.messageId, threadRootId: item.threadRootId });
  if (item.shareId) return getShareDocumentConversationRoute(item.shareId, item.messageId, SENT_LIST_ROUTE);
  return null;
}

function SentCard({ item, onPress }: { item: TaskItem; onPress: (item: TaskItem) => void }) {
  const theme = useTheme();
  const { formatTimestampToRelative } = useDatetimeFormatters();
  const [hovered, setHovered] = useState(false);
  const attachment = t('sent.attachment', 'Attachment');
  const name = item.conversationName?.trim() || item.objective || attachment;
  const badge = taskBadge(item);
  const id = taskItemId(item);
  return (
    <Pressable
      testID={`sent-card-${id}`}
      accessibilityRole="button"
      onPress={() => onPress(item)}
      onHoverIn={() => setHovered(true)}
      onHoverOut={() => setHovered(false)}
      style={({ pressed }) => ({
        marginHorizontal: space(3),
        padding: space(3),
        gap: space(2),
        borderRadius: 12,
        borderWidth: 1,
        borderColor: theme.border.subtle,
        backgroundColor: pressed ? theme.color.gray[10] : hovered ? theme.color.gray[5] : theme.panel.card,
      })}
    >
      <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2) }}>
        <Icon name={sentCardIcon(item)} size="small" color={theme.secondary} />
        <Text weight="semibold" numberOfLines={1} style={{ flex: 1 }}>
          {name}
        </Text>
        {item.createdAt ? <Caption numberOfLines={1}>{formatTimestampToRelative(item.createdAt)}</Caption> : null}
        <StateBadge testID={`sent-state-${id}`} icon={badge.icon} intent={badge.intent} label={badge.label} iconOnly />
      </View>
      <View style={{ maxHeight: SENT_PREVIEW_MAX_HEIGHT, overflow: 'hidden' }}>
        {item.objective ? <Markdown content={item.objective} compact withoutImages /> : <Caption>{attachment}</Caption>}
      </View>
    </Pressable>
  );
}

export function SentList() {
  const theme = useTheme();
  const router = useRouter();
  const { workspace } = useActiveWorkspace();
  const sent = useTasks(workspace?.id, null, true, false);
  const [pulling, setPulling] = useState(false);
  const { hasNextPage, isFetchingNextPage, isFetchNextPageError, isRefetchError, fetchNextPage, refetch } = sent;

  const open = useCallback(
    (item: TaskItem) => {
      const href = sentCardTarget(item);
      if (href) router.push(href as never);
    },
    [router],
  );

  const loadMore = useCallback(() => {
    if (hasNextPage && !isFetchingNextPage && !isFetchNextPageError && !isRefetchError && !sent.isRefetching) void fetchNextPage();
  }, [fetchNextPage, hasNextPage, isFetchNextPageError, isFetchingNextPage, isRefetchError, sent.isRefetching]);

  const pull = useCallback(async () => {
    setPulling(true);
    try {
      await refetch();
    } finally {
      setPulling(false);
    }
  }, [refetch]);

  let footer: React.ReactNode = null;
  if (isFetchingNextPage) footer = <ListFooter loading />;
  else if (isFetchNextPageError) footer = <ListFooter message={t('sent.loadFailed', 'Could not load sent messages')} action={{ label: t('sent.retry', 'Retry'), onPress: () => void fetchNextPage() }} />;
  else if (isRefetchError) footer = <ListFooter message={t('sent.refreshFailed', 'Could not refresh sent messages')} action={{ label: t('sent.retry', 'Retry'), onPress: () => void refetch() }} />;

  let body: React.ReactNode;
  if (sent.isLoading || !workspace) body = <RowSkeleton preset="feedItem" label={t('sent.loading', 'Loading sent messages')} />;
  else if (sent.isError && !sent.data) {
    body = (
      <EmptyState
        center
        icon="warning"
        intent="error"
        title={t('sent.loadFailed', 'Could not load sent messages')}
        actions={<SButton size="small" label={t('sent.retry', 'Retry')} onPress={() => void refetch()} />}
      />
    );
  } else if (sent.items.length === 0) {
    body = (
      <View style={{ flex: 1 }}>
        <EmptyState center icon="send" title={hasNextPage ? t('sent.emptyPage', 'No matching items on this page') : t('sent.empty', 'No sent messages')} />
        {footer ?? (hasNextPage ? <ListFooter action={{ label: t('sent.loadMore', 'Load more'), onPress: () => void fetchNextPage() }} /> : null)}
      </View>
    );
  } else {
    body = (
      <FlatList
        testID="sent-list"
        data={sent.items}
        keyExtractor={taskItemId}
        renderItem={({ item }) => <SentCard item={item} onPress={open} />}
        onEndReached={loadMore}
        onEndReachedThreshold={SENT_PAGE_THRESHOLD}
        contentContainerStyle={{ paddingVertical: space(3), gap: space(2) }}
        refreshControl={<RefreshControl refreshing={pulling} onRefresh={() => void pull()} />}
        ListFooterComponent={footer}
      />
    );
  }
  return <View style={{ flex: 1, backgroundColor: theme.panel.main }}>{body}</View>;
}
