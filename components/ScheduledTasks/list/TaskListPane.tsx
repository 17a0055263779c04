import React, { useMemo } from 'react';
import { View } from 'react-native';

import { Text } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { BorderedHeader } from '@/components/Layout/Header';
import { SearchField } from '@/components/Layout/SearchField';
import { DropdownMenu, type MenuItem } from '@/components/overlays';
import { t } from '@/lib/i18n';
import { roomDisplayName, useChannelList, useGetRoomMeta } from '@/lib/rooms';
import {
  useScheduledRunStatuses,
  type ScheduledTask,
  type ScheduledTaskState,
  type TaskKind,
  type TaskListScope,
  useTaskListQuery,
} from '@/lib/scheduled-tasks';
import { px, space, useTheme } from '@/lib/theme';

import { Segmented, Select } from '../editor/fields';

import { countText, totalOf, type TaskListFilters } from './listFilters';
import { TaskListBody } from './TaskListBody';

export type NewTaskKind = 'message' | 'task';

/** The "New scheduled task" menu: a plain message, or an agent task. */
export function NewTaskMenu({ onNew, floating }: { onNew: (kind: NewTaskKind) => void; floating?: boolean }) {
  const theme = useTheme();
  const items: MenuItem[] = [
    { kind: 'default', key: 'new-task', label: t('scheduledTasks.list.newTask', 'Agent task'), icon: 'robot', onSelect: () => onNew('task') },
    { kind: 'default', key: 'new-message', label: t('scheduledTasks.list.newMessage', 'Scheduled message'), icon: 'message-circle', onSelect: () => onNew('message') },
  ];
  const label = t('scheduledTasks.list.new', 'New scheduled task');
  return (
    <DropdownMenu
      items={items}
      align="end"
      side={floating ? 'top' : 'bottom'}
      accessibilityLabel={label}
      trigger={
        floating ? (
          <View
            testID="scheduled-task-new-floating"
            style={{ width: 52, height: 52, borderRadius: 26, alignItems: 'center', justifyContent: 'center', backgroundColor: theme.color.blue[60], shadowColor: theme.text, shadowOpacity: 0.15, shadowRadius: 8, shadowOffset: { width: 0, height: 2 } }}
          >
            <Icon name="plus" size="large" color={theme.background} />
          </View>
        ) : (
          <View testID="scheduled-task-new" style={{ flexDirection: 'row', alignItems: 'center', gap: space(1), height: 32, paddingHorizontal: space(3), borderRadius: px(theme.borderRadius.small), backgroundColor: theme.color.blue[60] }}>
            <Icon name="plus" size="small" color={theme.background} />
            <Text size="small" weight="semibold" color={theme.background}>
              {label}
            </Text>
          </View>
        )
      }
    />
  );
}

export interface TaskListPaneProps {
  /** /scheduled reads one listing (no owner scope) and has no owner or kind filters. */
  variant: 'tasks' | 'scheduled';
  workspaceId: string;
  filters: TaskListFilters;
  onFilters: (next: TaskListFilters) => void;
  selectedTaskId: string | null;
  onSelect: (task: ScheduledTask) => void;
  onNew: (kind: NewTaskKind) => void;
  v2: boolean;
  small: boolean;
}

