import { useMutation, useQueryClient } from '@tanstack/react-query';
import isEqual from 'lodash/isEqual';
import { useCallback, useState } from 'react';

import { isFetchError } from '@/lib/api';
import { randomUuid } from '@/lib/composer';
import { getSessionItem, getUserKey, removeSessionItem, setSessionItem, SCHEDULED_TASK_CREATE_PREFIX } from '@/lib/storage';

import { CREATION_CONFLICT_CODE, createScheduledTask } from './api';
import { mergeTaskReply } from './cache';
import { ScheduledTaskQueryKeys } from './keys';
import { scheduledTaskTexts } from './texts';
import type { CreateScheduledTaskBody, ScheduledTask, ScheduledTaskDraft } from './types';

// Creating a task. The request (with its client request id) is kept in session storage until it settles, so a
// retry, even after a reload, sends the very same request and the service answers with the task it already made.

export interface PendingCreate {
  body: CreateScheduledTaskBody;
}

export type CreateFailure = 'conflict' | 'retryable' | 'rejected';

export class CreateScheduledTaskError extends Error {
  constructor(
    message: string,
    readonly failure: CreateFailure,
    readonly cause: unknown,
  ) {
    super(message);
    this.name = 'CreateScheduledTaskError';
  }
}

export function createStorageKey(key: string): string | undefined {
  try {
    return getUserKey(`${SCHEDULED_TASK_CREATE_PREFIX}${key}`);
  } catch {
    return undefined;
  }
}

export function readPendingCreate(key: string): PendingCreate | undefined {
  const storageKey = createStorageKey(key);
  const stored = storageKey ? getSessionItem<PendingCreate>(storageKey) : undefined;
  return stored?.body?.clientRequestId ? stored : undefined;
}

function writePendingCreate(key: string, body: CreateScheduledTaskBody): void {
  const storageKey = createStorageKey(key);
  if (storageKey) setSessionItem(storageKey, { body });
}

function clearPendingCreate(key: string): void {
  const storageKey = createStorageKey(key);
  if (storageKey) removeSessionItem(storageKey);
}

/** How a failed create ends: a reused id is final; a lost or failed answer may be retried with the same id. */
export function classifyCreateFailure(error: unknown): CreateFailure {
  if (isFetchError(error)) {
    if (error.statusCode === 409 && error.code === CREATION_CONFLICT_CODE) return 'conflict';
    const status = error.statusCode;
    if (status !== undefined && status >= 400 && status < 500 && status !== 408) return 'rejected';
  }
  return 'retryable';
}

/**
 * The request to send for a draft: the stored one when it asks for the same task (so pressing Create again after
 * a lost answer is a retry), else a new request with a new id.
 */
export function requestFor(key: string, draft: ScheduledTaskDraft, newId: () => string = randomUuid): CreateScheduledTaskBody {
  const stored = readPendingCreate(key);
  if (stored) {
    const { clientRequestId, ...rest } = stored.body;
    if (isEqual(rest, JSON.parse(JSON.stringify(draft)))) return stored.body;
  }
  return { ...draft, clientRequestId: newId() };
}

/** Creates tasks from the dialog or editor known by `key` (a room, a screen). */
export function useCreateScheduledTask(workspaceId: string, key: string) {
  const client = useQueryClient();
  const [pending, setPending] = useState<PendingCreate | undefined>(() => readPendingCreate(key));

  const send = useCallback(
    async (body: CreateScheduledTaskBody): Promise<ScheduledTask> => {
      writePendingCreate(key, body);
      setPending({ body });
      try {
        const { task } = await createScheduledTask(workspaceId, body);
        clearPendingCreate(key);
        setPending(undefined);
        await mergeTaskReply(client, workspaceId, task);
        await client.invalidateQueries({ queryKey: ScheduledTaskQueryKeys.lists(workspaceId) });
        return task;
      } catch (error) {
        const failure = classifyCreateFailure(error);
        if (failure !== 'retryable') {
          clearPendingCreate(key);
          setPending(undefined);
        }
        const message =
          failure === 'conflict'
            ? scheduledTaskTexts.createConflict()
            : failure === 'retryable'
              ? scheduledTaskTexts.createRetry()
              : (isFetchError(error) && error.message) || scheduledTaskTexts.createFailed();
        throw new CreateScheduledTaskError(message, failure, error);
      }
    },
    [client, key, workspaceId],
  );

  const mutation = useMutation<ScheduledTask, CreateScheduledTaskError, ScheduledTaskDraft | undefined>({
    // Keyed by the dialog, not the request: a key that changed would reset the mutation and lose its error.
    mutationKey: ScheduledTaskQueryKeys.save(workspaceId, key),
    meta: { persist: false },
    mutationFn: async (draft) => {
      if (draft) return send(requestFor(key, draft));
      const stored = readPendingCreate(key);
      if (!stored) throw new CreateScheduledTaskError(scheduledTaskTexts.createFailed(), 'rejected', undefined);
      return send(stored.body);
    },
  });

  return {
    ...mutation,
    /** Sends the draft (a new request, or the stored one when it is the same task). */
    create: (draft: ScheduledTaskDraft) => mutation.mutateAsync(draft),
    /** Sends the stored request again, unchanged. */
    retry: () => mutation.mutateAsync(undefined),
    /** The request waiting for an answer or a retry. */
    pending,
    /**
     * A stored request that is not being sent is one whose answer never came (a refusal or a success removes it),
     * also after a reload, so it may be sent again.
     */
    canRetry: !!pending && !mutation.isPending,
    /** Forget the stored request (the dialog was closed for good). */
    discard: () => {
      clearPendingCreate(key);
      setPending(undefined);
    },
  };
}
