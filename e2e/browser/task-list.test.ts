import { randomBytes } from 'node:crypto';

import { SEEDED_WORKSPACE } from '../../local-service/src/routes/workspaces';
import { openGateway } from '../../local-service/src/testing/gatewayClient';

import { agentRoom, sessionsIn } from './agent-task-page';
import { signInThroughLogin } from './accounts-signin';
import { accessToken, mentionAgent } from './chat-room-page';
import { assert, assertEqual, test } from './harness';
import { waitFor } from './realtime-page';

// A task given to the agent is found again: under /t with its state, and under /sessions, each opening where it
// belongs.

test('a started task shows under /t with its state and opens at its message; /sessions lists it as needing input', async ({ baseUrl, newPage }) => {
  const email = `task-list-${randomBytes(4).toString('hex')}@example.com`;
  const objective = `Please draft the agenda ${randomBytes(3).toString('hex')}`;
  const token = await accessToken(baseUrl, email);
  const roomId = await agentRoom(baseUrl, token);

  const gateway = await openGateway(baseUrl, token, SEEDED_WORKSPACE.id);
  const page = await newPage();
  try {
    await page.setViewportSize({ width: 1280, height: 900 });
    const key = `channel:${roomId}::chat`;
    gateway.command(key, 'send_message', { message: mentionAgent(objective), original_message_id: 'list-1', send_request_id: 'list-1', thread_root_id: null });
    const [started] = await waitFor(() => sessionsIn(baseUrl, roomId), (s) => s.length === 1, 30000, 'the task started');
    const sessionId = started.snapshot.session_id;

    await signInThroughLogin(page, baseUrl, email);
    await page.goto(`${baseUrl}/t`);
    const row = page.locator('[data-testid^="task-row-"]', { hasText: objective }).first();
    await row.waitFor({ timeout: 30000 });
    const rowId = ((await row.getAttribute('data-testid')) ?? '').slice('task-row-'.length);
    const badge = await page.getByTestId(`task-state-${rowId}`).getAttribute('aria-label');
    const state = (await sessionsIn(baseUrl, roomId))[0].snapshot.state;
    const labels: Record<string, string> = { running: 'Active', paused: 'Paused', waiting: 'Waiting', completed: 'Completed' };
    // The badge is the state the list was read at: the one now, or the one just before it moved on.
    assert(badge === labels[state] || (badge === 'Active' && state !== 'running'), `task badge ${badge} for a ${state} session`);

    await row.click();
    await page.waitForURL((url) => url.pathname === `/t/${encodeURIComponent(rowId)}/r/${roomId}` && url.searchParams.get('main') === 'channel', { timeout: 20000 });
    assert(new URL(page.url()).searchParams.get('messageId'), 'the route names the sent message');

    await waitFor(() => sessionsIn(baseUrl, roomId), (s) => s[0]?.snapshot.needs_input === true, 60000, 'the session asks its question');
    await page.goto(`${baseUrl}/t?filter=paused`);
    await page.getByTestId(`task-state-${rowId}`).waitFor({ timeout: 30000 });
    assertEqual(await page.getByTestId(`task-state-${rowId}`).getAttribute('aria-label'), 'Paused', 'the paused task in the filtered list');

    await page.goto(`${baseUrl}/sessions`);
    await page.getByTestId(`session-row-${sessionId}`).waitFor({ timeout: 30000 });
    assertEqual(await page.getByTestId(`session-state-${sessionId}`).getAttribute('aria-label'), 'Needs Input', 'the session waiting for its answer');
    await page.getByTestId(`session-row-${sessionId}`).click();
    await page.waitForURL((url) => url.pathname === `/sessions/${sessionId}`, { timeout: 20000 });
  } finally {
    await gateway.close();
    await page.close();
  }
});