export function TaskListPane({ variant, workspaceId, filters, onFilters, selectedTaskId, onSelect, onNew, v2, small }: TaskListPaneProps) {
  const full = variant === 'tasks';
  const theme = useTheme();
  const list = useTaskListQuery({ workspaceId, scope: full ? filters.scope : null, channelId: filters.channelId, state: filters.state, kind: full ? filters.kind : null, search: filters.search, v2 });
  const rooms = useChannelList(workspaceId, 'all');
  const chosenRoom = useGetRoomMeta(filters.channelId);
  const shownPages = useMemo(() => [list.tasks], [list.tasks]);
  useScheduledRunStatuses(workspaceId, shownPages);

  const roomOptions = useMemo(() => {
    const out = [{ value: '', label: t('scheduledTasks.list.allRooms', 'All conversations') }, ...rooms.rooms.map((r) => ({ value: r.id, label: roomDisplayName(r) || r.displayName || r.id }))];
    if (filters.channelId && !out.some((o) => o.value === filters.channelId)) out.push({ value: filters.channelId, label: (chosenRoom.data && roomDisplayName(chosenRoom.data)) || filters.channelId });
    return out;
  }, [rooms.rooms, filters.channelId, chosenRoom.data]);

  const set = (patch: Partial<TaskListFilters>) => onFilters({ ...filters, ...patch });
  const stateOptions: { value: 'any' | ScheduledTaskState; label: string }[] = [
    { value: 'any', label: [t('scheduledTasks.list.stateAll', 'All'), countText(totalOf(list.counts, null))].filter(Boolean).join(' ') },
    { value: 'active', label: [t('scheduledTasks.state.active', 'Active'), countText(list.counts?.active)].filter(Boolean).join(' ') },
    { value: 'paused', label: [t('scheduledTasks.state.paused', 'Paused'), countText(list.counts?.paused)].filter(Boolean).join(' ') },
  ];
  const scopeOptions: { value: TaskListScope; label: string }[] = [
    { value: 'all', label: t('scheduledTasks.list.scopeAll', 'Everyone') },
    { value: 'mine', label: t('scheduledTasks.list.scopeMine', 'Mine') },
    { value: 'channel_account', label: t('scheduledTasks.list.scopeChannelAccount', 'Channel accounts') },
  ];
  const kindOptions: { value: 'any' | TaskKind; label: string }[] = [
    { value: 'any', label: t('scheduledTasks.list.kindAll', 'All kinds') },
    { value: 'task', label: t('scheduledTasks.list.kindTask', 'Agent tasks') },
    { value: 'message', label: t('scheduledTasks.list.kindMessage', 'Messages') },
  ];

  const filtered = !!(filters.search.trim() || filters.state || filters.channelId || (full && (filters.kind || filters.scope !== 'all')));
  const body = (
    <TaskListBody
      list={list}
      filtered={filtered}
      emptyTitle={t('scheduledTasks.list.empty', 'No scheduled tasks yet')}
      emptyDetail={t('scheduledTasks.list.emptyDetail', 'Post a message or run a task on a schedule.')}
      testID="scheduled-task-list"
      selectedTaskId={selectedTaskId}
      onSelect={onSelect}
    />
  );

  return (
    <View testID="scheduled-task-list-pane" style={{ flex: 1, backgroundColor: theme.panel.main }}>
      <BorderedHeader>
        <Text testID="scheduled-list-title" accessibilityRole="header" weight="semibold" numberOfLines={1} style={{ flex: 1 }}>
          {full ? t('scheduledTasks.pageTitle', 'Scheduled tasks') : t('scheduled.pageTitle', 'Scheduled')}
        </Text>
        {small ? null : <NewTaskMenu onNew={onNew} />}
      </BorderedHeader>
      <View style={{ gap: space(2), paddingVertical: space(3), borderBottomWidth: 1, borderBottomColor: theme.border.subtle }}>
        <SearchField value={filters.search} onChangeText={(search) => set({ search })} placeholder={t('scheduledTasks.list.search', 'Search tasks')} />
        <View style={{ paddingHorizontal: space(3), gap: space(2) }}>
          <View style={{ flexDirection: 'row', gap: space(2), flexWrap: 'wrap' }}>
            <Select testID="scheduled-filter-room" label={t('scheduledTasks.list.room', 'Conversation')} value={filters.channelId ?? ''} options={roomOptions} onChange={(id) => set({ channelId: id || null })} />
            {full ? (
              <Select testID="scheduled-filter-kind" label={t('scheduledTasks.list.kind', 'Kind')} value={filters.kind ?? 'any'} options={kindOptions} onChange={(kind) => set({ kind: kind === 'any' ? null : kind })} />
            ) : null}
          </View>
          <Segmented testID="scheduled-filter-state" label={t('scheduledTasks.list.state', 'Status')} value={filters.state ?? 'any'} options={stateOptions} onChange={(state) => set({ state: state === 'any' ? null : state })} />
          {full ? <Segmented testID="scheduled-filter-scope" label={t('scheduledTasks.list.scope', 'Owner')} value={filters.scope} options={scopeOptions} onChange={(scope) => set({ scope })} /> : null}
        </View>
      </View>
      <View style={{ flex: 1 }}>{body}</View>
      {small ? (
        <View style={{ position: 'absolute', right: space(4), bottom: space(4) }}>
          <NewTaskMenu onNew={onNew} floating />
        </View>
      ) : null}
    </View>
  );
}
