import { randomBytes } from 'node:crypto';

import type { Page } from 'playwright-core';

import { signInThroughLogin } from './accounts-signin';
import { assert, assertEqual, test, type TestContext } from './harness';
import { waitFor } from './realtime-page';

// Scheduled tasks made from the screen: a create whose answer is lost is retried into one task, an
// every-minute task's run shows in its history once the service's scheduler has run it, and the home list's
// create menu opens the creation dialog.

interface WireTask {
  task_id: string;
  message: { text: string };
  scheduled_runs: number;
}

const post = (ctx: TestContext, route: string, body: unknown = {}) =>
  fetch(`${ctx.baseUrl}${route}`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });

async function tasksWithText(ctx: TestContext, text: string): Promise<WireTask[]> {
  const reply = (await (await fetch(`${ctx.baseUrl}/__local/scheduled-tasks`)).json()) as { tasks: WireTask[] };
  return reply.tasks.filter((task) => task.message.text === text);
}

/** Signs in a new person and opens the creation form of /scheduled for a plain message. */
async function openNewMessage(ctx: TestContext, who: string): Promise<Page> {
  const page = await ctx.newPage();
  await page.setViewportSize({ width: 1400, height: 960 });
  await signInThroughLogin(page, ctx.baseUrl, `${who}-${randomBytes(4).toString('hex')}@example.com`);
  await page.goto(`${ctx.baseUrl}/scheduled`);
  await page.getByTestId('scheduled-task-new').click({ timeout: 30000 });
  await page.getByRole('menuitem', { name: 'Scheduled message' }).click();
  await page.getByTestId('task-editor-text').waitFor({ timeout: 30000 });
  return page;
}

test('a create whose answer is lost is retried with the same request and makes one task', async (ctx) => {
  const text = `Water the plants ${randomBytes(3).toString('hex')}`;
  const page = await openNewMessage(ctx, 'sched-retry');
  try {
    await page.getByTestId('task-editor-text').fill(text);
    await page.getByTestId('task-editor-next-run').waitFor({ timeout: 20000 });
    // A 502 rather than a dropped connection: the browser's own network stack may resend a POST whose connection
    // closed unanswered, which would hide the lost answer from the page.
    await post(ctx, '/__local/scheduled-tasks/lose-next-create', { mode: '502' });
    await page.getByTestId('task-editor-submit').click();

    await page.getByTestId('create-task-retry').waitFor({ timeout: 30000 });
    const made = await tasksWithText(ctx, text);
    assertEqual(made.length, 1, 'tasks the lost create made');
    await page.getByText('Retry sends the same request, so a lost response cannot create a duplicate task.').waitFor();

    await page.getByTestId('create-task-retry').click();
    await page.getByTestId('create-task-dialog').waitFor({ state: 'detached', timeout: 30000 });
    await page.getByTestId(`task-pane-${made[0].task_id}`).waitFor({ timeout: 30000 });
    assertEqual((await tasksWithText(ctx, text)).map((t) => t.task_id), [made[0].task_id], 'tasks after the retry');
    assert(new URL(page.url()).searchParams.get('scheduledTaskId') === made[0].task_id, 'the new task is selected in the route');
  } finally {
    await page.close();
  }
});

test('a task every minute runs when the scheduler ticks, and its run appears in the history', async (ctx) => {
  const text = `Stretch break ${randomBytes(3).toString('hex')}`;
  // Only the tick runs tasks here, so the run count is exact however slow the machine is.
  await post(ctx, '/__local/scheduled-tasks/scheduler', { running: false });
  const page = await openNewMessage(ctx, 'sched-runs');
  try {
    await page.getByTestId('task-editor-text').fill(text);
    await page.getByTestId('task-editor-preset-interval').click();
    await page.getByTestId('task-editor-interval').fill('1');
    await page.getByTestId('task-editor-next-run').waitFor({ timeout: 20000 });
    await page.getByTestId('task-editor-submit').click();
    await page.getByTestId('create-task-dialog').waitFor({ state: 'detached', timeout: 30000 });
    const [task] = await waitFor(() => tasksWithText(ctx, text), (found) => found.length === 1, 20000, 'the task at the service');
    await page.getByTestId(`task-pane-${task.task_id}`).waitFor({ timeout: 30000 });

    await post(ctx, '/__local/scheduled-tasks/tick');
    await waitFor(() => tasksWithText(ctx, text), (found) => found[0]?.scheduled_runs === 1, 20000, 'the run posted');

    await page.getByTestId('task-tab-runs').click();
    const row = page.locator('[data-testid^="run-row-"]').first();
    await row.waitFor({ timeout: 30000 });
    await page.locator('[data-testid^="run-status-"]', { hasText: 'Succeeded' }).first().waitFor({ timeout: 30000 });
    assertEqual(new URL(page.url()).searchParams.get('scheduledTaskTab'), 'runs', 'the tab in the route');
  } finally {
    await post(ctx, '/__local/scheduled-tasks/scheduler', { running: true });
    await page.close();
  }
});

test('the home create menu schedules a task, and the floating button of phones offers Scheduled', async (ctx) => {
  const text = `Summarise the inbox ${randomBytes(3).toString('hex')}`;
  const page = await ctx.newPage();
  try {
    await page.setViewportSize({ width: 1400, height: 960 });
    await signInThroughLogin(page, ctx.baseUrl, `sched-home-${randomBytes(4).toString('hex')}@example.com`);
    await page.goto(`${ctx.baseUrl}/h`);
    await page.getByTestId('home-create').click({ timeout: 30000 });
    await page.getByRole('menuitem', { name: 'New channel' }).waitFor({ timeout: 10000 });
    // The one-time message needs the redesign flag, which is off here.
    assertEqual(await page.getByRole('menuitem', { name: 'Scheduled message' }).count(), 0, 'Scheduled message entries without the flag');
    await page.getByRole('menuitem', { name: 'Scheduled task' }).click();
    await page.getByRole('dialog', { name: 'New task' }).waitFor({ timeout: 30000 });
    await page.getByTestId('task-editor-text').fill(text);
    await page.getByTestId('task-editor-next-run').waitFor({ timeout: 20000 });
    await page.getByTestId('task-editor-submit').click();
    await page.getByTestId('create-task-dialog').waitFor({ state: 'detached', timeout: 30000 });
    const made = await waitFor(() => tasksWithText(ctx, text), (tasks) => tasks.length > 0, 30000, 'the task made from the home menu');
    assertEqual(made.length, 1, 'tasks made from the home menu');
    await page.waitForURL((url) => url.searchParams.get('scheduledTaskId') === made[0].task_id, { timeout: 30000 });

    await page.setViewportSize({ width: 390, height: 844 });
    await page.goto(`${ctx.baseUrl}/h`);
    await page.getByTestId('home-create-floating').click({ timeout: 30000 });
    await page.getByRole('menuitem', { name: 'Scheduled', exact: true }).click({ timeout: 10000 });
    await page.getByRole('dialog', { name: 'New task' }).waitFor({ timeout: 30000 });
  } finally {
    await page.close();
  }
});
