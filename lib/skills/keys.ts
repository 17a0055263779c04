import type { ESkillOwnerType } from './types';

// Query keys of skills; every key carries the account so a switch never shows another person's skills.

export const SkillQueryKeys = {
  all: ['skills'] as const,
  status: (accountId: string) => ['skills', 'status', accountId] as const,
  owner: (accountId: string, ownerType: ESkillOwnerType, workspaceId: string) => ['skills', 'owner', accountId, ownerType, workspaceId] as const,
  list: (accountId: string, ownerType: ESkillOwnerType, workspaceId: string) => ['skills', 'owner', accountId, ownerType, workspaceId, 'list'] as const,
  one: (accountId: string, ownerType: ESkillOwnerType, workspaceId: string, skillId: string) =>
    ['skills', 'owner', accountId, ownerType, workspaceId, 'skill', skillId] as const,
  channel: (accountId: string, roomId: string, workspaceId: string) => ['skills', 'channel', accountId, roomId, workspaceId] as const,
};
