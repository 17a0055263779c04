import { existsSync, readdirSync } from 'node:fs';
import path from 'node:path';

import type { Browser } from 'playwright-core';

import { startLocalService } from '../../local-service/src/server';

import { launchChromium } from './chromium';
import { registered, setCurrentFile, type TestContext } from './harness';
import { runInWorkers, workerCount } from './workers';

// Runs every e2e/browser/*.test.ts against a local service on a free port and headless Debian Chromium.
// Several files: each runs in a worker process of its own (its own service and browser), E2E_WORKERS at once.
// `run.ts <part>` runs the files whose names contain it; `run.ts --file <name> [--range from:to]` one file (or
// that share of its tests) in this process.
// Ends with "e2e-browser: N passed, N failed".

const ROOT = path.resolve(__dirname, '..', '..');
const DIST = path.join(ROOT, 'dist', 'web');
const TEST_TIMEOUT_MS = 60000;

function withTimeout<T>(promise: Promise<T>, ms: number, what: string): Promise<T> {
  let id: NodeJS.Timeout;
  const timer = new Promise<never>((_, reject) => {
    id = setTimeout(() => reject(new Error(`${what} timed out after ${ms} ms`)), ms);
  });
  return Promise.race([promise, timer]).finally(() => clearTimeout(id));
}

async function main(): Promise<number> {
  const args = process.argv.slice(2);
  const option = (name: string) => (args.includes(name) ? args[args.indexOf(name) + 1] : undefined);
  const only = option('--file');
  const range = option('--range');
  const filter = only === undefined ? args[0] : undefined;
  const files = readdirSync(__dirname)
    .filter((f) => f.endsWith('.test.ts'))
    .filter((f) => (only !== undefined ? f === only : !filter || f.includes(filter)))
    .sort();
  for (const file of files) {
    setCurrentFile(file);
    await import(path.join(__dirname, file));
  }

  if (!existsSync(path.join(DIST, 'index.html'))) {
    console.log(`dist/web is missing: run \`make web\` first`);
    console.log(`e2e-browser: 0 passed, ${Math.max(registered.length, 1)} failed`);
    return 1;
  }

  const workers = workerCount();
  if (only === undefined && registered.length > 1 && workers > 1) {
    const counts = files.map((file) => ({ file, tests: registered.filter((t) => t.file === file).length }));
    return runInWorkers(counts, workers, { script: __filename, label: 'e2e-browser' });
  }
  // A worker's share of one file: tests [from, to) in the order the file registers them.
  const [from, to] = range ? range.split(':').map(Number) : [0, registered.length];
  const selected = registered.slice(from, to);

  const service = await startLocalService({ port: 0, distDir: DIST, quiet: true });
  let browser: Browser | undefined;
  let passed = 0;
  let failed = 0;
  try {
    browser = await launchChromium(['--disable-quic']);
    for (const t of selected) {
      const started = Date.now();
      await fetch(`${service.url}/__local/reset`, { method: 'POST' });
      const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
      const ctx: TestContext = {
        baseUrl: service.url,
        service,
        browser,
        context,
        distDir: DIST,
        newPage: () => context.newPage(),
      };
      try {
        await withTimeout(t.run(ctx), TEST_TIMEOUT_MS, t.name);
        passed += 1;
        console.log(`  ✓ ${t.file} › ${t.name} (${Date.now() - started} ms)`);
      } catch (error) {
        failed += 1;
        console.log(`  ✗ ${t.file} › ${t.name}\n      ${error instanceof Error ? (error.stack ?? error.message) : String(error)}`);
      } finally {
        await context.close().catch(() => {});
      }
    }
  } catch (error) {
    console.log(`e2e-browser could not start: ${error instanceof Error ? error.message : String(error)}`);
    failed += Math.max(selected.length - passed - failed, 1);
  } finally {
    await browser?.close().catch(() => {});
    await service.close();
  }
  console.log(`e2e-browser: ${passed} passed, ${failed} failed`);
  return failed === 0 ? 0 : 1;
}

main().then(
  (code) => process.exit(code),
  (error) => {
    console.log(error instanceof Error ? error.stack : String(error));
    console.log('e2e-browser: 0 passed, 1 failed');
    process.exit(1);
  },
);
