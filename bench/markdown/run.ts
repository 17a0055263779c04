// Benchmark: 1,000 varied messages through the whole message pipeline and view into the page, against the markdown
// engine alone on the same texts; a cached re-render; and pathological inputs at 16k, 32k and 64k characters, whose
// time must grow linearly.
import path from 'node:path';

import { withBenchPage } from '../benchPage';

const ROUNDS = Number(process.env.ROUNDS ?? 5);
// Targets: a message costs well under a frame to draw; the view costs a small multiple of the bare engine, which
// builds no React tree; and a pathological input four times as long takes at most about four times as long (a
// quadratic step would take sixteen).
const MAX_MS_PER_MESSAGE = 2;
const MAX_RATIO = 8;
const MAX_GROWTH_16K_TO_64K = 6;
const MAX_64K_MS = 100;

interface Result {
  messages: number;
  pipelineMs: number;
  cachedMs: number;
  engineMs: number;
  sizes: number[];
  pathological: Record<string, number[]>;
}

async function main(): Promise<void> {
  await withBenchPage(path.join(__dirname, 'page.tsx'), async (page) => {
    const r = await page.evaluate((n) => (window as unknown as { runBench: (n: number) => Result }).runBench(n), ROUNDS);

    const per = r.pipelineMs / r.messages;
    const ratio = r.pipelineMs / r.engineMs;
    console.log(`markdown: ${r.messages} messages through the pipeline and view in ${r.pipelineMs.toFixed(1)} ms (${(per * 1000).toFixed(0)} µs each)`);
    console.log(`markdown: the engine alone (marked to HTML into the page) ${r.engineMs.toFixed(1)} ms (${((r.engineMs / r.messages) * 1000).toFixed(0)} µs each), ratio ${ratio.toFixed(2)}`);
    console.log(`markdown: re-render with the preprocessing cache warm ${r.cachedMs.toFixed(1)} ms (${((r.cachedMs / r.messages) * 1000).toFixed(0)} µs each)`);
    const misses: string[] = [];
    for (const [name, times] of Object.entries(r.pathological)) {
      const growth = times[2] / Math.max(times[0], 0.1);
      console.log(`markdown: ${name}: ${r.sizes.map((s, i) => `${s / 1000}k ${times[i].toFixed(2)} ms`).join(', ')}; 16k to 64k x${growth.toFixed(2)}`);
      // Below a millisecond or two the clock's grain decides the ratio, so only slower inputs are held to it.
      if (times[2] > 2 && growth > MAX_GROWTH_16K_TO_64K) misses.push(`${name} grows x${growth.toFixed(2)} from 16k to 64k`);
      if (times[2] > MAX_64K_MS) misses.push(`${name} takes ${times[2].toFixed(1)} ms at 64k`);
    }
    if (per > MAX_MS_PER_MESSAGE) misses.push(`${per.toFixed(2)} ms a message > ${MAX_MS_PER_MESSAGE}`);
    if (ratio > MAX_RATIO) misses.push(`ratio ${ratio.toFixed(2)} > ${MAX_RATIO}`);
    console.log(`markdown: targets ${misses.length === 0 ? 'met' : `NOT met (${misses.join('; ')})`}`);
    if (misses.length > 0) process.exitCode = 1;
  });
}

main().catch((error) => {
  console.log(error instanceof Error ? error.stack : String(error));
  process.exit(1);
});
