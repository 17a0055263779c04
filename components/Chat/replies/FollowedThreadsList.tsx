import { usePathname, useRouter } from 'expo-router';
import React, { useMemo } from 'react';
import { FlatList, Pressable, View } from 'react-native';

import { Caption, EmptyState, RowSkeleton, SButton, Text } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { BorderedHeader } from '@/components/Layout';
import { getBookmarkPreview } from '@/lib/bookmarks';
import { t } from '@/lib/i18n';
import { useRepliesLayout, type RepliesLayoutThread } from '@/lib/rooms';
import { getAllRepliesThreadRoute } from '@/lib/routes';
import { px, space, useTheme } from '@/lib/theme';

// The threads the user follows, newest activity first (the replies layout), each opening at
// /n/replies/r/<roomId> with its thread beside the room.

function threadsOf(pages: { threads?: RepliesLayoutThread[] }[] | undefined): RepliesLayoutThread[] {
  const seen = new Set<string>();
  const out: RepliesLayoutThread[] = [];
  for (const page of pages ?? []) {
    for (const thread of page.threads ?? []) {
      if (seen.has(thread.replyRootId)) continue;
      seen.add(thread.replyRootId);
      out.push(thread);
    }
  }
  return out;
}

function ThreadRow({ thread, selected, onPress }: { thread: RepliesLayoutThread; selected: boolean; onPress: () => void }) {
  const theme = useTheme();
  const latest = thread.latestMessages?.[thread.latestMessages.length - 1];
  const count = thread.replyMetadata?.totalReplyCount ?? thread.latestMessages?.length ?? 0;
  const noPreview = t('rooms:replies.noPreview', 'No preview available');
  return (
    <Pressable
      testID={`followed-thread-${thread.replyRootId}`}
      accessibilityRole="button"
      onPress={onPress}
      style={(state) => ({
        paddingHorizontal: space(4),
        paddingVertical: space(3),
        gap: space(1),
        borderRadius: px(theme.borderRadius.small),
        marginHorizontal: space(2),
        backgroundColor: selected ? theme.color.gray[10] : (state as { hovered?: boolean }).hovered ? theme.color.gray[5] : 'transparent',
      })}
    >
      <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(1) }}>
        <Icon name={thread.channelType === 'direct_message' ? 'message-dots-circle' : 'hash'} size="small" intent="secondary" />
        <Caption numberOfLines={1} style={{ flex: 1 }}>
          {thread.channelName || t('rooms:replies.channel', 'Channel')}
        </Caption>
        <Caption>{t('rooms:replies.count', '{{count}} replies', { count })}</Caption>
      </View>
      <Text weight="semibold" numberOfLines={2}>
        {getBookmarkPreview(thread.rootMessage, noPreview)}
      </Text>
      {latest ? (
        <Caption numberOfLines={1}>{getBookmarkPreview(latest, noPreview)}</Caption>
      ) : null}
    </Pressable>
  );
}

export function FollowedThreadsList() {
  const theme = useTheme();
  const router = useRouter();
  const pathname = usePathname();
  const layout = useRepliesLayout();
  const threads = useMemo(() => threadsOf(layout.data?.pages), [layout.data?.pages]);

  let body: React.ReactNode;
  if (layout.isLoading) body = <RowSkeleton preset="roomCompact" rows={6} />;
  else if (layout.isError && threads.length === 0)
    body = (
      <EmptyState
        icon="alert-off"
        title={t('rooms:replies.error', 'Could not load replies')}
        actions={<SButton size="small" variant="outline" label={t('rooms:replies.retry', 'Retry')} onPress={() => void layout.refetch()} />}
      />
    );
  else if (threads.length === 0)
    body = <EmptyState icon="chat" title={t('rooms:replies.empty', 'No followed threads yet')} description={t('rooms:replies.emptyText', 'Threads you reply in or follow show up here.')} />;
  else
    body = (
      <FlatList
        data={threads}
        keyExtractor={(thread) => thread.replyRootId}
        contentContainerStyle={{ paddingVertical: space(2), gap: space(1) }}
        onEndReachedThreshold={0.3}
        onEndReached={() => {
          if (layout.hasNextPage && !layout.isFetchingNextPage) void layout.fetchNextPage();
        }}
        renderItem={({ item }) => (
          <ThreadRow thread={item} selected={pathname === `/n/replies/r/${item.channelId}`} onPress={() => router.push(getAllRepliesThreadRoute(item.channelId, item.replyRootId) as never)} />
        )}
      />
    );

  return (
    <View testID="followed-threads" style={{ flex: 1, backgroundColor: theme.panel.main }}>
      <BorderedHeader>
        <Text weight="semibold" accessibilityRole="header">
          {t('rooms:replies.title', 'Replies')}
        </Text>
      </BorderedHeader>
      {body}
    </View>
  );
}
