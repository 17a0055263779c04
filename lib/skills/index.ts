export {
  ESkillMode,
  ESkillOwnerType,
  ESkillVisibility,
  SKILL_MODES,
  type ChannelSkillEntry,
  type ChannelSkillState,
  type ChannelSkills,
  type Skill,
  type SkillDraft,
  type SkillSettingsChange,
  type SkillVersion,
  type SkillsStatus,
} from './types';
export {
  SKILL_CONTENT_MAX_BYTES,
  canEditSkills,
  frontmatterName,
  runtimeSkillName,
  skillContentBytes,
  skillContentProblem,
  type SkillContentProblem,
} from './content';
export {
  copySkillToWorkspace,
  createSkill,
  deleteSkill,
  getChannelSkills,
  getSkill,
  getSkillsStatus,
  listSkills,
  publishSkill,
  restoreSkillVersion,
  saveSkillDraft,
  setSkillMode,
  setWorkspaceSkillPolicy,
  skillOwnerPath,
  updateSkillSettings,
} from './api';
export { SkillQueryKeys } from './keys';
export { SKILLS_STATUS_STALE_TIME_MS, useChannelSkills, useRefreshSkills, useSkill, useSkills, useSkillsStatus } from './queries';
export { skillErrorMessage } from './errors';
