import type { BrowserContext, Page } from 'playwright-core';

import { SEEDED_PEOPLE, seededRoomId } from '../../local-service/src/chat/seed';

import { signInThroughLogin } from './accounts-signin';
import { accessToken, postJson } from './chat-room-page';
import { assert, assertEqual, test, type TestContext } from './harness';
import { waitFor } from './realtime-page';

// The message dialogs against the local service: following a thread (and its rollback), deleting with the
// rights of an admin and of a member, and feedback on an agent's answer.

const [ALEX, PRIYA, JONAS] = SEEDED_PEOPLE;

interface WireMessage {
  id: string;
  role: string;
  user_id: string;
  thread_root_id: string | null;
  reply_metadata?: { total_reply_count: number };
  reply_membership?: { notification_level: string };
}

async function api(baseUrl: string, email: string, path: string, init: RequestInit = {}): Promise<Response> {
  const token = await accessToken(baseUrl, email);
  return fetch(`${baseUrl}/api/v1${path}`, { ...init, headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' } });
}

async function roomMessages(baseUrl: string, email: string, roomId: string): Promise<WireMessage[]> {
  const reply = await api(baseUrl, email, `/messages/${roomId}/history?limit=50&direction=before&replies_view=true`);
  return ((await reply.json()) as { conversation: { messages: WireMessage[] } }).conversation.messages;
}

async function followLevel(baseUrl: string, email: string, roomId: string, rootId: string): Promise<string | undefined> {
  const reply = await api(baseUrl, email, `/messages/${roomId}/replies/${rootId}/history?limit=1`);
  return ((await reply.json()) as { conversation: { reply_root_message?: WireMessage } }).conversation.reply_root_message?.reply_membership?.notification_level;
}

async function openRoom(ctx: TestContext, email: string, roomId: string, messageId: string): Promise<{ context: BrowserContext; page: Page }> {
  const context = await ctx.browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  await signInThroughLogin(page, ctx.baseUrl, email);
  await page.goto(`${ctx.baseUrl}/h/${roomId}?messageId=${messageId}`);
  await page.getByTestId(`message-row-${messageId}`).waitFor({ timeout: 20000 });
  // The welcome toast of a first sign-in stands over the top rows' toolbars.
  const closeToast = page.getByTestId('toast-host').getByRole('button', { name: 'Close' });
  await closeToast
    .first()
    .waitFor({ timeout: 3000 })
    .then(() => closeToast.first().click())
    .catch(() => undefined);
  return { context, page };
}

/** Opens the whole menu of a row from its hover toolbar; answers the menu's entry names. */
async function openMenu(page: Page, messageId: string): Promise<string[]> {
  await page.getByTestId(`message-row-${messageId}`).hover();
  const toolbar = page.getByTestId(`message-actions-${messageId}`);
  await toolbar.waitFor({ timeout: 5000 });
  await toolbar.getByLabel('More').click();
  await page.getByRole('menu').waitFor({ timeout: 5000 });
  return page.getByRole('menuitem').allTextContents();
}

async function choose(page: Page, messageId: string, entry: string): Promise<void> {
  await openMenu(page, messageId);
  await page.getByRole('menuitem', { name: entry }).click();
}

test('following a thread shows at once, reaches the service, and a refused change goes back', async (ctx) => {
  const roomId = seededRoomId('design');
  const root = (await roomMessages(ctx.baseUrl, ALEX.email, roomId)).find((m) => m.user_id === PRIYA.userId && (m.reply_metadata?.total_reply_count ?? 0) > 0);
  assert(root, 'a thread Priya started');
  const before = await followLevel(ctx.baseUrl, ALEX.email, roomId, root.id);
  const [first, second] = before === 'FOLLOWING' ? ['Unfollow replies', 'Follow replies'] : ['Follow replies', 'Unfollow replies'];
  const { context, page } = await openRoom(ctx, ALEX.email, roomId, root.id);
  try {
    await choose(page, root.id, first);
    await waitFor(() => followLevel(ctx.baseUrl, ALEX.email, roomId, root.id), (level) => level !== before, 5000, 'the service has the new level');
    assert((await openMenu(page, root.id)).includes(second), `the menu offers "${second}" after the change`);
    await page.keyboard.press('Escape');

    // The next write fails: the entry flips for a moment and comes back.
    assertEqual((await postJson(ctx.baseUrl, '/__local/chat/reply-notification/fail', { count: 1 })).status, 200, 'failure armed');
    await choose(page, root.id, second);
    // Once the service has refused it, the change was shown and is being put back.
    await waitFor(
      async () => ((await (await fetch(`${ctx.baseUrl}/__local/chat/reply-notification/fail`)).json()) as { failures: number }).failures,
      (left) => left === 0,
      5000,
      'the refused write reached the service',
    );
    const deadline = Date.now() + 5000;
    let entries: string[] = [];
    while (Date.now() < deadline) {
      entries = await openMenu(page, root.id);
      await page.keyboard.press('Escape');
      if (entries.includes(second)) break;
    }
    assert(entries.includes(second), `after the refused change the menu offers "${second}" again, saw ${JSON.stringify(entries)}`);
    assertEqual(await followLevel(ctx.baseUrl, ALEX.email, roomId, root.id), before === 'FOLLOWING' ? 'MUTED' : 'FOLLOWING', 'the service kept the first change');
  } finally {
    await context.close();
  }
});

test('an admin deletes a colleague’s message and it leaves both tabs; a member is offered no Delete and is refused', async (ctx) => {
  const roomId = seededRoomId('launch-plan');
  const messages = await roomMessages(ctx.baseUrl, ALEX.email, roomId);
  const target = messages.find((m) => m.user_id === JONAS.userId && !m.reply_metadata);
  assert(target, 'a message of Jonas');
  const admin = await openRoom(ctx, ALEX.email, roomId, target.id);
  const member = await openRoom(ctx, PRIYA.email, roomId, target.id);
  try {
    const offered = await openMenu(member.page, target.id);
    assert(!offered.includes('Delete message'), `a member sees no Delete on another's message, saw ${JSON.stringify(offered)}`);
    await member.page.keyboard.press('Escape');
    const refused = await api(ctx.baseUrl, PRIYA.email, `/messages/${roomId}/delete?message_id=${target.id}`, { method: 'DELETE' });
    assertEqual(refused.status, 403, 'the service refuses the member');

    await choose(admin.page, target.id, 'Delete message');
    const dialog = admin.page.getByTestId('delete-message-dialog');
    await dialog.getByText('Are you sure you want to delete this message?').waitFor({ timeout: 5000 });
    await admin.page.getByTestId('delete-message-confirm').click();
    await dialog.waitFor({ state: 'detached', timeout: 5000 });
    await admin.page.getByTestId(`message-row-${target.id}`).waitFor({ state: 'detached', timeout: 5000 });
    await member.page.getByTestId(`message-row-${target.id}`).waitFor({ state: 'detached', timeout: 5000 });
    assert(!(await roomMessages(ctx.baseUrl, ALEX.email, roomId)).some((m) => m.id === target.id), 'the service no longer has the message');
  } finally {
    await admin.context.close();
    await member.context.close();
  }
});

test('feedback on an agent answer is sent once, with its rating and issue type', async (ctx) => {
  const roomId = seededRoomId('launch-plan');
  const answer = (await roomMessages(ctx.baseUrl, ALEX.email, roomId)).find((m) => m.role === 'assistant' && !m.thread_root_id);
  assert(answer, 'an agent answer');
  const { context, page } = await openRoom(ctx, ALEX.email, roomId, answer.id);
  try {
    await choose(page, answer.id, 'Share feedback');
    const dialog = page.getByTestId('feedback-dialog');
    await dialog.waitFor({ timeout: 5000 });
    const submit = page.getByTestId('feedback-submit');
    assertEqual(await submit.getAttribute('aria-disabled'), 'true', 'nothing to send before a rating');
    await page.getByTestId('feedback-rating-bad').click();
    assertEqual(await submit.getAttribute('aria-disabled'), 'true', 'a bad rating needs an issue type');
    await page.getByTestId('feedback-issue-select').click();
    const options = await page.locator('[data-testid^="feedback-issue-"]:not([data-testid="feedback-issue-select"])').allTextContents();
    assertEqual(options, ['Bug', 'Factually incorrect', 'Incomplete response', 'Issue with memory', 'Report', 'Other'], 'the issue types in order');
    await page.getByTestId('feedback-issue-incomplete_response').click();
    await page.getByTestId('feedback-details').fill('  The timeline stops at noon.  ');
    await submit.dblclick();
    await page.getByText('Thanks for your feedback').waitFor({ timeout: 5000 });
    await dialog.waitFor({ state: 'detached', timeout: 5000 });
    const { feedback } = (await (await fetch(`${ctx.baseUrl}/__local/chat/feedback`)).json()) as { feedback: Record<string, unknown>[] };
    assertEqual(
      feedback,
      [{ room_id: roomId, message_id: answer.id, user_id: ALEX.userId, rating: 'bad', issue_type: 'incomplete_response', details: 'The timeline stops at noon.' }],
      'one feedback',
    );
  } finally {
    await context.close();
  }
});

test('Edit on a colleague’s message says there is no permission; on one’s own it fills the composer', async (ctx) => {
  const roomId = seededRoomId('launch-plan');
  const messages = await roomMessages(ctx.baseUrl, PRIYA.email, roomId);
  const theirs = messages.find((m) => m.user_id === JONAS.userId && !m.reply_metadata);
  const mine = messages.filter((m) => m.user_id === PRIYA.userId && !m.reply_metadata).at(-1);
  assert(theirs && mine, 'a message of Jonas and one of Priya');
  const { context, page } = await openRoom(ctx, PRIYA.email, roomId, theirs.id);
  try {
    await choose(page, theirs.id, 'Edit message');
    const notice = page.getByTestId('edit-permission-notice');
    await notice.getByText('No Permission To Edit').waitFor({ timeout: 5000 });
    await page.getByTestId('edit-permission-close').click();
    await notice.waitFor({ state: 'detached', timeout: 5000 });
    assert((await page.getByTestId('composer-edit-header').count()) === 0, 'the composer is not editing');

    // With the rich composer the edit runs as its own session in the composer's place; with the plain one the
    // composer itself edits.
    await page.goto(`${ctx.baseUrl}/h/${roomId}`);
    await page.getByTestId(`message-row-${mine.id}`).waitFor({ timeout: 20000 });
    await choose(page, mine.id, 'Edit message');
    const editor = page.getByTestId('rich-edit-composer').locator('[contenteditable=true]');
    await editor.waitFor({ timeout: 5000 });
    assert((await page.getByTestId('composer-edit-header').count()) === 0, 'the plain composer is not editing');
    await editor.click();
    await page.keyboard.press('ControlOrMeta+a');
    await page.keyboard.type('Tooltip fixed this morning.');
    await page.getByTestId('rich-edit-save').click();
    await waitFor(
      async () => (await roomMessages(ctx.baseUrl, PRIYA.email, roomId)).find((m) => m.id === mine.id) as unknown as { content: { text?: string }[] },
      (m) => m?.content.some((c) => c.text === 'Tooltip fixed this morning.'),
      5000,
      'the stored edit',
    );
    await page.getByTestId('rich-edit-composer').waitFor({ state: 'detached', timeout: 5000 });

    await page.evaluate((id) => localStorage.setItem(`${id}:richComposerPreference`, JSON.stringify('plain')), PRIYA.userId);
    await page.goto(`${ctx.baseUrl}/h/${roomId}`);
    await page.getByTestId(`message-row-${mine.id}`).waitFor({ timeout: 20000 });
    await choose(page, mine.id, 'Edit message');
    await page.getByTestId('composer-edit-header').waitFor({ timeout: 5000 });
  } finally {
    await context.close();
  }
});
