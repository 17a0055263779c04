import { randomBytes } from 'node:crypto';

import { signInThroughLogin } from './accounts-signin';
import { accessToken, postJson } from './chat-room-page';
import { assertEqual, test } from './harness';
import { waitFor } from './realtime-page';

// The room context panel's revision-checked edit: a save that lost a race shows the newer facts with the notice,
// and "Restore my edit" puts the user's text back to be saved over them.

const RELOADED = 'Your edit wasn’t saved because this changed since you opened it. The latest version is shown.';

async function roomFacts(baseUrl: string, token: string, roomId: string): Promise<{ revision: number; facts: { text: string }[] }> {
  const reply = await fetch(`${baseUrl}/api/v1/channels/${roomId}/context/facts`, { headers: { Authorization: `Bearer ${token}` } });
  return (await reply.json()) as { revision: number; facts: { text: string }[] };
}

test('a facts edit answered 409 shows the reloaded notice and "Restore my edit" puts the text back', async ({ baseUrl, newPage }) => {
  const tag = randomBytes(4).toString('hex');
  const email = `context-${tag}@example.com`;
  const token = await accessToken(baseUrl, email);
  const seeded = await postJson(baseUrl, '/__local/chat/seed', { room: `context-${tag}`, count: 2, members: [email] });
  const { room_id: roomId } = (await seeded.json()) as { room_id: string };

  const page = await newPage();
  try {
    await page.setViewportSize({ width: 1280, height: 900 });
    await signInThroughLogin(page, baseUrl, email);
    await page.goto(`${baseUrl}/h/${roomId}?panel=memory`);
    await page.getByTestId('room-context-panel').waitFor({ timeout: 30000 });
    await page.getByTestId('room-facts-edit').click();
    const first = page.getByTestId('room-facts-fact-0');
    await first.fill(`Launch review is on Thursday ${tag}`);

    // Someone else saves the facts before this edit does.
    const bumped = await postJson(baseUrl, '/__local/context/bump', { scope: 'room', room_id: roomId, kind: 'facts', facts: [`Launch review moved to Friday ${tag}`] });
    assertEqual(bumped.status, 200, 'the revision bump');
    await page.getByTestId('room-facts-save').click();

    const notice = page.getByRole('alert').filter({ hasText: RELOADED });
    await notice.waitFor({ timeout: 30000 });
    await waitFor(() => first.inputValue(), (value) => value === `Launch review moved to Friday ${tag}`, 30000, 'the newer facts in the editor');

    await notice.getByRole('button', { name: 'Restore my edit' }).click();
    await waitFor(() => first.inputValue(), (value) => value === `Launch review is on Thursday ${tag}`, 30000, 'the restored edit');
    await page.getByTestId('room-facts-save').click();
    const saved = await waitFor(() => roomFacts(baseUrl, token, roomId), (r) => r.revision === 2, 30000, 'the restored edit saved over the newer revision');
    assertEqual(saved.facts.map((f) => f.text), [`Launch review is on Thursday ${tag}`], 'the saved facts');
    await page.getByTestId('room-facts-saved').filter({ hasText: `Launch review is on Thursday ${tag}` }).waitFor({ timeout: 30000 });
  } finally {
    await page.close();
  }
});
