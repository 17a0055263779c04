import { randomBytes } from 'node:crypto';

import type { Page } from 'playwright-core';

import { SEEDED_WORKSPACE } from '../../local-service/src/routes/workspaces';

import { signInThroughLogin } from './accounts-signin';
import { apiAs, postJson } from './chat-room-page';
import { assertEqual, test, type TestContext } from './harness';

// The room's Tasks and Sessions side panels, opened from the room's "More options": each lists what belongs to
// this room only, and a second choice of the entry closes the panel.

const put = (ctx: TestContext, route: string, body: unknown) =>
  fetch(`${ctx.baseUrl}${route}`, { method: 'PUT', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });

async function seededRoom(ctx: TestContext, name: string, email: string): Promise<string> {
  const reply = await postJson(ctx.baseUrl, '/__local/chat/seed', { room: name, count: 2, members: [email] });
  assertEqual(reply.status, 200, `seeding ${name}`);
  return ((await reply.json()) as { room_id: string }).room_id;
}

async function seededSession(ctx: TestContext, email: string, roomId: string, topic: string): Promise<string> {
  const reply = await postJson(ctx.baseUrl, '/__local/agent-sessions/seed', { email, room_id: roomId, topic });
  assertEqual(reply.status, 200, `a session in ${roomId}`);
  return ((await reply.json()) as { session_ids: string[] }).session_ids[0];
}

async function chooseRoomAction(page: Page, label: string): Promise<void> {
  await page.getByTestId('room-more-options').click({ timeout: 30000 });
  await page.getByRole('menuitem', { name: label, exact: true }).click({ timeout: 10000 });
}

const panelParam = (page: Page) => new URL(page.url()).searchParams.get('panel') ?? '';

test("a room's Tasks and Sessions panels list that room's scheduled task and session, not another room's", async (ctx) => {
  const tag = randomBytes(4).toString('hex');
  const email = `panels-${tag}@example.com`;
  const api = await apiAs(ctx.baseUrl, email);
  assertEqual((await put(ctx, '/__local/feature-flags', { defaults: { scheduled_tasks_v2: true } })).status, 200, 'the redesign flag');
  const roomId = await seededRoom(ctx, `panels-${tag}`, email);
  const otherId = await seededRoom(ctx, `elsewhere-${tag}`, email);

  const schedule = async (channelId: string, name: string) => {
    const reply = await api('POST', `/workspaces/${SEEDED_WORKSPACE.id}/scheduled_tasks`, {
      name,
      client_request_id: `${name}-request`,
      target: { channel_id: channelId, thread_root_id: null },
      message: { text: `${name}: post the weekly numbers`, delivery: 'message_only' },
      schedule: { kind: 'cron', timezone: 'UTC', cron: '0 9 * * 1' },
    });
    assertEqual(reply.status, 201, `creating ${name}`);
    return reply.body.task.task_id as string;
  };
  const taskName = `Weekly numbers ${tag}`;
  const taskId = await schedule(roomId, taskName);
  const otherTaskName = `Elsewhere digest ${tag}`;
  const otherTaskId = await schedule(otherId, otherTaskName);
  const sessionId = await seededSession(ctx, email, roomId, `panel topic ${tag}`);
  const otherSessionId = await seededSession(ctx, email, otherId, `other topic ${tag}`);

  const page = await ctx.newPage();
  try {
    await page.setViewportSize({ width: 1400, height: 900 });
    await signInThroughLogin(page, ctx.baseUrl, email);
    await page.goto(`${ctx.baseUrl}/h/${roomId}`);

    await chooseRoomAction(page, 'Tasks');
    const tasksPanel = page.getByTestId('room-tasks-panel');
    await tasksPanel.getByTestId(`scheduled-task-row-${taskId}`).filter({ hasText: taskName }).waitFor({ timeout: 30000 });
    assertEqual(panelParam(page), 'tasks', 'the route names the open panel');
    assertEqual(await tasksPanel.getByTestId(`scheduled-task-row-${otherTaskId}`).count(), 0, "another room's task in the panel");

    // A task opens on the scheduled-task screen; back in the room the panel is still open.
    await tasksPanel.getByTestId(`scheduled-task-row-${taskId}`).click();
    await page.waitForURL((url) => url.pathname === '/tasks' && url.searchParams.get('scheduledTaskId') === taskId, { timeout: 30000 });
    await page.getByTestId(`task-pane-${taskId}`).waitFor({ timeout: 30000 });
    await page.goBack();
    await tasksPanel.getByTestId(`scheduled-task-row-${taskId}`).waitFor({ timeout: 30000 });

    // The same entry again closes the panel.
    await chooseRoomAction(page, 'Tasks');
    await tasksPanel.waitFor({ state: 'detached', timeout: 20000 });
    assertEqual(panelParam(page), '', 'the panel cleared from the route');

    await chooseRoomAction(page, 'Sessions');
    const sessionsPanel = page.getByTestId('room-sessions-panel');
    await sessionsPanel.waitFor({ timeout: 30000 });
    assertEqual(panelParam(page), 'sessions', 'the route names the sessions panel');
    // The seeded sessions have finished, so they are under "All" rather than the active scope.
    await sessionsPanel.getByTestId('sessions-scope-all').click();
    const row = sessionsPanel.getByTestId(`session-row-${sessionId}`);
    await row.waitFor({ timeout: 30000 });
    assertEqual(await sessionsPanel.getByTestId(`session-row-${otherSessionId}`).count(), 0, "another room's session in the panel");

    await row.click();
    await page.waitForURL((url) => url.pathname === `/sessions/${sessionId}`, { timeout: 30000 });
  } finally {
    await page.close();
  }
});
