import type { Page } from 'playwright-core';

import { postJson } from './chat-room-page';
import { composerText, fieldOf, openComposer, recordedSends, waitForSends, type ComposerMode } from './composer-page';
import { assert, assertEqual, test } from './harness';

// Suggestions in the composer against the local service: a person chosen from "@" becomes a chip sent in the
// stored form, ":" keywords insert emoji (the workspace's own among them), "#" alone opens nothing, and a mention
// of someone outside the room offers to add them after the send.

const MODES: ComposerMode[] = ['rich', 'plain'];

async function addPerson(baseUrl: string, name: string, email: string): Promise<string> {
  const reply = await postJson(baseUrl, '/__local/chat/people', { name, email });
  return ((await reply.json()) as { user_id: string }).user_id;
}

async function seededRoom(baseUrl: string, name: string): Promise<string> {
  const { rooms } = (await (await fetch(`${baseUrl}/__local/chat/rooms`)).json()) as { rooms: { id: string; name: string }[] };
  const room = rooms.find((r) => r.name === name);
  if (!room) throw new Error(`no seeded room ${name}`);
  return room.id;
}

const rowNames = (page: Page, testId: string) => page.getByTestId(testId).evaluateAll((rows) => rows.map((row) => row.textContent ?? ''));

const plainValue = (page: Page, want: string) =>
  page.waitForFunction(
    (text) => (document.querySelector('[data-testid=composer-input]') as (HTMLElement & { editor?: { getText(): string } }) | null)?.editor?.getText() === text,
    want,
    { timeout: 5000 },
  );

for (const mode of MODES) {
  test(`${mode}: "@al" lists all and Alice; choosing Alice inserts her mention, sent as {@}[Alice](id)`, async ({ baseUrl, context }) => {
    const aliceId = await addPerson(baseUrl, 'Alice', 'alice@northwind.studio');
    const { page, field } = await openComposer(context, baseUrl, { mode });
    await field.click();
    await page.keyboard.type('Hi @al');
    await page.getByTestId('mention-suggestion').filter({ hasText: 'Alice' }).waitFor({ timeout: 10000 });
    const names = await rowNames(page, 'mention-suggestion');
    assert(names[0].startsWith('all'), `"all" leads the list: ${JSON.stringify(names)}`);
    assert(!names.some((n) => n.startsWith('here')), `"here" does not start with "al": ${JSON.stringify(names)}`);
    // Narrow to her and choose with Enter.
    await page.keyboard.type('i');
    await page.waitForFunction(() => {
      const rows = [...document.querySelectorAll('[data-testid=mention-suggestion]')];
      return rows.length === 1 && (rows[0].textContent ?? '').includes('Alice');
    });
    await page.keyboard.press('Enter');
    if (mode === 'rich') {
      await page.locator('[data-testid=composer-rich-input] mention[data-mention-id]').waitFor({ timeout: 5000 });
      const chip = await page.locator('[data-testid=composer-rich-input] mention').evaluate((el) => ({ id: el.getAttribute('data-mention-id'), text: el.textContent }));
      assertEqual(chip, { id: aliceId, text: '@Alice' }, 'the chip');
    } else {
      assertEqual(await composerText(page, mode), `Hi {@}[Alice](${aliceId}) `, 'the stored mention in the field');
      const chip = await page.locator('[data-testid=composer-input] mention').evaluate((el) => ({ id: el.getAttribute('data-mention-id'), text: el.textContent }));
      assertEqual(chip, { id: aliceId, text: '@Alice' }, 'the chip in the plain field');
    }
    assertEqual(await page.getByTestId('suggestions-user').count(), 0, 'the list closes once she is chosen');
    await page.keyboard.type('welcome');
    const before = (await recordedSends(baseUrl)).length;
    await page.keyboard.press('Enter');
    const args = (await waitForSends(baseUrl, before + 1)).at(-1)!.args;
    assertEqual(args.message, `Hi {@}[Alice](${aliceId}) welcome`, 'the sent text');
    assertEqual(args.mentions, [{ name: 'Alice', id: aliceId }], 'the sent mentions');
  });

  test(`${mode}: ":smi" lists smiley then smile; the second inserts 😄; a workspace emoji shows its image with its shortcode as alt text`, async ({ baseUrl, context }) => {
    const { page, field } = await openComposer(context, baseUrl, { mode });
    await field.click();
    await page.keyboard.type('ok :smi');
    await page.getByTestId('emoji-suggestion').first().waitFor({ timeout: 10000 });
    const names = await rowNames(page, 'emoji-suggestion');
    assert(names[0].startsWith('😃') && names[0].includes(':smiley:') && names[1].startsWith('😄') && names[1].includes(':smile:'), `ranked rows: ${JSON.stringify(names)}`);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await page.waitForFunction(
      (rich) => {
        const el = rich ? document.querySelector('[data-testid=composer-rich-input] [contenteditable=true]') : document.querySelector('[data-testid=composer-input]');
        const text = rich ? (el as HTMLElement | null)?.innerText : (el as (HTMLElement & { editor?: { getText(): string } }) | null)?.editor?.getText();
        return text?.trim() === 'ok 😄';
      },
      mode === 'rich',
      { timeout: 5000 },
    );
    // ":)" stands for one emoji only.
    await page.keyboard.type(' :)');
    await page.getByTestId('emoji-suggestion').first().waitFor();
    assertEqual(await page.getByTestId('emoji-suggestion').count(), 1, 'one row for ":)"');
    assert((await page.getByTestId('emoji-suggestion').innerText()).includes('slightly_smiling_face'), 'the slightly smiling face');
    await page.keyboard.press('Escape');
    assertEqual(await page.getByTestId('suggestions-emoji').count(), 0, 'Escape closes the list');
    // A workspace emoji named like the keyword leads the exact matches (the data set has a "shipit" too).
    await page.keyboard.type(' :shipit');
    const custom = page.getByTestId('emoji-suggestion').first();
    await custom.locator('img').waitFor({ timeout: 10000 });
    assertEqual(await custom.locator('img').getAttribute('alt'), ':shipit:', 'the custom image alt text');
    await page.keyboard.press('Enter');
    if (mode === 'rich') {
      // The rich editor shows a known shortcode as the workspace's image, its shortcode as alt text.
      await field.locator('img[alt=":shipit:"]').waitFor({ timeout: 5000 });
    } else {
      assert((await composerText(page, mode)).trim().endsWith(':shipit:'), 'a workspace emoji is inserted as its shortcode');
    }
  });
}

