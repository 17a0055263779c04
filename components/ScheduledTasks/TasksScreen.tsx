import { useGlobalSearchParams, useRouter } from 'expo-router';
import React, { useCallback, useState } from 'react';
import { View } from 'react-native';

import { EmptyState, showInfoToast } from '@/components/kit';
import { PageTitle } from '@/components/frame/PageTitle';
import { useActiveWorkspace } from '@/components/Layout/ActiveWorkspace';
import { useEnableScheduledTasksV2 } from '@/lib/flags';
import { t } from '@/lib/i18n';
import { SCHEDULED_ROUTE, SCHEDULED_TASKS_ROUTE } from '@/lib/routes';
import { scheduledTaskTexts, type ScheduledTask } from '@/lib/scheduled-tasks';
import { useScreenSm, useTheme } from '@/lib/theme';

import { CreateTaskDialog } from './dialogs/CreateTaskDialog';
import { DEFAULT_TASK_LIST_FILTERS, filtersShowing, type TaskListFilters } from './list/listFilters';
import { TaskListPane, type NewTaskKind } from './list/TaskListPane';
import { TaskPane } from './pane/TaskPane';
import { readScheduledRouteParams, scheduledHref, type ScheduledRouteParams } from './routeParams';
import { useKitToaster } from './useKitToaster';

const LIST_PANE_WIDTH = 380;

/** The page's title, also the list pane's heading. */
export const screenTitle = (variant: 'tasks' | 'scheduled') => (variant === 'tasks' ? t('scheduledTasks.pageTitle', 'Scheduled tasks') : t('scheduled.pageTitle', 'Scheduled'));

export interface TasksScreenProps {
  /**
   * "tasks": /tasks of the redesign, with owner and kind filters and the creation dialog's defaults; "scheduled":
   * /scheduled, one listing per conversation and status, new tasks from the task editor's defaults.
   */
  variant?: 'tasks' | 'scheduled';
}

/** The task list beside the chosen task (one at a time on small screens). */
export function TasksScreen({ variant = 'tasks' }: TasksScreenProps) {
  const route = variant === 'tasks' ? SCHEDULED_TASKS_ROUTE : SCHEDULED_ROUTE;
  useKitToaster();
  const theme = useTheme();
  const router = useRouter();
  const small = useScreenSm();
  const v2 = useEnableScheduledTasksV2();
  const raw = useGlobalSearchParams();
  const params = readScheduledRouteParams(raw);
  const { workspace } = useActiveWorkspace();
  const workspaceId = params.scheduledWorkspaceId ?? workspace?.id ?? null;
  const [filters, setFiltersState] = useState<Omit<TaskListFilters, 'channelId'>>(() => ({ ...DEFAULT_TASK_LIST_FILTERS }));
  const [creating, setCreating] = useState<NewTaskKind | null>(null);
  const listFilters: TaskListFilters = { ...filters, channelId: params.scheduledChannelId ?? null };

  const go = useCallback((next: ScheduledRouteParams) => router.replace(scheduledHref(route, next) as never), [route, router]);

  const setFilters = (next: TaskListFilters) => {
    const { channelId, ...rest } = next;
    setFiltersState(rest);
    if ((channelId ?? undefined) !== params.scheduledChannelId) go({ ...params, scheduledChannelId: channelId ?? undefined });
  };

  const select = (task: ScheduledTask) => {
    if (!workspaceId) return;
    go({ scheduledChannelId: params.scheduledChannelId, scheduledWorkspaceId: workspaceId, scheduledTaskId: task.taskId, scheduledTaskTab: params.scheduledTaskTab ?? 'task' });
  };

  const deselect = (reason: 'refused' | 'deleted') => {
    if (reason === 'refused') showInfoToast(scheduledTaskTexts.unavailableTitle(), scheduledTaskTexts.unavailableBody());
    go({ scheduledChannelId: params.scheduledChannelId });
  };

  const created = (task: ScheduledTask) => {
    const shown = filtersShowing(listFilters, task);
    const { channelId, ...rest } = shown;
    setFiltersState(rest);
    go({ scheduledChannelId: channelId ?? undefined, scheduledWorkspaceId: workspaceId ?? undefined, scheduledTaskId: task.taskId, scheduledTaskTab: 'task' });
  };

  const selectedId = params.scheduledTaskId ?? null;
  const pane =
    workspaceId && selectedId ? (
      <TaskPane
        key={selectedId}
        workspaceId={workspaceId}
        taskId={selectedId}
        tab={params.scheduledTaskTab ?? 'task'}
        runAt={params.scheduledRunAt ?? null}
        onTab={(tab) => go({ ...params, scheduledTaskTab: tab, scheduledRunAt: tab === 'runs' ? params.scheduledRunAt : undefined })}
        onRunAt={(at) => go({ ...params, scheduledTaskTab: 'runs', scheduledRunAt: at ?? undefined })}
        onGone={deselect}
        onBack={small ? () => go({ scheduledChannelId: params.scheduledChannelId }) : undefined}
      />
    ) : (
      <View style={{ flex: 1, backgroundColor: theme.panel.main }}>
        <EmptyState center icon="workflow" title={t('scheduledTasks.pane.select', 'Select a task to see its settings and runs.')} />
      </View>
    );

  const listPane = workspaceId ? (
    <TaskListPane variant={variant} workspaceId={workspaceId} filters={listFilters} onFilters={setFilters} selectedTaskId={selectedId} onSelect={select} onNew={setCreating} v2={v2} small={small} />
  ) : null;

  return (
    <View testID="scheduled-tasks-screen" style={{ flex: 1, flexDirection: 'row', backgroundColor: theme.panel.main }}>
      <PageTitle name={screenTitle(variant)} />
      {small ? (
        <View style={{ flex: 1 }}>{selectedId ? pane : listPane}</View>
      ) : (
        <>
          <View style={{ width: LIST_PANE_WIDTH, borderRightWidth: 1, borderRightColor: theme.border.subtle }}>{listPane}</View>
          <View style={{ flex: 1 }}>{pane}</View>
        </>
      )}
      {creating && workspaceId ? (
        <CreateTaskDialog
          workspaceId={workspaceId}
          storageKey={`${variant}:${params.scheduledChannelId ?? 'all'}`}
          defaults={variant === 'tasks' ? 'dialog' : 'editor'}
          destination={params.scheduledChannelId ? { kind: 'existing', channelId: params.scheduledChannelId } : undefined}
          message={creating === 'message' ? { delivery: 'message_only', kind: 'message' } : { delivery: 'agent_output', kind: 'task' }}
          onClose={() => setCreating(null)}
          onCreated={created}
        />
      ) : null}
    </View>
  );
}
