import { apiFetch, isAbortError, versionedPath } from '@/lib/api';

import { PRESENCE_BATCH, type EAvailabilitySetting, type MemberState, type OthersStatuses, type OwnerView, type UserState, type UserStatus } from './types';

const p = (path: string) => versionedPath(path);

export const getOwnState = (signal?: AbortSignal) => apiFetch<{ userState: UserState }>(p('/api/users/me/state'), { signal }).then((r) => r.userState);
export const postAvailabilitySetting = (availabilitySetting: EAvailabilitySetting) =>
  apiFetch(p('/api/users/me/state'), { method: 'POST', body: { availabilitySetting } });
export const postHeartbeat = () => apiFetch<{ lastSeenAt?: string }>(p('/api/users/me/state/heartbeat'), { method: 'POST' });

function batches(ids: string[]): string[][] {
  const out: string[][] = [];
  for (let i = 0; i < ids.length; i += PRESENCE_BATCH) out.push(ids.slice(i, i + PRESENCE_BATCH));
  return out;
}

// One batch after another; an aborted fetch gives an empty list.
export async function getPresence(userIds: string[], signal?: AbortSignal): Promise<MemberState[]> {
  const states: MemberState[] = [];
  try {
    for (const ids of batches(userIds)) {
      const reply = await apiFetch<{ userStates: MemberState[] }>(p('/api/users/presence'), { method: 'POST', body: { userIds: ids }, readOnly: true, signal });
      states.push(...(reply.userStates ?? []));
    }
  } catch (error) {
    if (signal?.aborted || isAbortError(error)) return [];
    throw error;
  }
  return states;
}

export interface StatusBatch {
  requestedAt: number;
  reply: OthersStatuses;
}

export async function getStatuses(userIds: string[], signal?: AbortSignal): Promise<StatusBatch[]> {
  const out: StatusBatch[] = [];
  for (const ids of batches(userIds)) {
    const requestedAt = Date.now();
    const reply = await apiFetch<OthersStatuses>(p('/api/users/statuses'), { method: 'POST', body: { userIds: ids }, readOnly: true, signal });
    out.push({ requestedAt, reply });
  }
  return out;
}

export type StatusFields = Omit<UserStatus, 'savedAt'>;

export const getOwnStatuses = (signal?: AbortSignal) => apiFetch<OwnerView>(p('/api/users/me/statuses'), { signal });
export const createStatus = (status: StatusFields) => apiFetch<OwnerView>(p('/api/users/me/statuses'), { method: 'POST', body: status });
export const updateStatus = (status: StatusFields, expectedSavedAt: string) =>
  apiFetch<OwnerView>(p(`/api/users/me/statuses/${encodeURIComponent(status.statusId)}`), { method: 'PATCH', body: { ...status, expectedSavedAt } });
export const deleteStatus = (statusId: string) => apiFetch<OwnerView>(p(`/api/users/me/statuses/${encodeURIComponent(statusId)}`), { method: 'DELETE' });
