import { useInfiniteQuery } from '@tanstack/react-query';
import { useRouter } from 'expo-router';
import React, { useState } from 'react';
import { ActivityIndicator, Pressable, ScrollView, View } from 'react-native';

import { useDebounced } from '@/components/Chat/dm/peopleSearch';
import { Caption, SButton, Subtitle, Text, TextInput } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { useActiveWorkspace } from '@/components/Layout/ActiveWorkspace';
import { Modal } from '@/components/overlays';
import { apiFetch, versionedPath } from '@/lib/api';
import { t } from '@/lib/i18n';
import { homeRoomRoute } from '@/lib/routes';
import { px, space, useTheme } from '@/lib/theme';

export const DISCOVER_QUERY_MAX = 128;
export const DISCOVER_DEBOUNCE_MS = 250;
const PAGE = 20;

interface ChannelResult {
  channelId: string;
  channelName?: string;
  snippet?: string;
  isMember?: boolean;
  isRequired?: boolean;
}
interface ChatsReply {
  status?: string;
  reason?: string | null;
  results?: ChannelResult[];
  nextCursor?: string | null;
  truncated?: boolean;
}

async function discoverChannels(query: string, cursor: string | null, signal: AbortSignal): Promise<ChatsReply> {
  const params = new URLSearchParams({ contexts: 'chats', chat_scope: 'DISCOVER', limit: String(PAGE) });
  if (query) params.set('q', query);
  if (cursor) params.set('cursor_chats', cursor);
  const reply = await apiFetch<{ chats?: ChatsReply }>(`${versionedPath('/api/search')}?${params.toString()}`, { signal, readOnly: true });
  if (!reply?.chats) throw new Error('Search of chats failed: missing');
  if (reply.chats.status === 'error') throw new Error(`Search of chats failed: ${reply.chats.reason || 'search_failed'}`);
  return reply.chats;
}

/** "Discover channels": the team's channels the user can find, searched by name. */
export function DiscoverDialog({ onClose }: { onClose: () => void }) {
  const theme = useTheme();
  const router = useRouter();
  const { workspace } = useActiveWorkspace();
  const [text, setText] = useState('');
  const query = useDebounced(text.trim(), DISCOVER_DEBOUNCE_MS);
  const search = useInfiniteQuery({
    queryKey: ['search', 'chats', workspace?.id ?? 'none', query, 'DISCOVER'],
    queryFn: ({ pageParam, signal }) => discoverChannels(query, pageParam, signal),
    initialPageParam: null as string | null,
    getNextPageParam: (last) => last.nextCursor || undefined,
    staleTime: 30000,
    meta: { persist: false },
  });
  const results = (search.data?.pages ?? []).flatMap((page) => page.results ?? []);
  const truncated = search.data?.pages.at(-1)?.truncated;

  const open = (channel: ChannelResult) => {
    onClose();
    router.push(homeRoomRoute(channel.channelId, 'channels') as never);
  };

  let body: React.ReactNode;
  if (search.isLoading) body = <ActivityIndicator color={theme.secondary} style={{ padding: space(4) }} />;
  else if (search.isError && results.length === 0) body = <Caption>{t('home.discover.failed', 'Could not load channels')}</Caption>;
  else if (results.length === 0) body = <Caption>{t('home.discover.none', 'No channels found')}</Caption>;
  else {
    body = (
      <>
        {results.map((channel) => (
          <Pressable
            key={channel.channelId}
            accessibilityRole="button"
            onPress={() => open(channel)}
            style={({ pressed }) => ({ flexDirection: 'row', gap: space(2), padding: space(2), borderRadius: px(theme.borderRadius.small), backgroundColor: pressed ? theme.color.gray[10] : 'transparent' })}
          >
            <Icon name="hash" size="small" color={theme.secondary} />
            <View style={{ flex: 1, minWidth: 0 }}>
              <View style={{ flexDirection: 'row', gap: space(2), alignItems: 'center' }}>
                <Text numberOfLines={1} weight="medium" style={{ flexShrink: 1 }}>
                  {channel.channelName}
                </Text>
                {channel.isRequired ? <Caption>{t('home.discover.required', 'Required')}</Caption> : channel.isMember ? <Caption>{t('home.discover.joined', 'Joined')}</Caption> : null}
              </View>
              {channel.snippet ? <Caption numberOfLines={2}>{channel.snippet}</Caption> : null}
            </View>
          </Pressable>
        ))}
        {search.isFetchNextPageError ? (
          <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2), padding: space(2) }}>
            <Caption>{t('home.discover.moreFailed', 'Couldn’t load more')}</Caption>
            <SButton size="xsmall" variant="ghost" label={t('home.discover.retry', 'Try again')} onPress={() => void search.fetchNextPage()} />
          </View>
        ) : search.hasNextPage ? (
          <SButton size="xsmall" variant="ghost" loading={search.isFetchingNextPage} label={t('home.pinned.showMore', 'Show more')} onPress={() => void search.fetchNextPage()} />
        ) : null}
        {truncated ? <Caption style={{ padding: space(2) }}>{t('home.discover.truncated', 'Search by name to find more channels.')}</Caption> : null}
      </>
    );
  }

  return (
    <Modal isOpen onClose={onClose} accessibilityLabel={t('home.discover.title', 'Discover channels')} containerStyles={{ width: 520 }}>
      <View testID="discover-dialog" style={{ gap: space(3), padding: space(5), maxHeight: 560 }}>
        <Subtitle>{t('home.discover.title', 'Discover channels')}</Subtitle>
        <TextInput value={text} onChangeText={setText} maxLength={DISCOVER_QUERY_MAX} leftIcon="search" placeholder={t('home.discover.search', 'Search channels')} autoFocus />
        <ScrollView style={{ flexGrow: 0 }}>{body}</ScrollView>
      </View>
    </Modal>
  );
}
