import { useIsFocused, useLocalSearchParams, useRouter } from 'expo-router';
import React, { useCallback, useEffect, useState } from 'react';
import { FlatList, View } from 'react-native';

import { Caption, EmptyState, RowSkeleton, SButton, Text } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { useActiveWorkspace } from '@/components/Layout/ActiveWorkspace';
import { BorderedHeader } from '@/components/Layout/Header';
import { DropdownMenu, type MenuItem } from '@/components/overlays';
import { t } from '@/lib/i18n';
import { TASK_STATES, getTaskListRoute, isTaskState, taskItemId, taskStateLabel, useTasks, type TaskItem, type TaskState } from '@/lib/tasks';
import { space, useTheme } from '@/lib/theme';

import { ListFooter } from './ListParts';
import { TaskDialog } from './TaskDialog';
import { TaskRow } from './TaskRow';
import { taskRowTarget } from './taskRow';

// The Tasks tab: the user's agent tasks, newest first, optionally of one state (the URL's `filter`).

/** How near the end (in visible heights) the next page starts loading. */
export const TASK_PAGE_THRESHOLD = 0.2;

export type TaskFilter = 'all' | TaskState;

export function taskFilterOf(value: unknown): TaskFilter {
  const one = Array.isArray(value) ? value[0] : value;
  return isTaskState(one) ? one : 'all';
}

const filterLabel = (filter: TaskFilter) => (filter === 'all' ? t('tasks.filter.all', 'All') : (taskStateLabel(filter) as string));

export function TaskList() {
  const theme = useTheme();
  const router = useRouter();
  const focused = useIsFocused();
  const params = useLocalSearchParams<{ filter?: string }>();
  const filter = taskFilterOf(params.filter);
  const { workspace } = useActiveWorkspace();
  const tasks = useTasks(workspace?.id, filter === 'all' ? null : filter, true, true);
  const [dialogItem, setDialogItem] = useState<TaskItem | null>(null);
  const { lastPageEmptyWithMore, isFetchingNextPage, isFetchNextPageError, fetchNextPage } = tasks;

  // A page that held only other kinds of items shows nothing: the next one is asked for at once.
  useEffect(() => {
    if (focused && lastPageEmptyWithMore && !isFetchingNextPage && !isFetchNextPageError) void fetchNextPage();
  }, [fetchNextPage, focused, isFetchNextPageError, isFetchingNextPage, lastPageEmptyWithMore]);

  const setFilter = useCallback((next: TaskFilter) => router.setParams({ filter: next }), [router]);

  const loadMore = useCallback(() => {
    if (tasks.hasNextPage && tasks.lastPageHadItems && !tasks.isFetching && !tasks.isError) void fetchNextPage();
  }, [fetchNextPage, tasks.hasNextPage, tasks.isError, tasks.isFetching, tasks.lastPageHadItems]);

  const open = useCallback(
    (item: TaskItem) => {
      const target = taskRowTarget(item, { tasksOnly: true, filter, listRoute: getTaskListRoute(filter) });
      if (target.kind === 'route') router.push(target.href as never);
      else if (target.kind === 'dialog') setDialogItem(item);
    },
    [filter, router],
  );

  const filterItems: MenuItem[] = (['all', ...TASK_STATES] as TaskFilter[]).map((one) => ({
    kind: 'checkbox',
    key: `filter-${one}`,
    label: filterLabel(one),
    selected: one === filter,
    onSelect: () => setFilter(one),
  }));
  const moreItems: MenuItem[] = [{ kind: 'default', key: 'refresh', label: t('tasks.refresh', 'Refresh'), icon: 'refresh', onSelect: () => void tasks.refetch() }];

  let footer: React.ReactNode = null;
  if (tasks.isFetchingNextPage) footer = <ListFooter loading />;
  else if (tasks.isFetchNextPageError) footer = <ListFooter action={{ label: t('tasks.retry', 'Retry'), onPress: () => void fetchNextPage(), testID: 'tasks-retry' }} />;
  else if (tasks.hasNextPage && tasks.items.length > 0) footer = <ListFooter action={{ label: t('tasks.loadMore', 'Load more'), onPress: () => void fetchNextPage(), testID: 'tasks-load-more' }} />;

  let body: React.ReactNode;
  if (tasks.isLoading || !workspace) body = <RowSkeleton preset="session" />;
  else if (tasks.isError && !tasks.data) {
    body = (
      <EmptyState
        center
        icon="warning"
        intent="error"
        title={t('tasks.loadFailed', 'Could not load tasks')}
        description={tasks.error?.message}
        actions={<SButton size="small" label={t('tasks.retry', 'Retry')} onPress={() => void tasks.refetch()} />}
      />
    );
  } else if (tasks.items.length === 0 && !tasks.isFetchingNextPage && !lastPageEmptyWithMore) {
    body = (
      <View style={{ flex: 1 }}>
        <EmptyState center icon="check-circle" title={tasks.hasNextPage ? t('tasks.emptyPage', 'No matching items on this page') : t('tasks.empty', 'No tasks found')} />
        {footer}
      </View>
    );
  } else {
    body = (
      <FlatList
        testID="task-list"
        data={tasks.items}
        keyExtractor={taskItemId}
        renderItem={({ item }) => <TaskRow item={item} onPress={open} />}
        onEndReached={loadMore}
        onEndReachedThreshold={TASK_PAGE_THRESHOLD}
        ListFooterComponent={footer ?? (lastPageEmptyWithMore ? <ListFooter loading /> : null)}
      />
    );
  }

  return (
    <View style={{ flex: 1, backgroundColor: theme.panel.main }}>
      <BorderedHeader>
        <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2), flex: 1 }}>
          <Text weight="semibold" numberOfLines={1}>
            {t('tasks.pageTitle', 'Tasks')}
          </Text>
          <View style={{ flex: 1 }} />
          <DropdownMenu
            items={filterItems}
            align="end"
            accessibilityLabel={t('tasks.filter.label', 'Filter tasks')}
            trigger={
              <View testID="tasks-filter" style={{ flexDirection: 'row', alignItems: 'center', gap: space(1), paddingHorizontal: space(2), height: 28 }}>
                <Icon name="filter" size="small" color={theme.secondary} />
                <Caption>{filterLabel(filter)}</Caption>
              </View>
            }
          />
          <DropdownMenu
            items={moreItems}
            align="end"
            accessibilityLabel={t('tasks.moreOptions', 'More options')}
            trigger={
              <View style={{ paddingHorizontal: space(1), height: 28, justifyContent: 'center' }}>
                <Icon name="overflow" size="small" color={theme.secondary} />
              </View>
            }
          />
        </View>
      </BorderedHeader>
      <View style={{ paddingHorizontal: space(4), paddingTop: space(3), paddingBottom: space(1) }}>
        <Caption weight="semibold" testID="tasks-section-label">
          {filter === 'all' ? t('tasks.recents', 'Recents') : filterLabel(filter)}
        </Caption>
      </View>
      {body}
      <TaskDialog item={dialogItem} onClose={() => setDialogItem(null)} />
    </View>
  );
}
