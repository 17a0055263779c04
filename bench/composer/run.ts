// Benchmark: typing into the room's composer while it holds 60000 characters, key press to painted character
// (median and worst of each field), against a bare textarea holding the same text in the same page.
import path from 'node:path';

import { withBenchPage } from '../benchPage';
import type { FieldName } from './page';

const CHARS = Number(process.env.CHARS ?? 60000);
const KEYS = Number(process.env.KEYS ?? 120);
// Targets: a key shows within two frames at the median and within about six at worst, and the composer's median
// stays within a small multiple of the bare field's (the composer also re-renders its bar and runs its rules).
const MAX_MEDIAN_MS = 34;
const MAX_WORST_MS = 100;
const MAX_MEDIAN_RATIO = 3;

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

async function main(): Promise<void> {
  await withBenchPage(path.join(__dirname, 'page.tsx'), async (page) => {
    const results: Record<FieldName, { median: number; worst: number }> = {} as never;
    for (const name of ['textarea', 'plain', 'rich'] as FieldName[]) {
      const selector = await page.evaluate(({ field, chars }) => window.mountField(field, chars), { field: name, chars: CHARS });
      const field = page.locator(selector);
      await field.click();
      await page.keyboard.press('Control+End');
      // A few keys to warm up, then the timed ones.
      for (let i = 0; i < 5; i += 1) await page.keyboard.press('a');
      await page.evaluate(() => window.startTiming());
      const letters = 'abcdefghijklmnopqrstuvwxyz';
      for (let i = 0; i < KEYS; i += 1) await page.keyboard.press(letters[i % letters.length]);
      await page.waitForFunction((n) => window.readTiming().length >= n, KEYS, { timeout: 30000 });
      const times = await page.evaluate(() => window.readTiming());
      results[name] = { median: median(times), worst: Math.max(...times) };
      console.log(`composer: ${name.padEnd(8)} holding ${CHARS} characters: ${KEYS} keys, median ${results[name].median.toFixed(1)} ms, worst ${results[name].worst.toFixed(1)} ms`);
    }
    const misses: string[] = [];
    for (const name of ['plain', 'rich'] as FieldName[]) {
      const ratio = results[name].median / Math.max(results.textarea.median, 0.1);
      console.log(`composer: ${name} against the bare textarea: median ratio ${ratio.toFixed(2)}`);
      if (results[name].median > MAX_MEDIAN_MS) misses.push(`${name} median ${results[name].median.toFixed(1)} ms > ${MAX_MEDIAN_MS}`);
      if (results[name].worst > MAX_WORST_MS) misses.push(`${name} worst ${results[name].worst.toFixed(1)} ms > ${MAX_WORST_MS}`);
      if (ratio > MAX_MEDIAN_RATIO) misses.push(`${name} ratio ${ratio.toFixed(2)} > ${MAX_MEDIAN_RATIO}`);
    }
    console.log(`composer: targets ${misses.length === 0 ? 'met' : `NOT met (${misses.join('; ')})`}`);
    if (misses.length > 0) process.exitCode = 1;
  });
}

main().catch((error) => {
  console.log(error instanceof Error ? error.stack : String(error));
  process.exit(1);
});
