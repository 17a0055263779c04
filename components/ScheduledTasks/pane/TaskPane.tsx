import { useRouter } from 'expo-router';
import React, { useCallback, useEffect, useRef, useState } from 'react';
import { Pressable, View } from 'react-native';

import { Caption, EmptyState, Loader, SButton, Text } from '@/components/kit';
import { BorderedHeader } from '@/components/Layout/Header';
import { Modal } from '@/components/overlays';
import { t } from '@/lib/i18n';
import { isTaskActive, scheduledTaskTexts, useScheduledTask, useTaskActions, type ScheduledTask, type ScheduledTaskRun } from '@/lib/scheduled-tasks';
import { px, space, useScreenSm, useTheme } from '@/lib/theme';

import { EditTaskDialog } from '../dialogs/EditTaskDialog';
import { type ScheduledTaskTab } from '../routeParams';
import { RunHistory } from '../runs/RunHistory';
import { runMessageHref } from '../taskText';

import { TaskSettings } from './TaskSettings';
import { TaskStateBadge } from './TaskStateBadge';

export interface TaskPaneProps {
  workspaceId: string;
  taskId: string;
  tab: ScheduledTaskTab;
  runAt: string | null;
  onTab: (tab: ScheduledTaskTab) => void;
  onRunAt: (at: string | null) => void;
  /** The task answered 403 or 404 (or was deleted here). */
  onGone?: (reason: 'refused' | 'deleted') => void;
  onBack?: () => void;
}

function DeleteDialog({ task, onCancel, onConfirm, busy }: { task: ScheduledTask; onCancel: () => void; onConfirm: () => void; busy: boolean }) {
  const title = t('scheduledTasks.delete.title', 'Delete this task?');
  return (
    <Modal isOpen onClose={onCancel} accessibilityLabel={title}>
      <Modal.Header title={title} onClose={onCancel} description={t('scheduledTasks.delete.body', '“{{label}}” stops running and is removed. What it already posted stays.', { label: task.label || task.name })} />
      <Modal.Footer
        onCancel={onCancel}
        onConfirm={onConfirm}
        confirmButtonProps={{ testID: 'task-delete-confirm', intent: 'error', label: t('scheduledTasks.delete.confirm', 'Delete'), loading: busy }}
      />
    </Modal>
  );
}

function Tabs({ tab, onTab }: { tab: ScheduledTaskTab; onTab: (tab: ScheduledTaskTab) => void }) {
  const theme = useTheme();
  const tabs: { key: ScheduledTaskTab; label: string }[] = [
    { key: 'task', label: t('scheduledTasks.pane.taskTab', 'Task') },
    { key: 'runs', label: t('scheduledTasks.pane.runsTab', 'Runs') },
  ];
  return (
    <View accessibilityRole="tablist" style={{ flexDirection: 'row', gap: space(4), paddingHorizontal: space(4), borderBottomWidth: 1, borderBottomColor: theme.border.subtle }}>
      {tabs.map((one) => {
        const selected = one.key === tab;
        return (
          <Pressable
            key={one.key}
            testID={`task-tab-${one.key}`}
            accessibilityRole="tab"
            accessibilityState={{ selected }}
            onPress={() => onTab(one.key)}
            style={{ paddingVertical: space(2), borderBottomWidth: 2, borderBottomColor: selected ? theme.color.blue[60] : 'transparent' }}
          >
            <Text weight={selected ? 'semibold' : 'normal'} intent={selected ? 'default' : 'secondary'}>
              {one.label}
            </Text>
          </Pressable>
        );
      })}
    </View>
  );
}

