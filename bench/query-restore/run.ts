// Benchmark: restoring a saved query cache of 5,000 queries against reading the same record
// straight from IndexedDB and parsing it, both in the same page of headless Chromium.
import path from 'node:path';

import { withBenchPage } from '../benchPage';

const QUERIES = Number(process.env.QUERIES ?? 5000);
const ROUNDS = Number(process.env.ROUNDS ?? 15);
const TARGET = 1.5;

interface Result {
  queries: number;
  bytes: number;
  restoreMs: number;
  floorMs: number;
  readMs: number;
}

async function main(): Promise<void> {
  await withBenchPage(path.join(__dirname, 'page.ts'), async (page) => {
    const r = await page.evaluate(
      ([q, n]) => (window as unknown as { runBench: (q: number, n: number) => Promise<Result> }).runBench(q, n),
      [QUERIES, ROUNDS] as const,
    );
    const ratio = r.restoreMs / r.floorMs;
    console.log(`query-restore: ${r.queries} queries, ${(r.bytes / 1024 / 1024).toFixed(2)} MiB saved record`);
    console.log(
      `query-restore: restore ${r.restoreMs.toFixed(1)} ms, IndexedDB read and JSON.parse ${r.floorMs.toFixed(1)} ms ` +
        `(read alone ${r.readMs.toFixed(1)} ms; medians of ${ROUNDS})`,
    );
    console.log(`query-restore: ratio ${ratio.toFixed(2)} (target <= ${TARGET}) ${ratio <= TARGET ? 'met' : 'NOT met'}`);
    if (ratio > TARGET) process.exitCode = 1;
  });
}

main().catch((error) => {
  console.log(error instanceof Error ? error.stack : String(error));
  process.exit(1);
});
