import type { Page } from 'playwright-core';

import { signInForAccessToken } from '../../local-service/src/testing/signIn';

import { signInThroughLogin } from './accounts-signin';
import { ALEX, openComposer } from './composer-page';
import { assert, assertEqual, test } from './harness';

// The team's model picker settings, changed by an owner on /settings/models, are what every composer offers.

async function composerModels(page: Page): Promise<string[]> {
  await page.getByTestId('composer-model-picker').click();
  const items = page.getByRole('menuitemcheckbox');
  await items.nth(1).waitFor({ timeout: 15000 });
  const names = (await items.allInnerTexts()).map((name) => name.trim());
  await page.keyboard.press('Escape');
  await items.first().waitFor({ state: 'detached', timeout: 5000 });
  return names;
}

test('an owner hides a model and picks the team default; the composer follows', async ({ baseUrl, context }) => {
  const { page, roomId } = await openComposer(context, baseUrl, { mode: 'plain', email: ALEX });
  try {
    const before = await composerModels(page);
    assert(before.includes('GPT-6 Luna') && before.includes('Claude Sonnet 5.5'), `the composer offers the seeded models: ${JSON.stringify(before)}`);
    await page.getByLabel('Model: Auto').waitFor({ timeout: 10000 });

    await page.goto(`${baseUrl}/settings/models`);
    const luna = page.getByTestId('model-toggle-openai/gpt-6-luna');
    await luna.waitFor({ timeout: 30000 });
    await page.getByLabel('Show GPT-6 Luna in the model picker').click();
    await page.getByTestId('models-default-trigger').click();
    await page.getByRole('menuitemcheckbox', { name: 'Claude Sonnet 5.5' }).click();
    await page.getByTestId('models-default-trigger').filter({ hasText: 'Claude Sonnet 5.5' }).waitFor({ timeout: 5000 });
    await page.getByTestId('models-save').click();
    await page.getByText('Model settings saved').waitFor({ timeout: 15000 });

    const token = await signInForAccessToken(baseUrl, ALEX);
    const reply = await fetch(`${baseUrl}/api/v1/models/catalog?reasoning_level=adaptive&channel_id=${roomId}`, { headers: { Authorization: `Bearer ${token}` } });
    const { model_catalog: catalog } = (await reply.json()) as { model_catalog: { workspace_preferences: { enabled_models: string[]; default_model: string } } };
    assertEqual(catalog.workspace_preferences.default_model, 'anthropic/claude-sonnet-5-5', 'the saved team default');
    assert(!catalog.workspace_preferences.enabled_models.includes('openai/gpt-6-luna'), 'the hidden model is saved hidden');

    await page.goto(`${baseUrl}/h/${roomId}`);
    await page.getByTestId('composer-model-picker').waitFor({ timeout: 30000 });
    const after = await composerModels(page);
    assert(!after.includes('GPT-6 Luna'), `a hidden model is no longer offered: ${JSON.stringify(after)}`);
    assertEqual(
      before.filter((name) => name !== 'GPT-6 Luna'),
      after,
      'every other model stays',
    );
  } finally {
    await page.close();
  }
});

test('a team member who is not an owner or admin cannot open the models settings', async ({ baseUrl, context }) => {
  const email = `member-${Date.now()}@example.com`;
  const page = await context.newPage();
  try {
    // The person exists once signed in; the role is set before the app first reads the team.
    await signInForAccessToken(baseUrl, email);
    const res = await fetch(`${baseUrl}/__local/workspaces/role`, { method: 'PUT', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ email, role: 'MEMBER' }) });
    assertEqual(res.status, 200, 'the role change');
    await signInThroughLogin(page, baseUrl, email);
    await page.goto(`${baseUrl}/settings/models`);
    await page.getByTestId('models-not-allowed').waitFor({ timeout: 30000 });
    assertEqual(await page.getByTestId('models-save').count(), 0, 'no save for a member');
  } finally {
    await page.close();
  }
});

test('without a payment plan the screen opens read-only with the reason', async ({ baseUrl, context }) => {
  const page = await context.newPage();
  try {
    const res = await fetch(`${baseUrl}/__local/models`, {
      method: 'PUT',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ selection_permissions: { can_manage_models: false, manage_reason: 'plan_required', model_reason: 'plan_required', allowed_models: { any_catalog: true } } }),
    });
    assertEqual(res.status, 200, 'the permissions switch');
    await signInThroughLogin(page, baseUrl, `plan-${Date.now()}@example.com`);
    await page.goto(`${baseUrl}/settings/models`);
    await page.getByText('Pick a payment plan to choose models. Auto remains available.').waitFor({ timeout: 30000 });
    await page.getByTestId('model-toggle-openai/gpt-6-luna').waitFor({ timeout: 10000 });
    assert(await page.getByLabel('Show GPT-6 Luna in the model picker').isDisabled(), 'the switches are read-only');
    assertEqual(await page.getByTestId('models-save').getAttribute('aria-disabled'), 'true', 'nothing to save');
  } finally {
    await page.close();
  }
});

test('/settings/tasks leads to the scheduled tasks at /tasks', async ({ baseUrl, context }) => {
  const page = await context.newPage();
  try {
    await signInThroughLogin(page, baseUrl, `tasks-${Date.now()}@example.com`);
    await page.goto(`${baseUrl}/settings/tasks`);
    await page.waitForURL((url) => url.pathname === '/tasks', { timeout: 30000 });
  } finally {
    await page.close();
  }
});
