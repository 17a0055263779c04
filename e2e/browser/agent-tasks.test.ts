import { SEEDED_WORKSPACE } from '../../local-service/src/routes/workspaces';
import { openGateway } from '../../local-service/src/testing/gatewayClient';

import { openAgentRoom, sessionsIn } from './agent-task-page';
import { mentionAgent } from './chat-room-page';
import { assert, assertEqual, test } from './harness';
import { waitFor } from './realtime-page';

// A task given to the agent in a room, against the local service's scripted work sessions: its card works with a
// ticking clock, stops on its question, and finishes once the question is answered in the room.

test('a task started in a room works with a ticking clock, waits on its question and completes once answered', async ({ baseUrl, newPage }) => {
  const { token, roomId, page, roomKey: key } = await openAgentRoom(baseUrl, newPage, 'tasks');

  const gateway = await openGateway(baseUrl, token, SEEDED_WORKSPACE.id);
  try {
    gateway.command(key, 'send_message', {
      message: mentionAgent('Please draft the launch plan for press week'),
      original_message_id: 'task-1',
      send_request_id: 'task-1',
      thread_root_id: null,
    });

    const working = page.getByText(/^Working for \d+s$/).first();
    await working.waitFor({ timeout: 30000 });
    const first = await working.textContent();
    await page.waitForFunction(
      (before) => Array.from(document.querySelectorAll('div')).some((n) => /^Working for \d+s$/.test(n.textContent ?? '') && n.textContent !== before),
      first,
      { timeout: 10000 },
    );
    const card = page.locator('[data-testid="work-session-card"]').last();
    await card.locator('[data-testid="work-session-state-running"]').getByText('In progress').waitFor({ timeout: 10000 });

    await page.getByText('Which launch day should the plan aim for?').last().waitFor({ timeout: 30000 });
    const [asking] = await waitFor(() => sessionsIn(baseUrl, roomId), (s) => s.length === 1 && s[0].snapshot.needs_input, 10000, 'the session waits on its question');
    assertEqual(asking.snapshot.state, 'paused', 'a session waiting on its question');

    await page.getByRole('button', { name: 'Friday', exact: true }).last().click();
    await page.getByText('You Answered: Friday').waitFor({ timeout: 20000 });
    await page.getByText(/aimed at/).last().waitFor({ timeout: 30000 });
    assert((await page.getByText(/aimed at/).last().innerText()).includes('Friday'), 'the answer follows the choice');

    const [done] = await waitFor(() => sessionsIn(baseUrl, roomId), (s) => s[0]?.snapshot.state === 'completed', 20000, 'the session completes');
    assertEqual(done.ran, ['answer'], 'the commands the session ran');
    await card.locator('[data-testid="work-session-state-completed"]').waitFor({ timeout: 20000 });
    await card.getByRole('button', { name: /^Open session: / }).click();
    await page.waitForURL((url) => url.pathname === `/session/${done.snapshot.session_id}` && url.searchParams.get('session_from') === 'card', { timeout: 20000 });
    await page.getByText('Session', { exact: true }).first().waitFor({ timeout: 20000 });
    if (process.env.AGENT_TASKS_SHOTS) await page.screenshot({ path: `${process.env.AGENT_TASKS_SHOTS}/agent-task-done.png` });
  } finally {
    await gateway.close();
    await page.close();
  }
});
