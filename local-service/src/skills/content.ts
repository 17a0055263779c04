// The rules every skill's content meets, as the service checks them.

export const SKILL_CONTENT_MAX_BYTES = 32 * 1024;
const FRONTMATTER = /^---[ \t]*\r?\n([\s\S]*?)\r?\n---[ \t]*(?:\r?\n|$)/;
const SLUG = /^[a-z0-9]+(?:-[a-z0-9]+)*$/;

function field(content: string, name: string): string | undefined {
  const block = FRONTMATTER.exec(content.replace(/^\uFEFF/, ''));
  if (!block) return undefined;
  for (const line of block[1].split(/\r?\n/)) {
    const match = new RegExp(`^${name}[ \\t]*:[ \\t]*(.*?)[ \\t]*$`).exec(line);
    if (!match) continue;
    const quoted = /^(["'])(.*)\1$/.exec(match[1]);
    return quoted ? quoted[2] : match[1];
  }
  return undefined;
}

export const frontmatterName = (content: string) => field(content, 'name');
export const frontmatterDescription = (content: string) => field(content, 'description') ?? '';

/** Why the content is refused, or null. Without a slug (a new skill) the name must itself be a valid slug. */
export function contentProblem(content: unknown, slug?: string): string | null {
  if (typeof content !== 'string') return 'content must be text';
  if (Buffer.byteLength(content, 'utf8') > SKILL_CONTENT_MAX_BYTES) return 'Skill content is limited to 32 KiB, frontmatter included.';
  const name = frontmatterName(content);
  if (!name) return 'The frontmatter needs a name.';
  if (slug !== undefined) return name === slug ? null : `The frontmatter name must stay "${slug}".`;
  return SLUG.test(name) ? null : 'The name may hold only lowercase letters, digits and single hyphens.';
}
