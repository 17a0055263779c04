import { createPublicKey, generateKeyPairSync, randomBytes } from 'node:crypto';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { startLocalService, type LocalService } from '../server';

import { parseSecretKey, publicKeyFile, verifyFile } from './signing';

// An unencrypted minisign secret-key file for a fresh key pair (the checksum is left zero: the service checks the
// key against its own public half instead).
function secretKeyFile(): { text: string; keyId: Buffer } {
  const { privateKey, publicKey } = generateKeyPairSync('ed25519');
  const seed = privateKey.export({ format: 'der', type: 'pkcs8' }).subarray(-32);
  const pub = publicKey.export({ format: 'der', type: 'spki' }).subarray(-32);
  const keyId = randomBytes(8);
  const raw = Buffer.concat([Buffer.from('Ed'), Buffer.from([0, 0]), Buffer.from('B2'), Buffer.alloc(48), keyId, seed, pub, Buffer.alloc(32)]);
  return { text: `untrusted comment: test key\n${raw.toString('base64')}\n`, keyId };
}

interface Manifest {
  version: string;
  platforms: Record<string, { url: string; signature?: string }>;
}

let dir: string;
let service: LocalService;
let keyId: Buffer;
let keyText: string;
const program = Buffer.from(Array.from({ length: 70000 }, (_, i) => (i * 31) & 0xff));

beforeAll(async () => {
  dir = mkdtempSync(path.join(tmpdir(), 'local-service-updates-'));
  const key = secretKeyFile();
  keyId = key.keyId;
  keyText = key.text;
  writeFileSync(path.join(dir, 'update.key'), key.text);
  writeFileSync(path.join(dir, 'corvessa'), program);
  service = await startLocalService({ port: 0, distDir: '/nonexistent', quiet: true, updates: { keyFile: path.join(dir, 'update.key') } });
});
afterAll(async () => {
  await service.close();
  rmSync(dir, { recursive: true, force: true });
});
afterEach(() => fetch(`${service.url}/__local/reset`, { method: 'POST' }));

const manifest = async () => (await (await fetch(`${service.url}/corvessa/latest/latest.json`)).json()) as Manifest;
const serve = (body: unknown) =>
  fetch(`${service.url}/__local/updates`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });

describe('update server', () => {
  test('by default it offers the client its own version and no Linux update', async () => {
    const m = await manifest();
    expect(m.version).toBe('1.243.1');
    expect(Object.keys(m.platforms).sort()).toEqual(['darwin-universal', 'windows-x86_64']);
  });

  test('a served program is the Linux update of that version, signed with the key; a tampered one fails verification', async () => {
    const publicKey = createPublicKey(parseSecretKey(keyText).privateKey);
    for (const tamper of [false, true]) {
      expect((await serve({ version: '1.244.0', program: path.join(dir, 'corvessa'), tamper })).status).toBe(200);
      const m = await manifest();
      expect(m.version).toBe('1.244.0');
      expect(m.platforms['windows-x86_64'].url).toContain('/downloads/');
      const linux = m.platforms['linux-x86_64'];
      expect(linux.url).toBe(`${service.url}/updates/corvessa_1.244.0_linux-x86_64`);
      const file = Buffer.from(await (await fetch(linux.url)).arrayBuffer());
      expect(file.length).toBe(program.length);
      const signature = Buffer.from(linux.signature ?? '', 'base64').toString('utf8');
      expect(signature).toMatch(/^untrusted comment: .*\n[A-Za-z0-9+/=]+\ntrusted comment: timestamp:\d+\tfile:corvessa_1\.244\.0_linux-x86_64\thashed\n/);
      expect(verifyFile(publicKey, keyId, file, signature)).toBe(!tamper);
      expect(verifyFile(publicKey, keyId, program, signature)).toBe(true);
    }
    const key = (await (await fetch(`${service.url}/__local/updates/key`)).json()) as { public_key: string };
    expect(key.public_key).toBe(publicKeyFile(parseSecretKey(keyText)));
  });

  test('reset and DELETE stop serving; unknown files are 404s', async () => {
    await serve({ version: '2.0.0', program: path.join(dir, 'corvessa') });
    expect((await fetch(`${service.url}/updates/corvessa_1.0.0_linux-x86_64`)).status).toBe(404);
    expect((await fetch(`${service.url}/__local/updates`, { method: 'DELETE' })).status).toBe(204);
    expect((await manifest()).version).toBe('1.243.1');
    expect((await fetch(`${service.url}/updates/corvessa_2.0.0_linux-x86_64`)).status).toBe(404);
  });

  test.each([
    [{ version: 'next', program: '/bin/true' }],
    [{ version: '1.244.0', program: 'relative/path' }],
    [{ version: '1.244.0', program: '/nonexistent/program' }],
    [{ version: '1.244.0', program: '/tmp' }],
    [{ version: '1.244.0', program: '/etc/hostname' }],
  ])('refuses %j', async (body) => {
    expect((await serve(body)).status).toBe(400);
  });

  test('without a signing key nothing can be served', async () => {
    const plain = await startLocalService({ port: 0, distDir: '/nonexistent', quiet: true });
    try {
      const r = await fetch(`${plain.url}/__local/updates`, { method: 'POST', body: JSON.stringify({ version: '1.244.0', program: path.join(dir, 'corvessa') }) });
      expect(r.status).toBe(400);
      expect((await fetch(`${plain.url}/__local/updates/key`)).status).toBe(404);
    } finally {
      await plain.close();
    }
  });
});
