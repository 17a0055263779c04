import { useRouter } from 'expo-router';
import React, { useMemo, useState } from 'react';
import { View } from 'react-native';

import { Text } from '@/components/kit';
import { BorderedHeader, HeaderTrailingButton } from '@/components/Layout/Header';
import { useActiveWorkspace } from '@/components/Layout/ActiveWorkspace';
import { SearchField } from '@/components/Layout/SearchField';
import { useEnableScheduledTasksV2 } from '@/lib/flags';
import { t } from '@/lib/i18n';
import { useGetRoomMeta } from '@/lib/rooms';
import { useScheduledRunStatuses, useTaskListQuery, type ScheduledTask, type ScheduledTaskState } from '@/lib/scheduled-tasks';
import { space, useTheme } from '@/lib/theme';

import { CreateTaskDialog } from '../dialogs/CreateTaskDialog';
import { Segmented } from '../editor/fields';
import { countText, DEFAULT_TASK_LIST_FILTERS, filtersShowing, totalOf } from '../list/listFilters';
import { TaskListBody } from '../list/TaskListBody';
import { NewTaskMenu, type NewTaskKind } from '../list/TaskListPane';
import { scheduledTaskHref } from '../routeParams';
import { useKitToaster } from '../useKitToaster';

// The room's scheduled tasks beside the conversation: the tasks that post into this room, a search and a status
// filter, opening a task on the scheduled-task screen, and creating one aimed at the room.

export interface RoomTasksPanelProps {
  roomId: string;
  inSheet?: boolean;
  onClose: () => void;
  onBusyChange?: (busy: boolean) => void;
}

type StateFilter = 'any' | ScheduledTaskState;

export function RoomTasksPanel({ roomId, onClose }: RoomTasksPanelProps) {
  useKitToaster();
  const theme = useTheme();
  const router = useRouter();
  const v2 = useEnableScheduledTasksV2();
  const meta = useGetRoomMeta(roomId);
  const { workspace } = useActiveWorkspace();
  const workspaceId = meta.data?.workspaceId ?? workspace?.id ?? null;
  const [search, setSearch] = useState('');
  const [state, setState] = useState<ScheduledTaskState | null>(null);
  const [creating, setCreating] = useState<NewTaskKind | null>(null);

  const list = useTaskListQuery({ workspaceId, scope: null, channelId: roomId, state, kind: null, search, v2, enabled: !!workspaceId });
  const shownPages = useMemo(() => [list.tasks], [list.tasks]);
  useScheduledRunStatuses(workspaceId, shownPages);

  const stateOptions: { value: StateFilter; label: string }[] = [
    { value: 'any', label: [t('scheduledTasks.list.stateAll', 'All'), countText(totalOf(list.counts, null))].filter(Boolean).join(' ') },
    { value: 'active', label: [t('scheduledTasks.state.active', 'Active'), countText(list.counts?.active)].filter(Boolean).join(' ') },
    { value: 'paused', label: [t('scheduledTasks.state.paused', 'Paused'), countText(list.counts?.paused)].filter(Boolean).join(' ') },
  ];

  const open = (task: ScheduledTask) => {
    if (workspaceId) router.push(scheduledTaskHref(v2, workspaceId, task.taskId, { scheduledChannelId: roomId }) as never);
  };

  // A task just made here is listed even when the search or status would hide it.
  const created = (task: ScheduledTask) => {
    const shown = filtersShowing({ ...DEFAULT_TASK_LIST_FILTERS, search, state, channelId: roomId }, task);
    setSearch(shown.search);
    setState(shown.state);
  };

  const body = (
    <TaskListBody
      list={list}
      loading={!workspaceId}
      filtered={!!(search.trim() || state)}
      emptyTitle={t('scheduledTasks.roomPanel.empty', 'No scheduled tasks in this conversation yet')}
      emptyDetail={t('scheduledTasks.roomPanel.emptyDetail', 'Post a message or run a task here on a schedule.')}
      testID="room-tasks-list"
      onSelect={open}
    />
  );

  return (
    <View testID="room-tasks-panel" style={{ flex: 1, backgroundColor: theme.panel.main }}>
      <BorderedHeader>
        <Text accessibilityRole="header" weight="semibold" numberOfLines={1} style={{ flex: 1 }}>
          {t('scheduledTasks.roomPanel.title', 'Tasks')}
        </Text>
        {workspaceId ? <NewTaskMenu onNew={setCreating} /> : null}
        <HeaderTrailingButton leftIcon="x" hideLabel label={t('scheduledTasks.roomPanel.close', 'Close')} onPress={onClose} testID="room-tasks-close" />
      </BorderedHeader>
      <View style={{ gap: space(2), paddingVertical: space(3), borderBottomWidth: 1, borderBottomColor: theme.border.subtle }}>
        <SearchField value={search} onChangeText={setSearch} placeholder={t('scheduledTasks.list.search', 'Search tasks')} />
        <View style={{ paddingHorizontal: space(3) }}>
          <Segmented testID="room-tasks-state" label={t('scheduledTasks.list.state', 'Status')} value={state ?? 'any'} options={stateOptions} onChange={(next) => setState(next === 'any' ? null : next)} />
        </View>
      </View>
      <View style={{ flex: 1 }}>{body}</View>
      {creating && workspaceId ? (
        <CreateTaskDialog
          workspaceId={workspaceId}
          storageKey={`room-tasks:${roomId}`}
          destination={{ kind: 'existing', channelId: roomId }}
          message={creating === 'message' ? { delivery: 'message_only', kind: 'message' } : { delivery: 'agent_output', kind: 'task' }}
          onClose={() => setCreating(null)}
          onCreated={created}
        />
      ) : null}
    </View>
  );
}
