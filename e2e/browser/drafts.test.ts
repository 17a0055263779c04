import { composerText, openComposer, recordedSends, waitForSends, type ComposerMode } from './composer-page';
import {
  closeDraftElsewhere,
  composerShows,
  delayDraftWrites,
  draftPuts,
  forceDraftRefusal,
  locallyStored,
  serverDraft,
  waitForPuts,
  waitForServerDraft,
} from './drafts-page';
import { assert, assertEqual, test } from './harness';
import { waitFor } from './realtime-page';

// Drafts in the room view against the local service: kept across reloads and tabs, written to the service 2 s
// after the last change, and reconciled with conflicts, sends elsewhere and a send still in flight.

const VIEWPORT = { width: 1280, height: 800 };

for (const mode of ['plain', 'rich'] as ComposerMode[]) {
  test(`${mode}: typed text is back after a reload; the service gets one save with base_revision 0 two seconds after the last change`, async ({ baseUrl, browser }) => {
    const context = await browser.newContext({ viewport: VIEWPORT });
    try {
      const { page, field, roomId, userId } = await openComposer(context, baseUrl, { mode, roomName: `draft-reload-${mode}-${Date.now()}` });
      await field.click();
      await page.keyboard.type('Remember the ');
      await page.waitForTimeout(800); // a pause within the 2 s window restarts it
      await page.keyboard.type('milk');
      const lastChange = Date.now();
      const [first] = await waitForPuts(baseUrl, roomId, 1);
      const waited = Date.now() - lastChange;
      assert(waited >= 1800, `the write waited ${waited} ms after the last change`);
      assertEqual(first.body.operation, 'save', 'operation');
      assertEqual(first.body.base_revision, 0, 'base_revision');
      assertEqual(first.body.message, 'Remember the milk', 'message');
      assertEqual((await draftPuts(baseUrl, roomId)).length, 1, 'one write for the whole burst');
      await page.reload();
      await composerShows(page, mode, 'Remember the milk');
      // Nothing changed, so the reload writes nothing more.
      await page.waitForTimeout(2500);
      assertEqual((await draftPuts(baseUrl, roomId)).length, 1, 'no write after an unchanged reload');
      assertEqual((await serverDraft(baseUrl, roomId, userId))?.revision, 1, 'the service revision');
    } finally {
      await context.close();
    }
  });
}

test('a draft cleared in another tab empties this tab', async ({ baseUrl, browser }) => {
  const context = await browser.newContext({ viewport: VIEWPORT });
  try {
    const a = await openComposer(context, baseUrl, { mode: 'plain', roomName: `draft-tabs-${Date.now()}` });
    await a.field.click();
    await a.page.keyboard.type('Shared between tabs');
    await locallyStored(a.page, a.userId, a.roomId, 'Shared between tabs');
    const b = await openComposer(context, baseUrl, { mode: 'plain', roomId: a.roomId, signedIn: true });
    await composerShows(b.page, 'plain', 'Shared between tabs');
    await b.field.click();
    await b.page.keyboard.press('Control+A');
    await b.page.keyboard.press('Backspace');
    await composerShows(a.page, 'plain', '');
    await waitForServerDraft(baseUrl, a.roomId, a.userId, '');
  } finally {
    await context.close();
  }
});

test('DRAFT_CONFLICT is answered once with the service revision and the typed text wins', async ({ baseUrl, browser }) => {
  const context = await browser.newContext({ viewport: VIEWPORT });
  try {
    const { page, field, roomId, userId } = await openComposer(context, baseUrl, { mode: 'plain', roomName: `draft-conflict-${Date.now()}` });
    await field.click();
    await page.keyboard.type('First');
    await waitForServerDraft(baseUrl, roomId, userId, 'First');
    await forceDraftRefusal(baseUrl, 'DRAFT_CONFLICT');
    await page.keyboard.type(' and second');
    await waitForServerDraft(baseUrl, roomId, userId, 'First and second');
    const puts = await draftPuts(baseUrl, roomId);
    assertEqual(
      puts.map((p) => [p.status, p.body.base_revision]),
      [
        [200, 0],
        [409, 1],
        [200, 2],
      ],
      'writes: the refused one, then once more from the service revision',
    );
    assertEqual(await composerText(page, 'plain'), 'First and second', 'the composer keeps the text');
  } finally {
    await context.close();
  }
});

test('a draft sent elsewhere: the next write gets DRAFT_GENERATION_CLOSED and the composer shows the empty service draft', async ({ baseUrl, browser }) => {
  const context = await browser.newContext({ viewport: VIEWPORT });
  try {
    const { page, field, roomId, userId } = await openComposer(context, baseUrl, { mode: 'plain', roomName: `draft-closed-${Date.now()}` });
    await field.click();
    await page.keyboard.type('Sent from the phone');
    await waitForServerDraft(baseUrl, roomId, userId, 'Sent from the phone');
    await closeDraftElsewhere(baseUrl, userId, roomId);
    await page.keyboard.type('!');
    const puts = await waitForPuts(baseUrl, roomId, 2);
    assertEqual([puts[1].status, puts[1].code], [409, 'DRAFT_GENERATION_CLOSED'], 'the second write');
    await composerShows(page, 'plain', '');
    await page.waitForTimeout(2500);
    assertEqual((await draftPuts(baseUrl, roomId)).length, 2, 'the adopted draft is not written back');
    await page.reload();
    await composerShows(page, 'plain', '');
  } finally {
    await context.close();
  }
});

test('text typed while a send waits for the draft stays in the composer; the send closes the service draft', async ({ baseUrl, browser }) => {
  const context = await browser.newContext({ viewport: VIEWPORT });
  try {
    const { page, field, roomId, userId } = await openComposer(context, baseUrl, { mode: 'plain', roomName: `draft-inflight-${Date.now()}` });
    await delayDraftWrites(baseUrl, 2500);
    await field.click();
    await page.keyboard.type('Ship it');
    // The slow write is running: the send waits for it.
    await waitFor(() => draftPuts(baseUrl, roomId), () => true, 1000, 'nothing');
    await page.waitForTimeout(2300);
    const before = (await recordedSends(baseUrl)).length;
    await page.keyboard.press('Enter');
    await page.keyboard.type(' tomorrow');
    const sends = await waitForSends(baseUrl, before + 1);
    const args = sends.at(-1)!.args;
    assertEqual(args.message, 'Ship it', 'what was sent');
    assertEqual(args.draft_sync_enabled, true, 'draft_sync_enabled');
    assertEqual(args.draft_revision, 1, 'draft_revision');
    await composerShows(page, 'plain', 'tomorrow');
    await waitForServerDraft(baseUrl, roomId, userId, 'tomorrow');
    await page.reload();
    await composerShows(page, 'plain', 'tomorrow');
  } finally {
    await context.close();
  }
});

test('a plain send with nothing typed after it empties the draft here and at the service', async ({ baseUrl, browser }) => {
  const context = await browser.newContext({ viewport: VIEWPORT });
  try {
    const { page, field, roomId, userId } = await openComposer(context, baseUrl, { mode: 'plain', roomName: `draft-sent-${Date.now()}` });
    await field.click();
    await page.keyboard.type('Quick one');
    // Sent before any write reached the service.
    await page.keyboard.press('Enter');
    await composerShows(page, 'plain', '');
    await page.reload();
    await composerShows(page, 'plain', '');
    await page.waitForTimeout(2500);
    const stored = await serverDraft(baseUrl, roomId, userId);
    assert(!stored || stored.message === '', `the service draft after the send: ${JSON.stringify(stored)}`);
  } finally {
    await context.close();
  }
});
