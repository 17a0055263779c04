import { ESkillOwnerType, type Skill } from './types';

// The runtime name and content rules shared by the editor and the create dialog.

/** Content limit in bytes (UTF-8), frontmatter included. */
export const SKILL_CONTENT_MAX_BYTES = 32 * 1024;

/** The name an agent loads the skill by: the owner type in lower case, ".", the slug. */
export function runtimeSkillName(skill: Pick<Skill, 'ownerType' | 'name'>): string {
  return `${String(skill.ownerType).toLowerCase()}.${skill.name}`;
}

/** UTF-8 length, counted by hand: not every runtime the client runs in has TextEncoder. */
export function skillContentBytes(content: string): number {
  let bytes = 0;
  for (const char of content) {
    const code = char.codePointAt(0)!;
    bytes += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
  }
  return bytes;
}

const FRONTMATTER = /^---[ \t]*\r?\n([\s\S]*?)\r?\n---[ \t]*(?:\r?\n|$)/;
const SLUG = /^[a-z0-9]+(?:-[a-z0-9]+)*$/;

/** The `name` of the content's frontmatter, unquoted; undefined when there is none. */
export function frontmatterName(content: string): string | undefined {
  const block = FRONTMATTER.exec(content.replace(/^\uFEFF/, ''));
  if (!block) return undefined;
  for (const line of block[1].split(/\r?\n/)) {
    const field = /^name[ \t]*:[ \t]*(.*?)[ \t]*$/.exec(line);
    if (!field) continue;
    const value = field[1];
    const quoted = /^(["'])(.*)\1$/.exec(value);
    return quoted ? quoted[2] : value;
  }
  return undefined;
}

export type SkillContentProblem = 'too_large' | 'name_missing' | 'name_invalid' | 'name_mismatch';

/**
 * Why content cannot be saved, or null. `slug` is the skill's permanent name; a new skill (no slug yet) takes
 * its name from the frontmatter, which must then be a valid slug.
 */
export function skillContentProblem(content: string, slug?: string | null): SkillContentProblem | null {
  if (skillContentBytes(content) > SKILL_CONTENT_MAX_BYTES) return 'too_large';
  const name = frontmatterName(content);
  if (!name) return 'name_missing';
  if (slug) return name === slug ? null : 'name_mismatch';
  return SLUG.test(name) ? null : 'name_invalid';
}

/** Personal skills are edited by their owner, workspace ones by owners and admins, platform ones by operators. */
export function canEditSkills(ownerType: ESkillOwnerType, { isWorkspaceManager, operator }: { isWorkspaceManager: boolean; operator: boolean }): boolean {
  if (ownerType === ESkillOwnerType.Personal) return true;
  if (ownerType === ESkillOwnerType.Workspace) return isWorkspaceManager;
  return operator;
}
