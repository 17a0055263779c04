import { randomBytes } from 'node:crypto';
import path from 'node:path';

import type { BrowserContext, Page } from 'playwright-core';

import { SEEDED_WORKSPACE } from '../../local-service/src/routes/workspaces';
import { openGateway } from '../../local-service/src/testing/gatewayClient';

import { agentRoom, sessionsIn, type SessionState } from './agent-task-page';
import { signInThroughLogin } from './accounts-signin';
import { bundleForBrowser } from './bundle';
import { accessToken, mentionAgent } from './chat-room-page';
import { assert, assertEqual, test } from './harness';
import type { SessionControlsProbe } from './pages/session-controls';
import { control, waitFor } from './realtime-page';

// A task's controls against the local service's scripted work sessions: the toolbar under the task in its room
// (Stop, Resume, Steer over HTTP), and the session's control channel on the gateway when the socket drops while a
// command is out: the command ends confirmed, or unconfirmed with Retry, never sent twice under two ids.

/** Gives the agent a task in the room and answers its session once the service runs it. */
async function startTask(baseUrl: string, token: string, roomId: string, label: string): Promise<SessionState> {
  const gateway = await openGateway(baseUrl, token, SEEDED_WORKSPACE.id);
  try {
    gateway.command(`channel:${roomId}::chat`, 'send_message', {
      message: mentionAgent(`Please draft the launch plan for ${label}`),
      original_message_id: `task-${label}`,
      send_request_id: `task-${label}`,
      thread_root_id: null,
    });
    const [session] = await waitFor(() => sessionsIn(baseUrl, roomId), (s) => s.length === 1 && s[0].snapshot.state === 'running', 20000, 'the task runs');
    return session;
  } finally {
    await gateway.close();
  }
}

const person = async (baseUrl: string, email: string) => {
  const people = (await (await fetch(`${baseUrl}/__local/chat/people`)).json()) as { people: { user_id: string; name: string; email: string }[] };
  const found = people.people.find((p) => p.email === email);
  assert(found, `${email} is among the people`);
  return { id: found.user_id, name: found.name, email: found.email };
};

const SCRIPT_PATH = '/__e2e/realtime.js';
// Bundled once per run, with the router stubbed: the page is mounted outside any navigator.
let script: Promise<string> | undefined;
const bundleOnce = () =>
  (script ??= bundleForBrowser(path.join(__dirname, 'pages', 'session-controls.tsx'), { 'expo-router': path.join(__dirname, 'pages', 'expo-router-stub.ts') }));

async function openControls(context: BrowserContext, baseUrl: string, email: string, token: string, session: SessionState): Promise<Page> {
  const body = await bundleOnce();
  const page = await context.newPage();
  await page.addInitScript(
    ({ t, user }) => {
      window.__sessionToken = t;
      window.__sessionUser = user;
    },
    { t: token, user: await person(baseUrl, email) },
  );
  await page.route((url) => url.pathname === SCRIPT_PATH, (route) => route.fulfill({ contentType: 'text/javascript', body }));
  const query = new URLSearchParams({ ws: session.snapshot.workspace_id, sid: session.snapshot.session_id });
  await page.goto(`${baseUrl}/__local/realtime/page?${query}`);
  await page.waitForFunction(() => window.__sessionControls?.ready === true, undefined, { timeout: 30000 });
  return page;
}

const probe = (page: Page): Promise<SessionControlsProbe> => page.evaluate(() => window.__sessionControls);
const UNCONFIRMED = 'The command has not been confirmed. Retry to confirm it.';

