import { useGlobalSearchParams, useRouter } from 'expo-router';
import React, { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { ActivityIndicator, FlatList, Pressable, View } from 'react-native';

import { Caption, EmptyState, RowSkeleton, SButton, showErrorToast, Text } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { useActiveWorkspace } from '@/components/Layout/ActiveWorkspace';
import { DropdownMenu, type MenuItem } from '@/components/overlays';
import { t } from '@/lib/i18n';
import { useMarkAllNotificationsAsRead } from '@/lib/notifications';
import { useChannelList, type ChannelListRoom } from '@/lib/rooms';
import { getHomeRoute, type ERoomPanel } from '@/lib/routes';
import { UserStore } from '@/lib/storage';
import { px, space, useTheme } from '@/lib/theme';

import { CreateMenu } from './CreateMenu';
import { DiscoverDialog } from './DiscoverDialog';
import {
  HOME_TAB_ORDER,
  homeScopeIcon,
  homeScopeLabel,
  homeScopeOf,
  endReachedAction,
  isListPlaceholder,
  isNewHomeList,
  isTeamWorkspace,
  listScopeOf,
  offeredFilters,
  pinnedVisibleCount,
  releaseHeldRequest,
  resolveHomeFilter,
  splitHomeSections,
  type HomeScope,
} from './homeConfig';
import { useCompactMode, useHomeFilters } from './homePrefs';
import { RoomRow } from './RoomRow';
import { scopeHasUnread, unreadCountsIncomplete, useUnreadCountRecord } from './unreadScopes';

// The list of the user's rooms on the home tab: scopes, a filter per scope, the pinned rooms and the recents.

/** How near the end (in visible heights) the next page starts loading. */
export const HOME_PAGE_THRESHOLD = 0.3;

type Item =
  | { kind: 'header'; key: string; section: 'pinned' | 'recents' }
  | { kind: 'room'; key: string; room: ChannelListRoom }
  | { kind: 'pinned-more'; key: string };

function currentUserId(): string | undefined {
  try {
    return UserStore.getItem()?.id;
  } catch {
    return undefined;
  }
}

function ScopeTabs({ scope, onChange }: { scope: HomeScope; onChange: (scope: HomeScope) => void }) {
  const theme = useTheme();
  const unread = useUnreadCountRecord();
  return (
    <View accessibilityRole="tablist" style={{ flexDirection: 'row', gap: 2, paddingHorizontal: space(2), paddingVertical: space(2) }}>
      {HOME_TAB_ORDER.map((item) => {
        const active = item === scope;
        return (
          <Pressable
            key={item}
            testID={`home-scope-${item}`}
            accessibilityRole="tab"
            accessibilityState={{ selected: active }}
            onPress={() => onChange(item)}
            style={{
              paddingHorizontal: space(2),
              height: 28,
              justifyContent: 'center',
              borderRadius: 14,
              backgroundColor: active ? theme.color.gray[10] : 'transparent',
            }}
          >
            <View>
              <Text size="small" weight={active ? 'semibold' : 'normal'} color={active ? theme.primary : theme.secondary}>
                {homeScopeLabel(item)}
              </Text>
              {scopeHasUnread(unread, item) ? (
                <View testID={`home-scope-unread-${item}`} accessibilityLabel={t('home.row.unread', 'Unread')} style={{ position: 'absolute', top: 0, right: -6, width: 6, height: 6, borderRadius: 3, backgroundColor: theme.color.blue[60] }} />
              ) : null}
            </View>
          </Pressable>
        );
      })}
    </View>
  );
}

function SectionHeader({ label, open, onToggle, right }: { label: string; open: boolean; onToggle: () => void; right?: React.ReactNode }) {
  const theme = useTheme();
  return (
    <View style={{ flexDirection: 'row', alignItems: 'center', paddingHorizontal: space(2), paddingTop: space(3), paddingBottom: space(1) }}>
      <Pressable accessibilityRole="button" accessibilityState={{ expanded: open }} onPress={onToggle} style={{ flexDirection: 'row', alignItems: 'center', gap: space(1), flex: 1 }}>
        <Caption weight="semibold">{label}</Caption>
        <Icon name={open ? 'chevron-down' : 'chevron-right'} size="xsmall" color={theme.secondary} />
      </Pressable>
      {right}
    </View>
  );
}

export interface HomeListProps {
  /** Shown on the /h screen of small screens, where rows open full-screen rooms. */
  small?: boolean;
}

export function HomeList({ small = false }: HomeListProps) {
  const theme = useTheme();
  const router = useRouter();
  const params = useGlobalSearchParams<{ tab?: string; roomId?: string }>();
  const { workspace } = useActiveWorkspace();
  const workspaceId = workspace?.id;
  const isTeam = isTeamWorkspace(workspace);
  const scope = homeScopeOf(params.tab);
  const [filters, setFilter] = useHomeFilters();
  const filter = resolveHomeFilter(scope, filters?.[scope], isTeam);
  const [compact, setCompact] = useCompactMode();
  const list = useChannelList(workspaceId, listScopeOf(scope), filter.server);
  const { pinned, recents } = useMemo(() => splitHomeSections(list.rooms, list.starred), [list.rooms, list.starred]);
  const [pinnedOpen, setPinnedOpen] = useState(true);
  const [recentsOpen, setRecentsOpen] = useState(true);
  const [pinnedExpanded, setPinnedExpanded] = useState(false);
  const [discoverOpen, setDiscoverOpen] = useState(false);
  const markAll = useMarkAllNotificationsAsRead();
  // The hook puts the counts back on failure; the home list also says so.
  const markAllRead = () =>
    markAll.mutate(undefined, { onError: (error) => showErrorToast(error instanceof Error ? error.message : t('home.actions.failed', 'Something went wrong')) });
  const me = currentUserId();
  const unreadRecord = useUnreadCountRecord();
  const listRef = useRef<FlatList<Item>>(null);

  const listKey = `${workspaceId}|${scope}|${filter.key}`;
  // Changing what is listed, or opening or closing the pinned rooms, starts again at the top.
  useEffect(() => {
    listRef.current?.scrollToOffset({ offset: 0, animated: false });
  }, [listKey, pinnedOpen]);

  // A page asked for while the list refetches waits, and is asked for afterwards if the list is still the same.
  const held = useRef<string | null>(null);
  const { isRefetching, hasNextPage, isFetchingNextPage, fetchNextPage } = list;
  useEffect(() => {
    if (isRefetching || held.current === null) return;
    const release = releaseHeldRequest(held.current, listKey, { isRefetching, hasNextPage, isFetchingNextPage });
    held.current = null;
    if (release) void fetchNextPage();
  }, [isRefetching, listKey, hasNextPage, isFetchingNextPage, fetchNextPage]);

  // When the last page brought no room that shows, loading stops being automatic.
  const pages = list.data?.pages ?? [];
  const lastPage = pages.length > 1 ? pages[pages.length - 1] : undefined;
  const lastPageShowedNothing = !!lastPage && (lastPage.rooms ?? []).every((room) => room.isStarred || isListPlaceholder(room));

  const loadMore = useCallback(() => {
    const action = endReachedAction({ recentsOpen, hasNextPage, isFetchingNextPage, isRefetching, lastPageShowedNothing });
    if (action === 'hold') held.current = listKey;
    else if (action === 'fetch') void fetchNextPage();
  }, [recentsOpen, hasNextPage, isFetchingNextPage, lastPageShowedNothing, isRefetching, listKey, fetchNextPage]);

  const setScope = (next: HomeScope) => router.setParams({ tab: next } as never);
  const openRoom = (room: ChannelListRoom, panel?: ERoomPanel) => {
    const tab = room.isDm ? 'dms' : scope === 'dms' ? 'home' : scope;
    if (params.roomId === room.id) {
      router.setParams((panel ? { panel } : { main: '', threadRootId: '' }) as never);
      return;
    }
    const route = getHomeRoute(tab, { roomId: room.id, panel });
    if (small) router.push(route as never);
    else router.replace(route as never);
  };

  const shownPinned = pinned.slice(0, pinnedVisibleCount(pinned.length, compact, pinnedExpanded));
  const morePinned = !pinnedExpanded && shownPinned.length < pinned.length;
  const starredContinues = !!list.starredContinuation.hasNextPage;
  const items: Item[] = [];
  if (pinned.length > 0) {
    items.push({ kind: 'header', key: 'h-pinned', section: 'pinned' });
    if (pinnedOpen) {
      for (const room of shownPinned) items.push({ kind: 'room', key: `p-${room.id}`, room });
      if (morePinned || (pinnedExpanded && starredContinues)) items.push({ kind: 'pinned-more', key: 'pinned-more' });
    }
  }
  items.push({ kind: 'header', key: 'h-recents', section: 'recents' });
  if (recentsOpen) for (const room of recents) items.push({ kind: 'room', key: `r-${room.id}`, room });

  const filterItems: MenuItem[] = offeredFilters(scope, isTeam).map((option) => ({
    kind: 'checkbox',
    key: option.key,
    label: option.label(),
    selected: option.key === filter.key,
    onSelect: () => setFilter(scope, option.key),
  }));
  const moreItems: MenuItem[] = [
    { kind: 'default', key: 'mark-all-read', label: t('home.more.markAllRead', 'Mark all as read'), icon: 'message-check', disabled: markAll.isPending, onSelect: markAllRead },
    {
      kind: 'submenu',
      key: 'density',
      label: t('home.more.density', 'Display density'),
      items: [
        { kind: 'checkbox', key: 'comfortable', label: t('home.more.comfortable', 'Comfortable'), selected: !compact, onSelect: () => setCompact(false) },
        { kind: 'checkbox', key: 'compact', label: t('home.more.compact', 'Compact'), selected: compact, onSelect: () => setCompact(true) },
      ],
    },
  ];

  const renderItem = ({ item }: { item: Item }) => {
    if (item.kind === 'room') {
      return (
        <RoomRow
          room={item.room}
          selected={params.roomId === item.room.id}
          compact={compact}
          currentUserId={me}
          workspaceId={workspaceId}
          onPress={() => openRoom(item.room)}
          onOpenPanel={(panel) => openRoom(item.room, panel)}
        />
      );
    }
    if (item.kind === 'pinned-more') {
      return (
        <SButton
          testID="home-pinned-more"
          variant="ghost"
          size="xsmall"
          label={t('home.pinned.showMore', 'Show more')}
          loading={list.starredContinuation.isFetchingNextPage}
          onPress={() => {
            if (!pinnedExpanded) setPinnedExpanded(true);
            else void list.starredContinuation.fetchNextPage();
          }}
          style={{ alignSelf: 'flex-start', marginLeft: space(1) }}
        />
      );
    }
    if (item.section === 'pinned') {
      return <SectionHeader label={t('home.pinned.title', 'Pinned')} open={pinnedOpen} onToggle={() => setPinnedOpen((open) => !open)} />;
    }
    return (
      <SectionHeader
        label={t('home.recents.title', 'Recents')}
        open={recentsOpen}
        onToggle={() => setRecentsOpen((open) => !open)}
        right={
          <DropdownMenu
            items={filterItems}
            align="end"
            accessibilityLabel={t('home.filter.menu', 'Filters')}
            trigger={
              <View testID="home-filter" style={{ padding: 4, borderRadius: px(theme.borderRadius.xsmall), backgroundColor: filter.key !== 'all' ? theme.color.blue[10] : 'transparent' }}>
                <Icon name="filter-2" size="small" color={filter.key !== 'all' ? theme.color.blue[60] : theme.secondary} />
              </View>
            }
          />
        }
      />
    );
  };

  const listIsNew = isNewHomeList({
    isLoading: list.isLoading,
    isError: list.isError,
    hasNextPage: !!list.hasNextPage,
    roomCount: list.rooms.length,
    pinnedCount: pinned.length,
    filterKey: filter.key,
  });
  const empty = recentsOpen && !list.isLoading && !list.isError && list.rooms.length === 0 && pinned.length === 0 && !list.hasNextPage;
  let footer: React.ReactNode = null;
  if (list.isFetchingNextPage) footer = <ActivityIndicator style={{ padding: space(3) }} color={theme.secondary} />;
  else if (recentsOpen && hasNextPage && lastPageShowedNothing) {
    footer = <SButton variant="ghost" size="xsmall" label={t('home.recents.showMore', 'Show more')} onPress={() => void fetchNextPage()} style={{ alignSelf: 'flex-start', marginLeft: space(1) }} />;
  } else if (empty) {
    footer = <EmptyState icon={homeScopeIcon(scope)} title={t('home.empty.nothing', 'Nothing here yet')} />;
  }

  return (
    <View style={{ flex: 1 }} testID="home-list">
      <View style={{ flexDirection: 'row', alignItems: 'center', paddingHorizontal: space(2), paddingTop: space(2), gap: space(1) }}>
        <Text weight="semibold" numberOfLines={1} style={{ flex: 1, paddingHorizontal: space(2) }}>
          {homeScopeLabel(scope) === homeScopeLabel('home') ? t('home.pageTitle', 'Home') : homeScopeLabel(scope)}
        </Text>
        {scope === 'channels' && isTeam ? (
          <SButton testID="home-discover" variant="ghost" size="xsmall" leftIcon="compass" label={t('home.discover.button', 'Discover')} onPress={() => setDiscoverOpen(true)} />
        ) : null}
        <DropdownMenu items={moreItems} align="end" accessibilityLabel={t('home.more.label', 'More options')} trigger={<View style={{ padding: 4 }}><Icon name="overflow-2" size="small" color={theme.secondary} /></View>} />
        {small ? null : <CreateMenu scope={scope} small={small} listIsNew={listIsNew} />}
      </View>
      <ScopeTabs scope={scope} onChange={setScope} />
      {unreadCountsIncomplete(unreadRecord) ? (
        <Caption style={{ paddingHorizontal: space(4), paddingBottom: space(1) }}>{t('home.unreadIncomplete', 'Unread indicators may be incomplete. Open Unread to see more.')}</Caption>
      ) : null}
      {list.isLoading || !workspaceId ? (
        <RowSkeleton preset="roomCompact" rows={8} />
      ) : list.isError && list.rooms.length === 0 ? (
        <View style={{ padding: space(4), gap: space(2), alignItems: 'flex-start' }}>
          <Caption>{t('home.error', 'Error loading home')}</Caption>
          <SButton size="xsmall" label={t('home.retry', 'Retry')} onPress={() => void list.refetch()} />
        </View>
      ) : (
        <FlatList
          ref={listRef}
          data={items}
          keyExtractor={(item) => item.key}
          renderItem={renderItem}
          onEndReached={loadMore}
          onEndReachedThreshold={HOME_PAGE_THRESHOLD}
          ListFooterComponent={footer ? <>{footer}</> : null}
          contentContainerStyle={{ paddingHorizontal: space(2), paddingBottom: space(4), gap: 2 }}
        />
      )}
      {small ? (
        <View style={{ position: 'absolute', right: space(4), bottom: space(4) }}>
          <CreateMenu scope={scope} small floating listIsNew={listIsNew} />
        </View>
      ) : null}
      {discoverOpen ? <DiscoverDialog onClose={() => setDiscoverOpen(false)} /> : null}
    </View>
  );
}
