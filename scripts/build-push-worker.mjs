// Bundles the push service worker (lib/push/worker) into one script at the site root of a web export, with the
// deployment's push configuration written in. The settings are read like the client's build-time settings: the
// environment first, then app.json's expo.extra.env; unset, they stay empty and the worker starts no push app.
// Usage: node scripts/build-push-worker.mjs <export folder>
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { build } from 'esbuild';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const out = process.argv[2];
if (!out) {
  console.error('usage: build-push-worker.mjs <export folder>');
  process.exit(2);
}

const PREFIX = 'EXPO_PUBLIC_FIREBASE_';
// EXPO_PUBLIC_FIREBASE_MESSAGING_SENDER_ID -> messagingSenderId, as lib/config/push.ts names them.
const field = (key) => key.slice(PREFIX.length).toLowerCase().replace(/_([a-z])/g, (_, c) => c.toUpperCase());

const extra = JSON.parse(readFileSync(path.join(root, 'app.json'), 'utf8')).expo?.extra?.env ?? {};
const config = {};
for (const source of [extra, process.env]) {
  for (const [key, value] of Object.entries(source)) {
    if (key.startsWith(PREFIX) && typeof value === 'string' && value !== '') config[field(key)] = value;
  }
}

await build({
  entryPoints: [path.join(root, 'lib/push/worker/serviceWorkerEntry.ts')],
  outfile: path.join(out, 'firebase-messaging-sw.js'),
  bundle: true,
  format: 'iife',
  target: 'es2020',
  minify: true,
  legalComments: 'none',
  define: { __PUSH_CONFIG__: JSON.stringify(config) },
  logLevel: 'warning',
});