export function TaskPane({ workspaceId, taskId, tab, runAt, onTab, onRunAt, onGone, onBack }: TaskPaneProps) {
  const theme = useTheme();
  const router = useRouter();
  const small = useScreenSm();
  const detail = useScheduledTask(workspaceId, taskId, { stopOnRefusal: true });
  const task = detail.task;
  const openMessage = useCallback(
    (one: ScheduledTask, run: ScheduledTaskRun) => {
      const href = runMessageHref(one, run);
      if (href) router.push(href as never);
    },
    [router],
  );
  const taskActions = useTaskActions(workspaceId, task, { openMessage });
  const [editing, setEditing] = useState(false);
  const [confirmDelete, setConfirmDelete] = useState(false);
  const [busy, setBusy] = useState<'pause' | 'resume' | 'run' | 'delete' | null>(null);

  // Told once: the parent's handler may be a new function on every render.
  const toldGone = useRef(false);
  useEffect(() => {
    if (!detail.isRefused || toldGone.current) return;
    toldGone.current = true;
    onGone?.('refused');
  }, [detail.isRefused, onGone]);

  if (detail.isRefused) {
    return (
      <View testID="task-pane-unavailable" style={{ flex: 1, backgroundColor: theme.panel.main }}>
        <EmptyState center icon="warning" title={scheduledTaskTexts.unavailableTitle()} description={scheduledTaskTexts.unavailableBody()} />
      </View>
    );
  }
  if (!task) {
    if (detail.isError) {
      return (
        <View style={{ flex: 1, backgroundColor: theme.panel.main }}>
          <EmptyState
            center
            icon="warning"
            intent="error"
            title={t('scheduledTasks.pane.loadFailed', 'Could not load the task')}
            actions={<SButton size="small" label={t('scheduledTasks.retry', 'Retry')} onPress={() => void detail.refetch()} />}
          />
        </View>
      );
    }
    return (
      <View style={{ flex: 1, backgroundColor: theme.panel.main }}>
        <Loader size="small" />
      </View>
    );
  }

  const active = isTaskActive(task);
  const pending = taskActions.pending;
  const act = async (kind: 'pause' | 'resume' | 'run', run: () => Promise<unknown>) => {
    setBusy(kind);
    try {
      const result = (await run()) as { status?: string } | undefined;
      if (result?.status === 'removed') onGone?.('deleted');
    } finally {
      setBusy(null);
    }
  };

  return (
    <View testID={`task-pane-${task.taskId}`} style={{ flex: 1, backgroundColor: theme.panel.main }}>
      <BorderedHeader>
        <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2), flex: 1, minWidth: 0 }}>
          {onBack ? <SButton testID="task-pane-back" size="small" variant="ghost" leftIcon="arrow-left" accessibilityLabel={t('scheduledTasks.pane.back', 'Back to tasks')} onPress={onBack} /> : null}
          <Text testID="task-pane-title" weight="semibold" numberOfLines={1} style={{ flexShrink: 1 }}>
            {task.label || task.name}
          </Text>
          <TaskStateBadge task={task} />
        </View>
        <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(1) }}>
          {taskActions.canRunNow ? (
            <SButton
              testID="task-run-now"
              size="small"
              variant="outline"
              leftIcon="play"
              label={pending ? t('scheduledTasks.pane.running', 'Running…') : t('scheduledTasks.pane.runNow', 'Run now')}
              hideLabel={small}
              loading={busy === 'run'}
              disabled={!!pending}
              onPress={() => void act('run', taskActions.runNow)}
            />
          ) : null}
          {task.canStop || task.canEdit ? (
            <SButton
              testID={active ? 'task-pause' : 'task-resume'}
              size="small"
              variant="ghost"
              leftIcon={active ? 'pause' : 'play'}
              label={active ? t('scheduledTasks.pane.pause', 'Pause') : t('scheduledTasks.pane.resume', 'Turn on')}
              hideLabel={small}
              loading={busy === 'pause' || busy === 'resume'}
              onPress={() => void (active ? act('pause', taskActions.pause) : act('resume', taskActions.resume))}
            />
          ) : null}
          {task.canEdit ? <SButton testID="task-edit" size="small" variant="ghost" leftIcon="edit" label={t('scheduledTasks.pane.edit', 'Edit')} hideLabel={small} onPress={() => setEditing(true)} /> : null}
          {task.canEdit ? <SButton testID="task-delete" size="small" variant="ghost" intent="error" leftIcon="delete" accessibilityLabel={t('scheduledTasks.pane.delete', 'Delete')} onPress={() => setConfirmDelete(true)} /> : null}
        </View>
      </BorderedHeader>
      <Tabs tab={tab} onTab={onTab} />
      {pending ? (
        <View testID="task-pending-run" style={{ flexDirection: 'row', gap: space(2), alignItems: 'center', paddingHorizontal: space(4), paddingVertical: space(2), backgroundColor: theme.color.blue[5], borderRadius: px(theme.borderRadius.xsmall) }}>
          <Loader size="xsmall" centered={false} />
          <Caption>{pending.phase === 'following' ? t('scheduledTasks.pane.following', 'The run is in progress…') : t('scheduledTasks.pane.waiting', 'Starting the run…')}</Caption>
        </View>
      ) : null}
      <View style={{ flex: 1 }}>{tab === 'runs' ? <RunHistory workspaceId={workspaceId} task={task} openedRunAt={runAt} onOpenRun={onRunAt} /> : <TaskSettings task={task} />}</View>
      {editing ? <EditTaskDialog workspaceId={workspaceId} task={task} onClose={() => setEditing(false)} onRemoved={() => onGone?.('refused')} /> : null}
      {confirmDelete ? (
        <DeleteDialog
          task={task}
          busy={busy === 'delete'}
          onCancel={() => setConfirmDelete(false)}
          onConfirm={async () => {
            setBusy('delete');
            const done = await taskActions.deleteTask();
            setBusy(null);
            setConfirmDelete(false);
            if (done) onGone?.('deleted');
          }}
        />
      ) : null}
    </View>
  );
}