test('plain: "#" alone opens nothing; "#gen" lists the channel, inserted as its stored mention', async ({ baseUrl, context }) => {
  const { page, field } = await openComposer(context, baseUrl, { mode: 'plain' });
  await field.click();
  await page.keyboard.type('see ');
  await plainValue(page, 'see ');
  for (const typed of ['#', '#']) {
    const before = await composerText(page, 'plain');
    await page.keyboard.type(typed);
    await plainValue(page, `${before}${typed}`);
    assertEqual(await page.getByTestId('suggestions-channel').count(), 0, `no channel list for ${JSON.stringify(before + typed)}`);
  }
  await page.keyboard.type(' #gen');
  await page.getByTestId('channel-suggestion').filter({ hasText: 'general' }).first().waitFor({ timeout: 10000 });
  await page.keyboard.press('Enter');
  const text = await composerText(page, 'plain');
  assert(/^see ## \{#\}\[general\]\([0-9a-f-]{36}\) $/.test(text), `the stored channel mention: ${JSON.stringify(text)}`);
});

test('a mention of a workspace member outside a private channel offers "Add members"; adding reports it', async ({ baseUrl, context }) => {
  const { page, field } = await openComposer(context, baseUrl, { mode: 'plain', roomId: await seededRoom(baseUrl, 'design') });
  await field.click();
  await page.keyboard.type('@jon');
  const row = page.getByTestId('mention-suggestion').filter({ hasText: 'Jonas Berg' });
  await row.waitFor({ timeout: 10000 });
  assert((await row.innerText()).includes('Not in this conversation'), 'Jonas is marked as outside the room');
  await page.keyboard.press('Enter');
  await page.keyboard.type('can you review?');
  await page.keyboard.press('Enter');
  const dialog = page.getByTestId('add-members-dialog');
  await dialog.waitFor({ timeout: 10000 });
  const text = await dialog.innerText();
  assert(text.includes("Some people mentioned aren't in this channel.") && text.includes('Add to channel') && text.includes('Jonas Berg'), `the dialog: ${text}`);
  await page.getByTestId('add-members-submit').click();
  await page.getByText('Added 1 members').waitFor({ timeout: 10000 });
  await dialog.waitFor({ state: 'detached' });
  await fieldOf(page, 'plain').waitFor();
});
