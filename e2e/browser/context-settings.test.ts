import { randomBytes } from 'node:crypto';

import { SEEDED_WORKSPACE } from '../../local-service/src/routes/workspaces';

import { signInThroughLogin } from './accounts-signin';
import { accessToken } from './chat-room-page';
import { assertEqual, test } from './harness';
import { waitFor } from './realtime-page';

// The context settings screens: a workspace member reads the workspace context without editing it, and a person
// moves one of their facts into the workspace after the notice.

const api = (baseUrl: string, token: string, method: string, path: string, body?: unknown) =>
  fetch(`${baseUrl}/api/v1${path}`, {
    method,
    headers: { Authorization: `Bearer ${token}`, ...(body === undefined ? {} : { 'Content-Type': 'application/json' }) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });

test('a workspace member sees the workspace context without edit buttons', async ({ baseUrl, newPage }) => {
  const email = `ws-member-${randomBytes(4).toString('hex')}@example.com`;
  await accessToken(baseUrl, email);
  const role = await fetch(`${baseUrl}/__local/workspaces/role`, { method: 'PUT', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ email, role: 'MEMBER' }) });
  assertEqual(role.status, 200, 'the member role');
  const page = await newPage();
  try {
    await page.setViewportSize({ width: 1280, height: 900 });
    await signInThroughLogin(page, baseUrl, email);
    await page.goto(`${baseUrl}/settings/workspace-context`);
    await page.getByTestId('workspace-instructions').getByText('Only workspace owners and admins can edit these.').waitFor({ timeout: 30000 });
    await page.getByTestId('workspace-facts').getByText('Only workspace owners and admins can edit these.').waitFor({ timeout: 30000 });
    assertEqual(await page.getByRole('button', { name: 'Edit' }).count(), 0, 'edit buttons for a member');
  } finally {
    await page.close();
  }
});

test('sharing a private fact asks first, then lists it with the workspace facts', async ({ baseUrl, newPage }) => {
  const tag = randomBytes(4).toString('hex');
  const email = `memory-${tag}@example.com`;
  const token = await accessToken(baseUrl, email);
  const text = `My team ships on Wednesdays ${tag}`;
  const saved = await api(baseUrl, token, 'PUT', `/workspaces/${SEEDED_WORKSPACE.id}/context/me/facts/private`, { facts: [{ text }], revision: 0 });
  assertEqual(saved.status, 200, 'the private fact');
  const page = await newPage();
  try {
    await page.setViewportSize({ width: 1280, height: 900 });
    await signInThroughLogin(page, baseUrl, email);
    await page.goto(`${baseUrl}/settings/memory`);
    const privateFact = page.getByTestId('private-facts-saved').filter({ hasText: text });
    await privateFact.getByRole('button', { name: 'Share with workspace' }).click();
    await page.getByText('This fact will feed workspace memory and can appear in shared rooms.', { exact: false }).waitFor({ timeout: 30000 });
    await page.getByRole('button', { name: 'Share with workspace' }).last().click();
    await page.getByTestId('shared-facts-saved').filter({ hasText: text }).waitFor({ timeout: 30000 });
    await waitFor(() => privateFact.count(), (n) => n === 0, 30000, 'the fact gone from the private list');
    const personal = (await (await api(baseUrl, token, 'GET', `/workspaces/${SEEDED_WORKSPACE.id}/context/me`)).json()) as { shared_facts: { facts: { text: string }[] } };
    assertEqual(personal.shared_facts.facts.map((f) => f.text), [text], 'the service’s shared facts');
  } finally {
    await page.close();
  }
});
