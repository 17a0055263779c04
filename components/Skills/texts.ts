import { t } from '@/lib/i18n';
import { ESkillOwnerType, SKILL_CONTENT_MAX_BYTES, type Skill, type SkillContentProblem } from '@/lib/skills';

// The skills screens' shared wording.

export function contentProblemText(problem: SkillContentProblem, slug: string | null | undefined): string {
  switch (problem) {
    case 'too_large':
      return t('settings.skills.problem.tooLarge', 'Skill content is limited to 32 KiB, frontmatter included.');
    case 'name_missing':
      return slug
        ? t('settings.skills.problem.nameMissing', 'Start the content with frontmatter that names the skill: name: {{slug}}', { slug })
        : t('settings.skills.problem.nameMissingNew', 'Start the content with frontmatter that names the skill, for example name: weekly-digest');
    case 'name_mismatch':
      return t('settings.skills.problem.nameMismatch', 'The frontmatter name must stay “{{slug}}”, the skill’s permanent name.', { slug });
    default:
      return t('settings.skills.problem.nameInvalid', 'A skill name may hold only lowercase letters, digits and single hyphens.');
  }
}

export function contentSizeText(bytes: number): string {
  return t('settings.skills.size', '{{used}} of {{max}} bytes', { used: bytes.toLocaleString(), max: SKILL_CONTENT_MAX_BYTES.toLocaleString() });
}

export function ownerTitle(ownerType: ESkillOwnerType): string {
  switch (ownerType) {
    case ESkillOwnerType.Personal:
      return t('settings.skills.personal.title', 'Personal skills');
    case ESkillOwnerType.Workspace:
      return t('settings.skills.workspace.title', 'Workspace skills');
    default:
      return t('settings.skills.platform.title', 'Platform skills');
  }
}

export function publishedContent(skill: Skill): string | undefined {
  if (skill.publishedVersion === null || skill.publishedVersion === undefined) return undefined;
  return skill.versions?.find((v) => v.version === skill.publishedVersion)?.content;
}

/** A skill's state in one line: archived, not yet published, published with or without newer draft changes. */
export function skillStatusText(skill: Skill): string {
  if (skill.archivedAt) return t('settings.skills.status.archived', 'Archived');
  if (!skill.publishedVersion) return t('settings.skills.status.unpublished', 'Draft, not published');
  const published = publishedContent(skill);
  if (skill.draft && published !== undefined && skill.draft.content !== published) {
    return t('settings.skills.status.publishedWithDraft', 'Version {{version}} published · unpublished draft changes', { version: skill.publishedVersion });
  }
  return t('settings.skills.status.published', 'Version {{version}} published', { version: skill.publishedVersion });
}

/** The content without its frontmatter, for the preview. */
export const withoutFrontmatter = (content: string) => content.replace(/^\uFEFF?---[ \t]*\r?\n[\s\S]*?\r?\n---[ \t]*(?:\r?\n|$)/, '').trimStart();

export const NEW_SKILL_TEMPLATE = '---\nname: \ndescription: \n---\n\n';
