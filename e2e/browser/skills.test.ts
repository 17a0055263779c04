import { randomBytes } from 'node:crypto';

import { signInThroughLogin } from './accounts-signin';
import { accessToken } from './chat-room-page';
import { assertEqual, test } from './harness';
import { waitFor } from './realtime-page';

// A personal skill written in the skills screen: created as a draft, its edit saved, then published.

interface WireSkill {
  name: string;
  published_version: number | null;
  draft: { content: string };
  versions: { version: number; content: string }[];
}

async function mySkills(baseUrl: string, token: string): Promise<WireSkill[]> {
  const res = await fetch(`${baseUrl}/api/v1/me/skills`, { headers: { Authorization: `Bearer ${token}` } });
  return ((await res.json()) as { skills: WireSkill[] }).skills;
}

test('a personal skill is created, its draft saved and then published', async ({ baseUrl, newPage }) => {
  const suffix = randomBytes(3).toString('hex');
  const email = `skills-${suffix}@example.com`;
  const slug = `standup-${suffix}`;
  const token = await accessToken(baseUrl, email);
  const page = await newPage();
  try {
    await page.setViewportSize({ width: 1280, height: 900 });
    await signInThroughLogin(page, baseUrl, email);
    await page.goto(`${baseUrl}/settings/skills`);
    await page.getByTestId('skills-new-personal').click({ timeout: 30000 });

    const first = `---\nname: ${slug}\ndescription: Morning stand-up summary\n---\n\nList what changed since yesterday.\n`;
    await page.getByTestId('skill-create-content').fill(first);
    await page.getByTestId('skill-create-submit').click();
    await page.getByTestId('skill-editor-name').filter({ hasText: slug }).waitFor({ timeout: 30000 });
    assertEqual(await page.getByTestId('skill-runtime-name').textContent(), `personal.${slug}`, 'the runtime name');
    assertEqual(await page.getByTestId('skill-editor-status').textContent(), 'Draft, not published', 'a new skill is a draft');

    // A renamed slug is refused in the editor before anything is sent.
    await page.getByTestId('skill-editor-content').fill(first.replace(`name: ${slug}`, 'name: renamed'));
    await page.getByTestId('skill-content-problem').waitFor({ timeout: 10000 });

    const edited = first.replace('List what changed since yesterday.', 'List what changed since yesterday, then blockers.');
    await page.getByTestId('skill-editor-content').fill(edited);
    await page.getByTestId('skill-save-draft').click();
    await waitFor(() => mySkills(baseUrl, token), (skills) => skills[0]?.draft.content === edited, 30000, 'the saved draft');

    // Publishing is offered once the editor matches the saved draft.
    await page.locator('[data-testid="skill-publish"]:not([aria-disabled="true"])').click({ timeout: 30000 });
    await page.getByTestId('skill-editor-status').filter({ hasText: 'Version 1 published' }).waitFor({ timeout: 30000 });
    const [skill] = await mySkills(baseUrl, token);
    assertEqual(skill.published_version, 1, 'the published version');
    assertEqual(skill.versions.map((v) => v.content), [edited], 'the published content');
    await page.getByTestId('skill-version-1').waitFor({ timeout: 10000 });
  } finally {
    await page.close();
  }
});

test('a team member edits only personal skills; with skills off the screen says so', async ({ baseUrl, newPage }) => {
  const email = `skills-member-${randomBytes(3).toString('hex')}@example.com`;
  const page = await newPage();
  const local = (path: string, body: unknown) => fetch(`${baseUrl}/__local${path}`, { method: 'PUT', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
  try {
    // The person exists once signed in; the role is set before the app first reads the team.
    await accessToken(baseUrl, email);
    assertEqual((await local('/workspaces/role', { email, role: 'MEMBER' })).status, 200, 'the role change');
    await signInThroughLogin(page, baseUrl, email);
    await page.goto(`${baseUrl}/settings/skills`);
    await page.getByTestId('skill-row-release-notes').waitFor({ timeout: 30000 });
    assertEqual(await page.getByTestId('skills-new-personal').count(), 1, 'a member creates personal skills');
    assertEqual(await page.getByTestId('skills-new-workspace').count(), 0, 'but no workspace skills');
    await page.getByTestId('skill-row-release-notes').click();
    await page.getByTestId('skill-preview').waitFor({ timeout: 15000 });
    assertEqual(await page.getByTestId('skill-save-draft').count(), 0, 'a workspace skill is read-only to a member');

    assertEqual((await local('/skills', { enabled: false })).status, 200, 'skills turned off');
    await page.goto(`${baseUrl}/settings/skills`);
    await page.getByTestId('skills-disabled').getByText('Custom skills are not enabled.').waitFor({ timeout: 30000 });
  } finally {
    await page.close();
  }
});
