import { useMutation, useQueryClient, type QueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useMemo, useState, useSyncExternalStore } from 'react';

import { canRunNow, createScheduledTaskActions, useScheduledTaskActions, type RunNowResult, type UpdateResult } from './actions';
import { newestCachedTask } from './cache';
import { ScheduledTaskQueryKeys, taskMutationScope } from './keys';
import { notifyScheduledTask } from './notify';
import { PendingRunFollower, type PendingRunEnd, type PendingRunKind, type PendingRunState } from './pendingRun';
import { actionErrorText, scheduledTaskTexts } from './texts';
import { isPlainMessage, type ScheduledTask, type ScheduledTaskPatch, type ScheduledTaskRun } from './types';

// The task actions as screens use them: toasts for every outcome, and the pending run of "Run now" followed per
// task, so it goes on when the screen that started it is left and is seen again when it comes back.

export type OpenRunMessage = (task: ScheduledTask, run: ScheduledTaskRun) => void;

interface PendingEntry {
  follower: PendingRunFollower;
  state: PendingRunState | undefined;
  listeners: Set<() => void>;
  onEnd: (end: PendingRunEnd) => void;
}

const pendingRuns = new Map<string, PendingEntry>();

export interface PendingRunTimers {
  now(): number;
  setTimer(fn: () => void, ms: number): unknown;
  clearTimer(handle: unknown): void;
}

