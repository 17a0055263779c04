import { usePathname, useRouter } from 'expo-router';
import React, { useEffect, useMemo, useState } from 'react';
import { ActivityIndicator, FlatList, Pressable, View, type ViewStyle } from 'react-native';

import { Caption, EmptyState, RowSkeleton, SButton, Text } from '@/components/kit';
import { BorderedHeader, SearchField } from '@/components/Layout';
import { ETabResetKey, subscribeTabReset } from '@/components/navigation/tabs';
import { useMessageBookmarks } from '@/lib/bookmarks';
import { t } from '@/lib/i18n';
import { getBookmarkRoute } from '@/lib/routes';
import { space, useScreenSm, useTheme, useUsingTouch } from '@/lib/theme';

import { BookmarkItem } from './BookmarkItem';
import { BOOKMARK_SCOPES, filterBookmarkRows, toBookmarkRow, type BookmarkRow, type BookmarkScope } from './bookmarkRows';
import { scopeAfterSwipe, useHorizontalSwipe } from './swipe';

// The user's bookmarked messages: a scope per kind of room, a search over what is loaded, newest first.

/** How near the end (in visible heights) the next page starts loading. */
export const BOOKMARKS_PAGE_THRESHOLD = 0.5;

const scopeLabel = (scope: BookmarkScope) => {
  switch (scope) {
    case 'threads':
      return t('bookmarks.scope.threads', 'In threads');
    case 'channels':
      return t('bookmarks.scope.channels', 'In channels');
    case 'dms':
      return t('bookmarks.scope.dms', 'In DMs');
    default:
      return t('bookmarks.scope.all', 'All');
  }
};

/** The bookmark whose room is open: /b/{id}/r/... */
export function openBookmarkId(pathname: string): string | undefined {
  const match = /^\/b\/([^/]+)\/r\//.exec(pathname);
  if (!match) return undefined;
  try {
    return decodeURIComponent(match[1]);
  } catch {
    return match[1];
  }
}

