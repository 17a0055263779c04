import type { BrowserContext, Page } from 'playwright-core';

import { openComposer, plainFieldText } from './composer-page';
import { composerShows, forceDraftRefusal, waitForServerDraft } from './drafts-page';
import { assertEqual, test } from './harness';

// Random edit / reload / tab-close / conflict sequences: whatever happens, the composer shows everything typed
// and the service's draft ends as the last text typed. Five runs of 20 steps, each with its own seed.

const SEEDS = (process.env.DRAFTS_SEEDS ?? '11,23,37,51,68').split(',').map(Number);
const STEPS = 20;
const LETTERS = 'abcdefghijklmnopqrstuvwxyz0123456789';

function random(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

async function openRoom(context: BrowserContext, baseUrl: string, roomId: string): Promise<Page> {
  const page = await context.newPage();
  await page.goto(`${baseUrl}/h/${roomId}`);
  await page.getByTestId('composer-input').waitFor({ timeout: 20000 });
  return page;
}

for (const seed of SEEDS) {
  test(`drafts lose no typed character over ${STEPS} random edits, reloads, tab closes and conflicts (seed ${seed})`, async ({ baseUrl, browser }) => {
    const next = random(seed);
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    try {
      const opened = await openComposer(context, baseUrl, { mode: 'plain', roomName: `draft-reliability-${seed}-${Date.now()}` });
      let page = opened.page;
      const { roomId, userId } = opened;
      let typed = '';
      const log: string[] = [];
      for (let step = 0; step < STEPS; step += 1) {
        const roll = next();
        if (roll < 0.55) {
          const field = page.getByTestId('composer-input');
          await field.click();
          await page.keyboard.press('End');
          if (typed.length > 0 && next() < 0.25) {
            const count = 1 + Math.floor(next() * Math.min(3, typed.length));
            for (let i = 0; i < count; i += 1) await page.keyboard.press('Backspace');
            typed = typed.slice(0, -count);
            log.push(`erase ${count}`);
          } else {
            const text = Array.from({ length: 1 + Math.floor(next() * 6) }, () => LETTERS[Math.floor(next() * LETTERS.length)]).join('');
            await page.keyboard.type(text);
            typed += text;
            log.push(`type ${text}`);
          }
          // Sometimes the next step comes before the 300 ms local write, sometimes after the 2 s service write.
          const pause = [0, 100, 400, 2300][Math.floor(next() * 4)];
          if (pause) await page.waitForTimeout(pause);
        } else if (roll < 0.7) {
          await page.reload();
          log.push('reload');
        } else if (roll < 0.85) {
          await page.close();
          page = await openRoom(context, baseUrl, roomId);
          log.push('close tab');
        } else {
          await forceDraftRefusal(baseUrl, 'DRAFT_CONFLICT');
          log.push('conflict');
        }
        try {
          await composerShows(page, 'plain', typed, 10000);
        } catch {
          throw new Error(`step ${step} (${log.at(-1)}): the composer shows ${JSON.stringify(await plainFieldText(page.getByTestId('composer-input')))}, typed ${JSON.stringify(typed)}; steps: ${log.join(', ')}`);
        }
      }
      const stored = await waitForServerDraft(baseUrl, roomId, userId, typed, 20000).catch(() => undefined);
      assertEqual(stored?.message, typed, `the service's draft after: ${log.join(', ')}`);
    } finally {
      await context.close();
    }
  });
}
