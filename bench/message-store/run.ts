// Benchmark: the message store's upserts and merges against plain object writes of the same records, in headless
// Chromium, and the saved size of a 5,000-message room.
import path from 'node:path';

import { withBenchPage } from '../benchPage';

const ROUNDS = Number(process.env.ROUNDS ?? 9);
// Targets: a 10,000-message room fills well inside one frame budget per 50-message page, the cost per message
// does not grow with the room (no work over the whole room per write), and the saved record stays close to the
// JSON of the messages themselves.
const MAX_UPSERT_US = 10;
const MAX_MERGE_US = 20;
const MAX_GROWTH = 2;
const MAX_SIZE_RATIO = 1.25;

interface Timing {
  messages: number;
  merges: number;
  storeMs: number;
  plainMs: number;
  storeMergeMs: number;
  plainMergeMs: number;
}

interface Result {
  small: Timing;
  watched: Timing;
  large: Timing;
  size: { messages: number; savedBytes: number; messagesJsonBytes: number };
}

const us = (ms: number, n: number) => (ms * 1000) / n;

async function main(): Promise<void> {
  await withBenchPage(path.join(__dirname, 'page.ts'), async (page) => {
    const r = await page.evaluate((n) => (window as unknown as { runBench: (n: number) => Result }).runBench(n), ROUNDS);

    const report = (t: Timing) => {
      const upsert = us(t.storeMs, t.messages);
      const merge = us(t.storeMergeMs, t.merges);
      console.log(
        `message-store: ${t.messages} messages upserted in ${t.storeMs.toFixed(1)} ms (${upsert.toFixed(2)} µs each), ` +
          `plain writes ${t.plainMs.toFixed(2)} ms (${us(t.plainMs, t.messages).toFixed(3)} µs each), ratio ${(t.storeMs / t.plainMs).toFixed(1)}`,
      );
      console.log(
        `message-store: ${t.merges} reaction and edit merges in ${t.storeMergeMs.toFixed(2)} ms (${merge.toFixed(2)} µs each), ` +
          `plain writes ${t.plainMergeMs.toFixed(2)} ms (${us(t.plainMergeMs, t.merges).toFixed(3)} µs each), ratio ${(t.storeMergeMs / t.plainMergeMs).toFixed(1)}`,
      );
      return { upsert, merge };
    };
    const small = report(r.small);
    console.log('message-store: the same with a subscriber watching the room:');
    const watched = report(r.watched);
    const large = report(r.large);
    const growth = large.upsert / small.upsert;
    const mergeGrowth = large.merge / small.merge;
    console.log(`message-store: cost per message at ${r.large.messages} against ${r.small.messages}: upsert x${growth.toFixed(2)}, merge x${mergeGrowth.toFixed(2)} (target <= ${MAX_GROWTH})`);
    const sizeRatio = r.size.savedBytes / r.size.messagesJsonBytes;
    console.log(
      `message-store: a ${r.size.messages}-message room saves ${(r.size.savedBytes / 1024 / 1024).toFixed(2)} MiB ` +
        `(${Math.round(r.size.savedBytes / r.size.messages)} bytes a message), ratio ${sizeRatio.toFixed(2)} to the JSON of its messages alone (target <= ${MAX_SIZE_RATIO})`,
    );

    const misses: string[] = [];
    if (small.upsert > MAX_UPSERT_US) misses.push(`upsert ${small.upsert.toFixed(2)} µs > ${MAX_UPSERT_US}`);
    if (small.merge > MAX_MERGE_US) misses.push(`merge ${small.merge.toFixed(2)} µs > ${MAX_MERGE_US}`);
    if (watched.upsert > MAX_UPSERT_US || watched.merge > MAX_MERGE_US) misses.push('a watched room is over the per-message targets');
    if (growth > MAX_GROWTH || mergeGrowth > MAX_GROWTH) misses.push('cost per message grows with the room');
    if (sizeRatio > MAX_SIZE_RATIO) misses.push(`saved size ratio ${sizeRatio.toFixed(2)} > ${MAX_SIZE_RATIO}`);
    console.log(`message-store: targets ${misses.length === 0 ? 'met' : `NOT met (${misses.join('; ')})`}`);
    if (misses.length > 0) process.exitCode = 1;
  });
}

main().catch((error) => {
  console.log(error instanceof Error ? error.stack : String(error));
  process.exit(1);
});
