import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback } from 'react';

import { UserStore } from '@/lib/storage';

import * as api from './api';
import { SkillQueryKeys } from './keys';
import { ESkillOwnerType } from './types';

export const SKILLS_STATUS_STALE_TIME_MS = 60000;

function currentAccountId(): string {
  try {
    return UserStore.getItem()?.id ?? '';
  } catch {
    return '';
  }
}

/** Whether custom skills are on for this account, and whether it may edit platform skills. */
export function useSkillsStatus(enabled = true) {
  const accountId = currentAccountId();
  return useQuery({
    queryKey: SkillQueryKeys.status(accountId),
    queryFn: ({ signal }) => api.getSkillsStatus(signal),
    staleTime: SKILLS_STATUS_STALE_TIME_MS,
    enabled,
    meta: { persist: false },
  });
}

/** One owner's skills; asked only while skills are enabled and never kept once unused. */
export function useSkills(ownerType: ESkillOwnerType, workspaceId: string | null | undefined, enabled = true) {
  const accountId = currentAccountId();
  return useQuery({
    queryKey: SkillQueryKeys.list(accountId, ownerType, workspaceId ?? ''),
    queryFn: ({ signal }) => api.listSkills(ownerType, workspaceId, signal),
    enabled: enabled && (ownerType !== ESkillOwnerType.Workspace || !!workspaceId),
    staleTime: 0,
    gcTime: 0,
    retry: false,
    meta: { persist: false },
  });
}

export function useSkill(ownerType: ESkillOwnerType, workspaceId: string | null | undefined, skillId: string | null | undefined) {
  const accountId = currentAccountId();
  return useQuery({
    queryKey: SkillQueryKeys.one(accountId, ownerType, workspaceId ?? '', skillId ?? ''),
    queryFn: ({ signal }) => api.getSkill(ownerType, workspaceId, skillId ?? '', signal),
    enabled: !!skillId && (ownerType !== ESkillOwnerType.Workspace || !!workspaceId),
    staleTime: 0,
    gcTime: 0,
    retry: false,
    meta: { persist: false },
  });
}

/** After any action on an owner's skills: the list is fetched again and the open skill reloaded. */
export function useRefreshSkills(ownerType: ESkillOwnerType, workspaceId: string | null | undefined) {
  const queryClient = useQueryClient();
  return useCallback(
    () => queryClient.invalidateQueries({ queryKey: SkillQueryKeys.owner(currentAccountId(), ownerType, workspaceId ?? '') }),
    [queryClient, ownerType, workspaceId],
  );
}

/** The shared skills a room may load, with their modes; asked only when the room has a workspace. */
export function useChannelSkills(roomId: string | null | undefined, workspaceId: string | null | undefined, enabled = true) {
  const accountId = currentAccountId();
  return useQuery({
    queryKey: SkillQueryKeys.channel(accountId, roomId ?? '', workspaceId ?? ''),
    queryFn: ({ signal }) => api.getChannelSkills(roomId ?? '', workspaceId ?? '', signal),
    enabled: enabled && !!roomId && !!workspaceId,
    staleTime: 0,
    retry: false,
    meta: { persist: false },
  });
}
