import { apiFetch, versionedPath } from '@/lib/api';

import {
  ESkillOwnerType,
  type ChannelSkills,
  type ESkillMode,
  type Skill,
  type SkillList,
  type SkillSettingsChange,
  type SkillsStatus,
} from './types';

// The custom-skills API. Every edit names the `updatedAt` it started from; the service answers 409 when the
// skill changed in between.

const enc = encodeURIComponent;

/** The collection path of an owner; workspace skills need the workspace. */
export function skillOwnerPath(ownerType: ESkillOwnerType, workspaceId?: string | null): string {
  switch (ownerType) {
    case ESkillOwnerType.Personal:
      return '/api/me/skills';
    case ESkillOwnerType.Workspace:
      if (!workspaceId) throw new Error('Workspace skills need a workspace');
      return `/api/workspaces/${enc(workspaceId)}/skills`;
    default:
      return '/api/platform/skills';
  }
}

const skillPath = (ownerType: ESkillOwnerType, workspaceId: string | null | undefined, skillId: string, rest = '') =>
  versionedPath(`${skillOwnerPath(ownerType, workspaceId)}/${enc(skillId)}${rest}`);

export function getSkillsStatus(signal?: AbortSignal): Promise<SkillsStatus> {
  return apiFetch<SkillsStatus>(versionedPath('/api/skills/status'), { signal });
}

export async function listSkills(ownerType: ESkillOwnerType, workspaceId: string | null | undefined, signal?: AbortSignal): Promise<Skill[]> {
  const reply = await apiFetch<SkillList>(versionedPath(skillOwnerPath(ownerType, workspaceId)), { signal });
  return reply?.skills ?? [];
}

export function getSkill(ownerType: ESkillOwnerType, workspaceId: string | null | undefined, skillId: string, signal?: AbortSignal): Promise<Skill> {
  return apiFetch<Skill>(skillPath(ownerType, workspaceId, skillId), { signal });
}

export function saveSkillDraft(ownerType: ESkillOwnerType, workspaceId: string | null | undefined, skillId: string, content: string, updatedAt: string): Promise<Skill> {
  return apiFetch<Skill>(skillPath(ownerType, workspaceId, skillId, '/draft'), { method: 'PUT', body: { content, updatedAt } });
}

export function publishSkill(ownerType: ESkillOwnerType, workspaceId: string | null | undefined, skillId: string, updatedAt: string): Promise<Skill> {
  return apiFetch<Skill>(skillPath(ownerType, workspaceId, skillId, '/publish'), { method: 'POST', body: { updatedAt } });
}

/** Puts a published version back into the draft. */
export function restoreSkillVersion(
  ownerType: ESkillOwnerType,
  workspaceId: string | null | undefined,
  skillId: string,
  version: number,
  updatedAt: string,
): Promise<Skill> {
  return apiFetch<Skill>(skillPath(ownerType, workspaceId, skillId, '/restore'), { method: 'POST', body: { updatedAt, version } });
}

export function updateSkillSettings(
  ownerType: ESkillOwnerType,
  workspaceId: string | null | undefined,
  skillId: string,
  change: SkillSettingsChange,
  updatedAt: string,
): Promise<Skill> {
  return apiFetch<Skill>(skillPath(ownerType, workspaceId, skillId), { method: 'PATCH', body: { updatedAt, ...change } });
}

/** A personal skill is created in the active workspace; the slug comes from the frontmatter. */
export function createSkill(ownerType: ESkillOwnerType, workspaceId: string | null | undefined, content: string): Promise<Skill> {
  const body = ownerType === ESkillOwnerType.Personal ? { content, workspaceId: workspaceId ?? null } : { content };
  return apiFetch<Skill>(versionedPath(skillOwnerPath(ownerType, workspaceId)), { method: 'POST', body });
}

export function deleteSkill(ownerType: ESkillOwnerType, workspaceId: string | null | undefined, skillId: string, updatedAt: string): Promise<unknown> {
  return apiFetch(`${skillPath(ownerType, workspaceId, skillId)}?updated_at=${enc(updatedAt)}`, { method: 'DELETE' });
}

/** Copies the published version of a personal skill into the workspace's skills. */
export function copySkillToWorkspace(skillId: string, workspaceId: string, version: number): Promise<Skill> {
  return apiFetch<Skill>(versionedPath(`/api/me/skills/${enc(skillId)}/copy-to-workspace`), { method: 'POST', body: { workspaceId, version } });
}

export function getChannelSkills(roomId: string, workspaceId: string, signal?: AbortSignal): Promise<ChannelSkills> {
  return apiFetch<ChannelSkills>(versionedPath(`/api/channels/${enc(roomId)}/skills?workspace_id=${enc(workspaceId)}`), { signal });
}

/** Sets how the room loads a skill; `updatedAt` is the room mode's revision. */
export function setSkillMode(roomId: string, skillId: string, mode: ESkillMode, updatedAt: string | null): Promise<unknown> {
  return apiFetch(versionedPath(`/api/channels/${enc(roomId)}/skills/${enc(skillId)}`), { method: 'PUT', body: { mode, updatedAt } });
}

/** The workspace's policy for a platform skill; `updatedAt` is the policy's revision. */
export function setWorkspaceSkillPolicy(workspaceId: string, skillId: string, mode: ESkillMode, updatedAt: string | null): Promise<unknown> {
  return apiFetch(versionedPath(`/api/workspaces/${enc(workspaceId)}/skills/${enc(skillId)}/policy`), { method: 'PUT', body: { mode, updatedAt } });
}
