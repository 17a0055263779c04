import { useQueryClient, type QueryClient } from '@tanstack/react-query';
import { useMemo } from 'react';

import { isFetchError } from '@/lib/api';

import {
  deleteScheduledTask,
  getScheduledRunStatuses,
  getScheduledTask,
  moveScheduledTaskToChannel,
  pauseScheduledTask,
  resumeScheduledTask,
  runScheduledTaskNow,
  updateScheduledTask,
} from './api';
import { mergeRunStatuses, mergeTaskReply, newestCachedTask, removeTaskFromCache, type MergeOptions } from './cache';
import { ScheduledTaskQueryKeys } from './keys';
import { isPlainMessage, isTaskActive, type RunNowReply, type ScheduledTask, type ScheduledTaskPatch, type ScheduledTaskRun } from './types';

// The task actions over the cache: every reply goes through the version-aware merge, and a task that answers 404
// is dropped everywhere.

/** After a run starts, its delivery statuses are read again this much later. */
export const RUN_STATUS_REFRESH_DELAY_MS = 5000;

export type ActionResult = { status: 'ok'; task: ScheduledTask } | { status: 'removed' };

export type RunNowResult =
  | { status: 'ran'; reply: RunNowReply; run?: ScheduledTaskRun | null; kind: 'send' | 'run'; before?: ScheduledTaskRun | null }
  | { status: 'paused'; task?: ScheduledTask }
  | { status: 'busy'; task?: ScheduledTask };

export type UpdateResult = { status: 'saved'; task: ScheduledTask } | { status: 'changed'; task: ScheduledTask | null } | { status: 'removed' };

const isNotFound = (error: unknown) => isFetchError(error) && error.statusCode === 404;
const isConflict = (error: unknown) => isFetchError(error) && error.statusCode === 409;

export interface ScheduledTaskActions {
  mergeTask(task: ScheduledTask, options?: MergeOptions): Promise<boolean>;
  removeTask(taskId: string): void;
  /** Reads a task again and merges it; undefined when it is gone or could not be read. */
  refresh(taskId: string, options?: MergeOptions): Promise<ScheduledTask | undefined>;
  pause(task: ScheduledTask): Promise<ActionResult>;
  resume(task: ScheduledTask): Promise<ActionResult>;
  deleteTask(task: ScheduledTask): Promise<void>;
  runNow(task: ScheduledTask): Promise<RunNowResult>;
  update(task: ScheduledTask, patch: ScheduledTaskPatch): Promise<UpdateResult>;
  moveToChannel(task: ScheduledTask, channelId: string): Promise<ActionResult>;
  /** Reads the current status of one run and folds it into the cached task. */
  readRunStatus(taskId: string, run: ScheduledTaskRun): Promise<ScheduledTaskRun | undefined>;
}

