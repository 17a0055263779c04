import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import Constants from 'expo-constants';

import { getEnvConfig } from './env';
import { PUSH_CONFIG_KEYS, isPushConfigured, type PushConfig } from './push';

jest.mock('expo-constants', () => ({ __esModule: true, default: { expoConfig: { extra: {} } } }));

const constants = Constants as unknown as { expoConfig: { extra?: Record<string, unknown> } };
const fields = Object.keys(PUSH_CONFIG_KEYS) as (keyof PushConfig)[];
// Every setting with a value of its own name, as a deployment would give them.
const settings = Object.fromEntries(fields.map((field) => [PUSH_CONFIG_KEYS[field], `value-of-${field}`]));

afterEach(() => {
  delete window.__RUNTIME_ENV__;
  constants.expoConfig.extra = {};
});

test('unset, the push configuration is empty and push counts as not configured', () => {
  const { push } = getEnvConfig();
  expect(Object.values(push).every((value) => value === '')).toBe(true);
  expect(isPushConfigured(push)).toBe(false);
});

test('the settings come from the runtime first, then the build-time extras', () => {
  constants.expoConfig.extra = { env: { ...settings, [PUSH_CONFIG_KEYS.vapidKey]: 'from-build' } };
  window.__RUNTIME_ENV__ = { [PUSH_CONFIG_KEYS.apiKey]: 'from-runtime' };
  const { push } = getEnvConfig();
  expect(push).toMatchObject({ apiKey: 'from-runtime', vapidKey: 'from-build', projectId: 'value-of-projectId' });
  expect(isPushConfigured(push)).toBe(true);
});

test.each(['apiKey', 'projectId', 'messagingSenderId', 'appId', 'vapidKey'] as const)('without %s push is not configured', (field) => {
  const config = Object.fromEntries(fields.map((f) => [f, f === field ? '' : 'x'])) as unknown as PushConfig;
  expect(isPushConfigured(config)).toBe(false);
});

test('the web build writes the same settings into the push worker, under the names the client uses', () => {
  const out = mkdtempSync(path.join(tmpdir(), 'push-worker-'));
  try {
    const root = path.resolve(__dirname, '..', '..');
    const built = spawnSync('node', [path.join(root, 'scripts', 'build-push-worker.mjs'), out], { env: { ...process.env, ...settings }, encoding: 'utf8' });
    expect(built.stderr).toBe('');
    expect(built.status).toBe(0);
    const script = readFileSync(path.join(out, 'firebase-messaging-sw.js'), 'utf8');
    for (const field of fields) expect(script).toContain(`${field}:"value-of-${field}"`);
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
});