for (const apply of [true, false]) {
  test(`a pause whose gateway drops ${apply ? 'after it ran' : 'before it ran'} stays unconfirmed with Retry, and Retry confirms it without pausing twice`, async ({ baseUrl, context }) => {
    const email = `controls-${randomBytes(4).toString('hex')}@example.com`;
    const token = await accessToken(baseUrl, email);
    await control(baseUrl, '/__local/agent-sessions/script', { step_ms: 20000, chunks: 2, settle_ms: 0 });
    const roomId = await agentRoom(baseUrl, token);
    const session = await startTask(baseUrl, token, roomId, `drop-${apply}`);
    const page = await openControls(context, baseUrl, email, token, session);
    try {
      await control(baseUrl, '/__local/agent-sessions/gateway', { drop_next_commands: 1, apply });
      await page.getByTestId('session-control-pause').click();
      await page.getByText(UNCONFIRMED).waitFor({ timeout: 25000 });
      const retry = page.getByTestId('session-control-retry');
      await retry.waitFor({ timeout: 5000 });
      // Nothing else may run while the pause is unconfirmed.
      const stop = page.getByTestId('session-control-stop');
      if (await stop.isVisible()) assertEqual(await stop.getAttribute('aria-disabled'), 'true', 'Stop while the pause is unconfirmed');

      await page.waitForFunction(() => window.__sessionControls.ready && window.__sessionControls.connected, undefined, { timeout: 30000 });
      await retry.click();
      await page.waitForFunction(() => window.__sessionControls.unconfirmed === null && window.__sessionControls.error === null, undefined, { timeout: 25000 });
      assertEqual((await probe(page)).state, 'paused', 'the session after the confirmed pause');
      const [after] = await sessionsIn(baseUrl, roomId);
      assertEqual(after.ran, ['pause'], 'the commands the session ran');
      assert(!(await page.getByText(UNCONFIRMED).isVisible()), 'the unconfirmed text is gone once confirmed');
    } finally {
      await page.close();
    }
  });
}

test('the task toolbar in a room stops a running task, resumes it and steers it', async ({ baseUrl, newPage }) => {
  const email = `toolbar-${randomBytes(4).toString('hex')}@example.com`;
  const token = await accessToken(baseUrl, email);
  await control(baseUrl, '/__local/agent-sessions/script', { step_ms: 20000, chunks: 2, settle_ms: 0 });
  const roomId = await agentRoom(baseUrl, token);
  const page = await newPage();
  await page.setViewportSize({ width: 1280, height: 900 });
  await signInThroughLogin(page, baseUrl, email);
  await page.goto(`${baseUrl}/h/${roomId}`);
  await page.getByText(/No messages|Send a message|Message/).first().waitFor({ timeout: 30000 }).catch(() => undefined);
  await startTask(baseUrl, token, roomId, 'toolbar');

  const stop = page.locator('[data-testid^="task-toolbar-"][data-testid$="-stop"]').first();
  await stop.waitFor({ timeout: 30000 });
  await stop.click();
  await waitFor(() => sessionsIn(baseUrl, roomId), (s) => s[0]?.snapshot.state === 'paused', 15000, 'the task pauses');

  const resume = page.locator('[data-testid^="task-toolbar-"][data-testid$="-resume"]').first();
  await resume.waitFor({ timeout: 15000 });
  await resume.click();
  await waitFor(() => sessionsIn(baseUrl, roomId), (s) => s[0]?.snapshot.state === 'running', 15000, 'the task resumes');

  const steer = page.locator('[data-testid^="task-toolbar-"][data-testid$="-steer"]').first();
  await steer.waitFor({ timeout: 15000 });
  await steer.click();
  await page.getByTestId('steer-input').fill('   Focus on the European launch   ');
  await page.getByTestId('steer-send').click();
  await page.getByTestId('steer-dialog').waitFor({ state: 'detached', timeout: 15000 });
  const [done] = await waitFor(() => sessionsIn(baseUrl, roomId), (s) => s[0]?.ran.includes('nudge'), 15000, 'the direction is taken');
  assertEqual(done.ran, ['pause', 'resume', 'nudge'], 'the commands the session ran');
  if (process.env.SESSION_CONTROLS_SHOTS) await page.screenshot({ path: path.join(process.env.SESSION_CONTROLS_SHOTS, 'task-toolbar.png') });
  await page.close();
});
