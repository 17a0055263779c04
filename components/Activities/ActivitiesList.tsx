import { usePathname, useRouter } from 'expo-router';
import React, { useCallback, useEffect, useMemo, useRef } from 'react';
import { ActivityIndicator, FlatList, View } from 'react-native';

import { Caption, EmptyState, RowSkeleton, SButton } from '@/components/kit';
import { useActiveWorkspace } from '@/components/Layout/ActiveWorkspace';
import { t } from '@/lib/i18n';
import { getNotificationRouteFor, notificationListFilter, useNotificationsInfinite, type ENotificationTab, type Notification } from '@/lib/notifications';
import { UserStore } from '@/lib/storage';
import { space, useScreenSm, useTheme } from '@/lib/theme';

import { ActivityItem } from './ActivityItem';
import { endReachedAction, listIdentity } from './listPaging';

// The activities list: the rows of every loaded page in order, the next page loaded near the end.

/** How near the end (in visible heights) the next page starts loading. */
export const ACTIVITIES_PAGE_THRESHOLD = 0.2;

function currentUserId(): string | undefined {
  try {
    return UserStore.getItem()?.id;
  } catch {
    return undefined;
  }
}

/** The notification whose page is open: /n/{id}/r/... or /n/{id}/task/... */
export function openNotificationId(pathname: string): string | undefined {
  const match = /^\/n\/([^/]+)\/(?:r|task)\//.exec(pathname);
  if (!match || match[1] === 'replies') return undefined;
  try {
    return decodeURIComponent(match[1]);
  } catch {
    return match[1];
  }
}

function rowsOf(pages: { notifications?: Notification[] }[] | undefined): Notification[] {
  const seen = new Set<string>();
  const rows: Notification[] = [];
  for (const page of pages ?? []) {
    for (const row of page.notifications ?? []) {
      if (!row?.id || seen.has(row.id)) continue;
      seen.add(row.id);
      rows.push(row);
    }
  }
  return rows;
}

export function ActivitiesList({ tab, unreadOnly }: { tab: ENotificationTab; unreadOnly: boolean }) {
  const theme = useTheme();
  const router = useRouter();
  const pathname = usePathname();
  const small = useScreenSm();
  const { workspace } = useActiveWorkspace();
  const filter = useMemo(() => notificationListFilter(tab, unreadOnly), [tab, unreadOnly]);
  const list = useNotificationsInfinite(filter);
  const rows = useMemo(() => rowsOf(list.data?.pages), [list.data?.pages]);
  const openId = openNotificationId(pathname);
  const identity = listIdentity(currentUserId(), workspace?.id, tab, unreadOnly);

  // A page asked for while the list refetches waits for it, and is dropped if the list changed meanwhile.
  const held = useRef<string | null>(null);
  const { isFetching, hasNextPage, isFetchingNextPage, isFetchNextPageError, error, fetchNextPage } = list;
  useEffect(() => {
    if (isFetching || held.current === null) return;
    const same = held.current === identity;
    held.current = null;
    if (same && endReachedAction({ hasNextPage, isFetchingNextPage, isFetchNextPageError, isFetching, error }) === 'fetch') void fetchNextPage();
  }, [isFetching, identity, hasNextPage, isFetchingNextPage, isFetchNextPageError, error, fetchNextPage]);

  const loadMore = useCallback(() => {
    const action = endReachedAction({ hasNextPage, isFetchingNextPage, isFetchNextPageError, isFetching, error });
    if (action === 'hold') held.current = identity;
    else if (action === 'fetch') void fetchNextPage();
  }, [hasNextPage, isFetchingNextPage, isFetchNextPageError, isFetching, error, identity, fetchNextPage]);

  const open = useCallback(
    (notification: Notification) => {
      const route = getNotificationRouteFor(notification);
      // Beside the list on large screens one page of /n replaces the other.
      if (!small && pathname.startsWith('/n/')) router.replace(route as never);
      else router.push(route as never);
    },
    [pathname, router, small],
  );

  if (list.isPending) return <RowSkeleton preset="roomCompact" rows={6} label={t('notifications:loading', 'Loading notifications')} />;
  if (list.isError && rows.length === 0) {
    return (
      <View testID="activities-error" style={{ flex: 1 }}>
        <EmptyState
          icon="alert-off"
          title={t('notifications:errorLoading', 'Error loading notifications')}
          actions={<SButton size="small" variant="outline" label={t('notifications:retry', 'Retry')} onPress={() => void list.refetch()} />}
        />
      </View>
    );
  }
  if (rows.length === 0) {
    return (
      <View testID="activities-empty" style={{ flex: 1 }}>
        <EmptyState icon="check-circle" title={t('notifications:emptyAllCaughtUp', 'All caught up!')} />
      </View>
    );
  }

  let footer: React.ReactNode = null;
  if (list.isFetchingNextPage) footer = <ActivityIndicator style={{ padding: space(3) }} color={theme.secondary} />;
  else if (list.isFetchNextPageError) {
    footer = (
      <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2), padding: space(3) }}>
        <Caption style={{ flex: 1 }}>{t('notifications:loadMoreFailed', "Couldn't load more")}</Caption>
        <SButton testID="activities-retry-page" size="xsmall" variant="outline" label={t('notifications:retry', 'Retry')} onPress={() => void fetchNextPage()} />
      </View>
    );
  }

  return (
    <FlatList
      testID="activities-list"
      data={rows}
      keyExtractor={(row) => row.id}
      renderItem={({ item }) => <ActivityItem notification={item} activeWorkspaceId={workspace?.id} selected={item.id === openId} onOpen={open} />}
      onEndReached={loadMore}
      onEndReachedThreshold={ACTIVITIES_PAGE_THRESHOLD}
      ListFooterComponent={footer ? <>{footer}</> : null}
      contentContainerStyle={{ paddingHorizontal: space(2), paddingBottom: space(4), gap: 2 }}
    />
  );
}
