// Benchmark: restoring a saved query cache of 5,000 queries against reading the same record
// straight from IndexedDB, both in the same page of headless Chromium.
import { build } from 'esbuild';
import { chromium } from 'playwright-core';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const QUERIES = Number(process.env.QUERIES ?? 5000);
const ROUNDS = Number(process.env.ROUNDS ?? 9);
const TARGET = 1.5;

const bundle = await build({
  entryPoints: [path.join(here, 'page.ts')],
  absWorkingDir: root,
  bundle: true,
  write: false,
  format: 'iife',
  platform: 'browser',
  minify: true,
  alias: { 'react-native': 'react-native-web' },
  define: { __DEV__: 'false', 'process.env.NODE_ENV': '"production"', 'process.env.EXPO_OS': '"web"' },
  loader: { '.js': 'jsx' },
  resolveExtensions: ['.web.tsx', '.web.ts', '.web.js', '.tsx', '.ts', '.js', '.jsx', '.json'],
  // Some dependencies read process.env at run time.
  banner: { js: 'var process = { env: { NODE_ENV: "production", EXPO_OS: "web" } };' },
  logLevel: 'warning',
});
const script = bundle.outputFiles[0].text;

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  args: ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
try {
  const page = await browser.newPage();
  const origin = 'http://bench.invalid';
  await page.route(`${origin}/**`, (route) => {
    const url = new URL(route.request().url());
    if (url.pathname === '/bench.js') return route.fulfill({ contentType: 'text/javascript', body: script });
    return route.fulfill({ contentType: 'text/html', body: '<!doctype html><html><body><script src="/bench.js"></script></body></html>' });
  });
  await page.goto(`${origin}/`);
  await page.waitForFunction(() => typeof window.runBench === 'function');
  const r = await page.evaluate(([q, n]) => window.runBench(q, n), [QUERIES, ROUNDS]);
  const ratio = r.restoreMs / r.rawMs;
  console.log(`query-restore: ${r.queries} queries, ${(r.bytes / 1024 / 1024).toFixed(2)} MiB saved record`);
  console.log(`query-restore: restore ${r.restoreMs.toFixed(1)} ms, raw IndexedDB read ${r.rawMs.toFixed(1)} ms (median of ${ROUNDS})`);
  console.log(`query-restore: ratio ${ratio.toFixed(2)} (target <= ${TARGET}) ${ratio <= TARGET ? 'met' : 'NOT met'}`);
} finally {
  await browser.close();
}
