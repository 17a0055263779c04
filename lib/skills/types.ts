// Custom skills as the service sends them (camelCase after the client's key conversion).

export enum ESkillOwnerType {
  Personal = 'PERSONAL',
  Workspace = 'WORKSPACE',
  Platform = 'PLATFORM',
}

export enum ESkillVisibility {
  Private = 'PRIVATE',
  AllRuns = 'ALL_RUNS',
}

/** How a room loads a shared skill. */
export enum ESkillMode {
  Auto = 'AUTO',
  Always = 'ALWAYS',
  Off = 'OFF',
}

export const SKILL_MODES: readonly ESkillMode[] = [ESkillMode.Auto, ESkillMode.Always, ESkillMode.Off];

export interface SkillDraft {
  content: string;
  updatedAt: string;
}

export interface SkillVersion {
  version: number;
  content: string;
  publishedAt: string;
}

export interface Skill {
  skillId: string;
  /** The permanent slug; the frontmatter's name must match it. */
  name: string;
  ownerType: ESkillOwnerType;
  workspaceId: string | null;
  visibility: ESkillVisibility;
  publishedVersion: number | null;
  updatedAt: string;
  archivedAt?: string | null;
  description?: string;
  draft?: SkillDraft | null;
  versions?: SkillVersion[];
}

export interface SkillList {
  skills: Skill[];
}

export interface SkillsStatus {
  enabled: boolean;
  /** May edit platform skills. */
  operator: boolean;
}

/** What a room does with a skill, as the service works it out. */
export type ChannelSkillState =
  | 'active_auto'
  | 'active_always'
  | 'search_only'
  | 'off_by_channel'
  | 'off_by_workspace'
  | 'unpublished'
  | 'archived'
  | 'private_audience'
  | 'outside_boundary'
  | 'version_unavailable'
  | (string & {});

export interface ChannelSkillEntry {
  skill: Skill;
  state: ChannelSkillState;
  mode: ESkillMode;
  /** The room mode's own revision, sent back with a mode change. */
  updatedAt: string | null;
  /** The workspace policy's revision; null while no policy was set. */
  policyUpdatedAt: string | null;
  policyMode?: ESkillMode | null;
}

export interface ChannelSkills {
  skills: ChannelSkillEntry[];
  notMember: boolean;
  canManageModes: boolean;
}

/** One of the settings a PATCH changes. */
export type SkillSettingsChange = { global: true } | { workspaceId: string } | { visibility: ESkillVisibility } | { archive: true };
