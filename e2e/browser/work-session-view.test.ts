import { SEEDED_WORKSPACE } from '../../local-service/src/routes/workspaces';
import { openGateway } from '../../local-service/src/testing/gatewayClient';

import { openAgentRoom, openTaskSession, sessionsIn } from './agent-task-page';
import { assert, assertEqual, test } from './harness';
import { waitFor } from './realtime-page';

// A task started in a room, followed on its own session screen: the view streams the agent's steps, shows the
// question it waits on, and moves on once the question is answered there.

test('the session view streams a task started in a room, and answering its question moves it on', async ({ baseUrl, newPage }) => {
  const { token, roomId, page, roomKey } = await openAgentRoom(baseUrl, newPage, 'session-view');

  const gateway = await openGateway(baseUrl, token, SEEDED_WORKSPACE.id);
  try {
    await openTaskSession(baseUrl, { page, roomId, roomKey }, gateway, 'Please draft the launch plan for the session view', 'view-task-1');
    await page.getByTestId('session-trigger-message').getByText(/draft the launch plan for the session view/).waitFor({ timeout: 30000 });
    await page.getByTestId('session-divider').waitFor({ timeout: 10000 });

    // The steps arrive while the view is open: a streamed row or the folded activity of finished steps.
    await page.getByTestId('session-activity-row').first().waitFor({ timeout: 30000 });

    const panel = page.getByTestId('session-question-panel');
    await panel.getByText('Which launch day should the plan aim for?').waitFor({ timeout: 40000 });
    await waitFor(() => sessionsIn(baseUrl, roomId), (s) => s[0]?.snapshot.needs_input === true, 10000, 'the session waits on its question');

    // A message to the session while it waits: listed at once, queued until the agent takes it in.
    const input = page.getByTestId('session-composer-input');
    await input.fill('Keep the plan to one page');
    await page.getByTestId('session-composer-send').click();
    const list = page.getByTestId('session-message-list');
    await list.getByText('Keep the plan to one page').waitFor({ timeout: 20000 });
    await page.getByTestId('session-submission-pending').waitFor({ state: 'detached', timeout: 20000 });
    assertEqual(await list.getByText('Keep the plan to one page').count(), 1, 'the sent message shows once');

    await panel.getByRole('button', { name: 'Friday', exact: true }).click();

    await waitFor(() => sessionsIn(baseUrl, roomId), (s) => s[0]?.ran.includes('answer'), 20000, 'the answer reached the session');
    await panel.waitFor({ state: 'detached', timeout: 20000 });
    await page.getByTestId('session-message-list').getByText(/aimed at/).last().waitFor({ timeout: 40000 });
    assert((await page.getByTestId('session-message-list').getByText(/aimed at/).last().innerText()).includes('Friday'), 'the work follows the answer');
    await waitFor(() => sessionsIn(baseUrl, roomId), (s) => s[0]?.snapshot.state === 'completed', 30000, 'the session completes');
    assertEqual(await list.getByText('Keep the plan to one page').count(), 1, 'the message taken in shows once');
    await page.getByTestId('session-header-status').getByLabel('Completed').waitFor({ timeout: 20000 });
    if (process.env.SESSION_VIEW_SHOTS) await page.screenshot({ path: `${process.env.SESSION_VIEW_SHOTS}/session-view-done.png` });
  } finally {
    await gateway.close();
    await page.close();
  }
});