export function createScheduledTaskActions(client: QueryClient, workspaceId: string, timers = { setTimeout, clearTimeout }): ScheduledTaskActions {
  const mergeTask = async (task: ScheduledTask, options?: MergeOptions) => (await mergeTaskReply(client, workspaceId, task, options)).applied;
  const removeTask = (taskId: string) => removeTaskFromCache(client, workspaceId, taskId);

  // Runs a request whose reply is the task; a 404 means the task is gone.
  const withTask = async (taskId: string, request: () => Promise<{ task: ScheduledTask } | undefined>, emptyRemoves = false): Promise<ActionResult> => {
    try {
      const reply = await request();
      if (!reply?.task) {
        if (emptyRemoves) {
          removeTask(taskId);
          return { status: 'removed' };
        }
        throw new Error('The service answered without the task');
      }
      await mergeTask(reply.task);
      return { status: 'ok', task: newestCachedTask(client, workspaceId, taskId) ?? reply.task };
    } catch (error) {
      if (isNotFound(error)) {
        removeTask(taskId);
        return { status: 'removed' };
      }
      throw error;
    }
  };

  const refresh = async (taskId: string, options: MergeOptions = { background: true }) => {
    try {
      const { task } = await getScheduledTask(workspaceId, taskId);
      await mergeTask(task, options);
      return newestCachedTask(client, workspaceId, taskId) ?? task;
    } catch (error) {
      if (isNotFound(error)) removeTask(taskId);
      return undefined;
    }
  };

  return {
    mergeTask,
    removeTask,
    refresh,
    pause: (task) => withTask(task.taskId, () => pauseScheduledTask(workspaceId, task.taskId), true),
    resume: (task) => withTask(task.taskId, () => resumeScheduledTask(workspaceId, task.taskId)),
    async deleteTask(task) {
      await deleteScheduledTask(workspaceId, task.taskId);
      removeTask(task.taskId);
    },
    async runNow(task) {
      const before = newestCachedTask(client, workspaceId, task.taskId)?.last ?? task.last ?? null;
      const kind = isPlainMessage(task.message) ? 'send' : 'run';
      let reply: RunNowReply;
      try {
        reply = await runScheduledTaskNow(workspaceId, task.taskId);
      } catch (error) {
        if (isNotFound(error)) removeTask(task.taskId);
        if (!isConflict(error)) throw error;
        const current = await refresh(task.taskId, {});
        const status = current ? (isTaskActive(current) ? 'busy' : 'paused') : isTaskActive(task) ? 'busy' : 'paused';
        return { status, task: current };
      }
      if (reply.task) await mergeTask(reply.task);
      void refresh(task.taskId);
      timers.setTimeout(() => {
        void client.invalidateQueries({ queryKey: ScheduledTaskQueryKeys.runStatus(workspaceId) });
      }, RUN_STATUS_REFRESH_DELAY_MS);
      return { status: 'ran', reply, run: reply.run ?? null, kind, before };
    },
    async update(task, patch) {
      try {
        const { task: saved } = await updateScheduledTask(workspaceId, task.taskId, task.generation, patch);
        await mergeTask(saved);
        return { status: 'saved', task: saved };
      } catch (error) {
        if (isNotFound(error)) {
          removeTask(task.taskId);
          return { status: 'removed' };
        }
        if (!isConflict(error)) throw error;
        let current: ScheduledTask | null = null;
        try {
          current = (await getScheduledTask(workspaceId, task.taskId)).task;
          await mergeTask(current);
        } catch (readError) {
          if (isNotFound(readError)) {
            removeTask(task.taskId);
            return { status: 'removed' };
          }
          return { status: 'changed', task: null };
        }
        if (current.generation !== task.generation) return { status: 'changed', task: current };
        throw error;
      }
    },
    moveToChannel: (task, channelId) => withTask(task.taskId, () => moveScheduledTaskToChannel(workspaceId, task.taskId, channelId, task.generation)),
    async readRunStatus(taskId, run) {
      const inputId = run.run?.inputId;
      if (!inputId) {
        const task = await refresh(taskId);
        return task?.last ?? undefined;
      }
      const reply = await getScheduledRunStatuses(workspaceId, [{ taskId, inputId }]);
      mergeRunStatuses(client, workspaceId, reply);
      const status = reply.runs[inputId];
      return status ? { ...run, ...status } : run;
    },
  };
}

/** The actions on the tasks of one workspace, bound to the page's query client. */
export function useScheduledTaskActions(workspaceId: string): ScheduledTaskActions {
  const client = useQueryClient();
  return useMemo(() => createScheduledTaskActions(client, workspaceId), [client, workspaceId]);
}

/** Run now is offered for an active task the user may edit that has runs left. */
export function canRunNow(task: ScheduledTask, now = Date.now()): boolean {
  if (!isTaskActive(task) || !task.canEdit) return false;
  const end = task.schedule?.endAt ? Date.parse(task.schedule.endAt) : NaN;
  return !(Number.isFinite(end) && end <= now);
}
