import React, { useState } from 'react';
import { FlatList, Pressable, View } from 'react-native';

import { Caption, EmptyState, RowSkeleton, SButton, Text } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { t, useDatetimeFormatters } from '@/lib/i18n';
import { progress, runProgressIcon, type ScheduledTask, type useTaskListQuery } from '@/lib/scheduled-tasks';
import { space, useTheme } from '@/lib/theme';

import { TaskStateBadge } from '../pane/TaskStateBadge';
import { scheduleText } from '../taskText';



export function TaskListRow({ task, selected, onPress }: { task: ScheduledTask; selected: boolean; onPress: (task: ScheduledTask) => void }) {
  const theme = useTheme();
  const { formatTimestampToDateAndTime } = useDatetimeFormatters();
  const last = task.last;
  const { icon, tone } = runProgressIcon(progress(last));
  const [hovered, setHovered] = useState(false);
  return (
    <Pressable
      onHoverIn={() => setHovered(true)}
      onHoverOut={() => setHovered(false)}
      testID={`scheduled-task-row-${task.taskId}`}
      accessibilityRole="button"
      accessibilityState={{ selected }}
      onPress={() => onPress(task)}
      style={{
        flexDirection: 'row',
        alignItems: 'center',
        gap: space(3),
        paddingHorizontal: space(4),
        paddingVertical: space(3),
        backgroundColor: selected ? theme.activeHover : hovered ? theme.color.gray[0] : 'transparent',
      }}
    >
      <Icon name="workflow" size="small" intent="secondary" />
      <View style={{ flex: 1, minWidth: 0, gap: 2 }}>
        <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2) }}>
          <Text weight="medium" numberOfLines={1} style={{ flexShrink: 1 }}>
            {task.label || task.name || t('scheduledTasks.list.untitled', 'Untitled task')}
          </Text>
          <TaskStateBadge task={task} />
        </View>
        <Caption numberOfLines={1}>{scheduleText(task.schedule, formatTimestampToDateAndTime)}</Caption>
      </View>
      {last ? <Icon name={icon} size="small" color={tone === 'success' ? theme.color.green[60] : tone === 'warning' ? theme.color.yellow[70] : theme.secondary} /> : null}
    </Pressable>
  );
}

export interface TaskListBodyProps {
  list: ReturnType<typeof useTaskListQuery>;
  /** Still waiting for something the list needs (the workspace), besides the list's own first page. */
  loading?: boolean;
  /** A filter is narrowing the list: its empty state says so. */
  filtered: boolean;
  emptyTitle: string;
  emptyDetail: string;
  testID: string;
  selectedTaskId?: string | null;
  onSelect: (task: ScheduledTask) => void;
}

/** A task list's loading, failed, empty and paged states, shared by the scheduled screen and the room's panel. */
export function TaskListBody({ list, loading, filtered, emptyTitle, emptyDetail, testID, selectedTaskId, onSelect }: TaskListBodyProps) {
  if (loading || list.isLoading) return <RowSkeleton preset="session" />;
  if (list.isError && list.allTasks.length === 0) {
    return (
      <EmptyState
        center
        icon="warning"
        intent="error"
        title={t('scheduledTasks.list.loadFailed', 'Could not load scheduled tasks')}
        actions={<SButton size="small" label={t('scheduledTasks.retry', 'Retry')} onPress={() => void list.refetch()} />}
      />
    );
  }
  if (list.tasks.length === 0) {
    return (
      <View style={{ flex: 1 }}>
        <EmptyState
          center
          icon="workflow"
          title={filtered ? t('scheduledTasks.list.noMatches', 'No tasks match these filters') : emptyTitle}
          description={filtered ? undefined : emptyDetail}
        />
        {list.hasMore ? <SButton size="small" variant="ghost" label={t('scheduledTasks.list.loadMore', 'Load more')} onPress={() => void list.fetchMore()} style={{ alignSelf: 'center' }} /> : null}
      </View>
    );
  }
  return (
    <FlatList
      testID={testID}
      data={list.tasks}
      keyExtractor={(task) => task.taskId}
      renderItem={({ item }) => <TaskListRow task={item} selected={item.taskId === selectedTaskId} onPress={onSelect} />}
      onEndReached={() => {
        if (list.hasMore && !list.isFetching) void list.fetchMore();
      }}
      onEndReachedThreshold={0.3}
      ListFooterComponent={list.isFetching && !list.isLoading ? <RowSkeleton preset="session" rows={1} /> : null}
    />
  );
}