export function BookmarksList() {
  const theme = useTheme();
  const router = useRouter();
  const pathname = usePathname();
  const small = useScreenSm();
  const [scope, setScope] = useState<BookmarkScope>('all');
  const [query, setQuery] = useState('');
  const list = useMessageBookmarks(scope);
  const rows = useMemo(() => {
    const seen = new Set<string>();
    const out: BookmarkRow[] = [];
    for (const page of list.data?.pages ?? []) {
      for (const bookmark of page.bookmarks) {
        const row = toBookmarkRow(bookmark);
        if (!row || seen.has(row.id)) continue;
        seen.add(row.id);
        out.push(row);
      }
    }
    return out;
  }, [list.data?.pages]);
  const shown = useMemo(() => filterBookmarkRows(rows, query), [rows, query]);
  const searching = query.trim() !== '';
  const openId = openBookmarkId(pathname);
  const touch = useUsingTouch();
  const swipe = useHorizontalSwipe((direction) => setScope((current) => scopeAfterSwipe(current, direction)), touch);

  useEffect(
    () =>
      subscribeTabReset(ETabResetKey.Bookmarks, () => {
        setScope('all');
        setQuery('');
      }),
    [],
  );

  // A search looks through every bookmark: the remaining pages load while a query is typed.
  const { hasNextPage, isFetchingNextPage, isFetchNextPageError, fetchNextPage } = list;
  useEffect(() => {
    if (searching && hasNextPage && !isFetchingNextPage && !isFetchNextPageError) void fetchNextPage();
  }, [searching, hasNextPage, isFetchingNextPage, isFetchNextPageError, fetchNextPage]);

  const open = (row: BookmarkRow) => {
    const route = getBookmarkRoute(row.id, row.roomId, row.messageId, row.threadRootId);
    if (!small && openId) router.replace(route as never);
    else router.push(route as never);
  };

  let body: React.ReactNode;
  if (list.isPending) body = <RowSkeleton preset="roomCompact" rows={6} label={t('bookmarks.loading', 'Loading bookmarks')} />;
  else if (list.isError && rows.length === 0) {
    body = (
      <EmptyState
        icon="alert-off"
        title={t('bookmarks.loadFailed', 'Could not load bookmarks')}
        actions={<SButton size="small" variant="outline" label={t('bookmarks.retry', 'Retry')} onPress={() => void list.refetch()} />}
      />
    );
  } else if (shown.length === 0 && !(searching && hasNextPage)) {
    const [title, description] = searching
      ? [t('bookmarks.empty.searchTitle', 'No matching bookmarks'), t('bookmarks.empty.searchText', 'Try other words, or look in another scope.')]
      : scope !== 'all'
        ? [t('bookmarks.empty.scopeTitle', 'No bookmarks here'), t('bookmarks.empty.scopeText', 'Bookmarks of messages in this kind of conversation show up here.')]
        : [t('bookmarks.empty.allTitle', 'No bookmarks yet'), t('bookmarks.empty.allText', 'Bookmark a message to find it again here.')];
    body = (
      <View testID="bookmarks-empty" style={{ flex: 1 }}>
        <EmptyState icon="bookmark" title={title} description={description} />
      </View>
    );
  } else {
    body = (
      <FlatList
        testID="bookmarks-list"
        data={shown}
        keyExtractor={(row) => row.id}
        renderItem={({ item }) => <BookmarkItem row={item} query={query} selected={item.id === openId} onOpen={open} />}
        onEndReachedThreshold={BOOKMARKS_PAGE_THRESHOLD}
        onEndReached={() => {
          if (hasNextPage && !isFetchingNextPage && !isFetchNextPageError) void fetchNextPage();
        }}
        ListFooterComponent={
          isFetchingNextPage ? (
            <ActivityIndicator style={{ padding: space(3) }} color={theme.secondary} />
          ) : isFetchNextPageError ? (
            <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2), padding: space(3) }}>
              <Caption style={{ flex: 1 }}>{t('bookmarks.loadMoreFailed', "Couldn't load more")}</Caption>
              <SButton size="xsmall" variant="outline" label={t('bookmarks.retry', 'Retry')} onPress={() => void fetchNextPage()} />
            </View>
          ) : null
        }
        contentContainerStyle={{ paddingHorizontal: space(2), paddingBottom: space(4), gap: 2 }}
      />
    );
  }

  return (
    <View testID="bookmarks-panel" style={{ flex: 1 }}>
      <BorderedHeader>
        <Text weight="semibold" accessibilityRole="header" numberOfLines={1} style={{ flex: 1 }}>
          {t('bookmarks.pageTitle', 'Bookmarks')}
        </Text>
      </BorderedHeader>
      <View
        accessibilityRole="tablist"
        style={[{ flexDirection: 'row', flexWrap: 'wrap', gap: 2, paddingHorizontal: space(2), paddingTop: space(2) }, touch ? ({ touchAction: 'pan-y' } as ViewStyle) : null]}
        {...swipe}
      >
        {BOOKMARK_SCOPES.map((item) => {
          const selected = item === scope;
          return (
            <Pressable
              key={item}
              testID={`bookmarks-scope-${item}`}
              accessibilityRole="tab"
              accessibilityState={{ selected }}
              aria-selected={selected}
              onPress={() => setScope(item)}
              style={{ paddingHorizontal: space(2), height: 28, justifyContent: 'center', borderRadius: 14, backgroundColor: selected ? theme.color.gray[10] : 'transparent' }}
            >
              <Text size="small" weight={selected ? 'semibold' : 'normal'} color={selected ? theme.primary : theme.secondary}>
                {scopeLabel(item)}
              </Text>
            </Pressable>
          );
        })}
      </View>
      <View style={{ paddingVertical: space(2) }}>
        <SearchField value={query} onChangeText={setQuery} placeholder={t('bookmarks.search', 'Search bookmarks')} />
      </View>
      {/* Sideways moves belong to the scope switch, not to the browser's own back gesture. */}
      <View testID="bookmarks-swipe-area" style={[{ flex: 1 }, touch ? ({ touchAction: 'pan-y' } as ViewStyle) : null]} {...swipe}>
        {body}
      </View>
    </View>
  );
}