const realTimers: PendingRunTimers = {
  now: () => Date.now(),
  setTimer: (fn, ms) => setTimeout(fn, ms),
  clearTimer: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

function endToast(task: ScheduledTask, end: PendingRunEnd, open?: OpenRunMessage): void {
  const succeeded = end.status === 'finished' && end.progress === 'succeeded';
  const run = end.run;
  const messageId = run?.publishedMessageId || run?.messageId;
  const action = succeeded && run && messageId && open ? { label: scheduledTaskTexts.viewMessage(), onPress: () => open(task, run) } : undefined;
  if (end.kind === 'send') {
    notifyScheduledTask(succeeded ? { type: 'success', title: scheduledTaskTexts.messageSent(), action } : { type: 'error', title: scheduledTaskTexts.messageNotSent() });
  } else {
    notifyScheduledTask(succeeded ? { type: 'success', title: scheduledTaskTexts.runFinished(), action } : { type: 'warning', title: scheduledTaskTexts.runNotFinished() });
  }
}

function pendingEntry(client: QueryClient, workspaceId: string, taskId: string, timers: PendingRunTimers): PendingEntry {
  const key = `${workspaceId}:${taskId}`;
  const found = pendingRuns.get(key);
  if (found) return found;
  const actions = createScheduledTaskActions(client, workspaceId);
  const created: PendingEntry = {
    state: undefined,
    listeners: new Set(),
    onEnd: () => undefined,
    follower: new PendingRunFollower(
      { readTask: () => actions.refresh(taskId), readRun: (run) => actions.readRunStatus(taskId, run), ...timers },
      (state) => {
        created.state = state;
        created.listeners.forEach((listener) => listener());
      },
      (end) => created.onEnd(end),
    ),
  };
  pendingRuns.set(key, created);
  return created;
}

// The end of a run is told through the screen that is showing the task now.
function setEndHandler(entry: PendingEntry, handler: (end: PendingRunEnd) => void): void {
  entry.onEnd = handler;
}

/** The pending run of one task: its state, and start and stop. */
export function usePendingRun(workspaceId: string, task: ScheduledTask | undefined, openMessage?: OpenRunMessage, timers: PendingRunTimers = realTimers) {
  const client = useQueryClient();
  const taskId = task?.taskId ?? '';
  const entry = useMemo(() => pendingEntry(client, workspaceId, taskId, timers), [client, taskId, timers, workspaceId]);

  useEffect(() => {
    setEndHandler(entry, (end) => {
      const current = task ?? newestCachedTask(client, workspaceId, taskId);
      if (current) endToast(current, end, openMessage);
    });
  }, [client, entry, openMessage, task, taskId, workspaceId]);

  const subscribe = useCallback(
    (listener: () => void) => {
      entry.listeners.add(listener);
      return () => entry.listeners.delete(listener);
    },
    [entry],
  );
  const pending = useSyncExternalStore(subscribe, () => entry.state, () => entry.state);
  const start = useCallback((kind: PendingRunKind, before: ScheduledTaskRun | null | undefined, known: ScheduledTaskRun | null | undefined) => entry.follower.start(kind, before, known), [entry]);
  const stop = useCallback(() => entry.follower.stop(), [entry]);
  return { pending, start, stop };
}

/** Stops every pending run (sign-out, tests). */
export function stopAllPendingRuns(): void {
  for (const entry of pendingRuns.values()) entry.follower.stop();
  pendingRuns.clear();
}

export interface UseTaskActionsOptions {
  openMessage?: OpenRunMessage;
  timers?: PendingRunTimers;
}

/** Pause, resume, delete and run now for one task, with their toasts. */
export function useTaskActions(workspaceId: string, task: ScheduledTask | undefined, options: UseTaskActionsOptions = {}) {
  const actions = useScheduledTaskActions(workspaceId);
  const { pending, start, stop } = usePendingRun(workspaceId, task, options.openMessage, options.timers);
  // While the run-now request itself is out, the task already counts as pending.
  const [starting, setStarting] = useState<'send' | 'run' | null>(null);

  const pause = useCallback(async () => {
    if (!task) return undefined;
    try {
      return await actions.pause(task);
    } catch (error) {
      notifyScheduledTask({ type: 'error', title: actionErrorText(error, scheduledTaskTexts.pauseFailed()) });
      return undefined;
    }
  }, [actions, task]);

  const resume = useCallback(async () => {
    if (!task) return undefined;
    try {
      return await actions.resume(task);
    } catch (error) {
      notifyScheduledTask({ type: 'error', title: actionErrorText(error, scheduledTaskTexts.resumeFailed()) });
      return undefined;
    }
  }, [actions, task]);

  /** Call after the user confirmed. */
  const deleteTask = useCallback(async () => {
    if (!task) return false;
    try {
      await actions.deleteTask(task);
      notifyScheduledTask({ type: 'success', title: scheduledTaskTexts.deleted(task.label || task.name) });
      return true;
    } catch (error) {
      notifyScheduledTask({ type: 'error', title: actionErrorText(error, scheduledTaskTexts.deleteFailed()) });
      return false;
    }
  }, [actions, task]);

  const runNow = useCallback(async (): Promise<RunNowResult | undefined> => {
    if (!task) return undefined;
    let result: RunNowResult;
    setStarting(isPlainMessage(task.message) ? 'send' : 'run');
    try {
      result = await actions.runNow(task);
    } catch (error) {
      notifyScheduledTask({ type: 'error', title: actionErrorText(error, scheduledTaskTexts.runNowFailed()) });
      return undefined;
    } finally {
      setStarting(null);
    }
    if (result.status === 'paused') notifyScheduledTask({ type: 'warning', title: scheduledTaskTexts.runNowPaused() });
    else if (result.status === 'busy') notifyScheduledTask({ type: 'warning', title: scheduledTaskTexts.runNowBusy() });
    else {
      const { reply, kind } = result;
      // The reply already holds the run unless the service queued it, or only admitted a task run.
      const waits = reply.result === 'retry' || (kind === 'run' && reply.result === 'done');
      start(kind, result.before, waits ? null : (reply.run ?? reply.task?.last ?? null));
    }
    return result;
  }, [actions, start, task]);

  const shown: PendingRunState | undefined = pending ?? (starting ? { kind: starting, phase: 'waiting' } : undefined);
  return { actions, pause, resume, deleteTask, runNow, pending: shown, stopFollowing: stop, canRunNow: task ? canRunNow(task) && !shown : false };
}

export type SaveTaskResult = UpdateResult | { status: 'notResumed'; task: ScheduledTask };

export interface SaveTaskInput {
  patch: ScheduledTaskPatch;
  /** Turn the task back on after saving. */
  resume?: boolean;
}

/** Saves edits of one task; all saves of a task run in order, each against the newest known version. */
export function useSaveTask(workspaceId: string, taskId: string) {
  const client = useQueryClient();
  const actions = useScheduledTaskActions(workspaceId);
  return useMutation<SaveTaskResult, Error, SaveTaskInput>({
    mutationKey: ScheduledTaskQueryKeys.save(workspaceId, taskId),
    scope: { id: taskMutationScope(workspaceId, taskId) },
    meta: { persist: false },
    mutationFn: async ({ patch, resume }) => {
      const current = newestCachedTask(client, workspaceId, taskId);
      if (!current) throw new Error('The task is not loaded');
      const result = await actions.update(current, patch);
      if (result.status === 'changed') {
        notifyScheduledTask({ type: 'information', title: result.task ? scheduledTaskTexts.changedReloaded() : scheduledTaskTexts.changedNotLoaded() });
        return result;
      }
      if (result.status !== 'saved' || !resume) return result;
      try {
        const resumed = await actions.resume(result.task);
        return resumed.status === 'ok' ? { status: 'saved', task: resumed.task } : resumed;
      } catch {
        return { status: 'notResumed', task: result.task };
      }
    },
  });
}
