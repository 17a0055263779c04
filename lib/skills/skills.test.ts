import { CONNECTIVITY_REFUSED, FetchError } from '@/lib/api';

import { ESkillOwnerType, runtimeSkillName, skillContentBytes, skillContentProblem, skillErrorMessage, SKILL_CONTENT_MAX_BYTES, skillOwnerPath } from './index';

const withName = (name: string, body = 'Steps.') => `---\nname: ${name}\ndescription: d\n---\n\n${body}\n`;
const padTo = (head: string, bytes: number) => head + 'x'.repeat(bytes - Buffer.byteLength(head));

describe('runtimeSkillName', () => {
  test.each([
    [ESkillOwnerType.Personal, 'weekly-digest', 'personal.weekly-digest'],
    [ESkillOwnerType.Workspace, 'release-notes', 'workspace.release-notes'],
    [ESkillOwnerType.Platform, 'meeting-notes', 'platform.meeting-notes'],
  ])('%s %s → %s', (ownerType, name, expected) => {
    expect(runtimeSkillName({ ownerType, name })).toBe(expected);
  });
});

describe('skillContentProblem', () => {
  test.each([
    ['exactly 32 KiB with its frontmatter', padTo(withName('digest', 'ü'), SKILL_CONTENT_MAX_BYTES), 'digest', null],
    // Counted in bytes: 32 KiB of characters with one two-byte letter is over.
    ['one byte over 32 KiB', padTo(withName('digest', 'ü'), SKILL_CONTENT_MAX_BYTES + 1), 'digest', 'too_large'],
    ['the slug kept', withName('digest'), 'digest', null],
    ['a quoted name', '---\nname: "digest"\n---\nBody', 'digest', null],
    ['the slug renamed', withName('digest-2'), 'digest', 'name_mismatch'],
    ['no frontmatter', 'name: digest\n\nBody', 'digest', 'name_missing'],
    ['frontmatter without a name', '---\ndescription: only\n---\nBody', 'digest', 'name_missing'],
    ['a new skill with a valid slug', withName('new-skill-2'), null, null],
    ['a new skill with capitals', withName('New-Skill'), null, 'name_invalid'],
    ['a new skill with a double hyphen', withName('new--skill'), null, 'name_invalid'],
  ])('%s', (_case, content, slug, expected) => {
    expect(skillContentProblem(content, slug)).toBe(expected);
  });
});

test.each(['plain', 'ü é', '日本語', '😀 emoji', ''])('skillContentBytes(%j) counts UTF-8 bytes', (text) => {
  expect(skillContentBytes(text)).toBe(Buffer.byteLength(text));
});

describe('skill owner paths', () => {
  test.each([
    [ESkillOwnerType.Personal, undefined, '/api/me/skills'],
    [ESkillOwnerType.Workspace, 'w s/1', '/api/workspaces/w%20s%2F1/skills'],
    [ESkillOwnerType.Platform, undefined, '/api/platform/skills'],
  ])('%s', (ownerType, workspaceId, path) => {
    expect(skillOwnerPath(ownerType, workspaceId)).toBe(path);
  });

  test('workspace skills without a workspace are refused before any request', () => {
    expect(() => skillOwnerPath(ESkillOwnerType.Workspace, null)).toThrow();
  });
});

describe('skillErrorMessage', () => {
  const t = (_key: string, text: string, options?: Record<string, unknown>) => text.replace('{{message}}', String(options?.message ?? ''));
  test.each([
    ['a concurrent edit keeps the service’s words and asks to reload', new FetchError('x', { statusCode: 409, body: { error: 'This skill changed since you opened it.' } }), 'This skill changed since you opened it. Reload to review any edits made elsewhere.'],
    ['a refusal', new FetchError('x', { statusCode: 403, body: { error: 'nope' } }), 'You don’t have permission to change this.'],
    ['a rejection reason', new FetchError('x', { statusCode: 400, body: { error: 'The frontmatter needs a name.' } }), 'The frontmatter needs a name.'],
    ['a server failure', new FetchError('x', { statusCode: 500 }), 'Couldn’t save. Try again.'],
    ['the connectivity refusal', new FetchError('You’re offline.', { code: CONNECTIVITY_REFUSED }), 'You’re offline.'],
  ])('%s', (_case, error, expected) => {
    expect(skillErrorMessage(error, t)).toBe(expected);
  });
});
