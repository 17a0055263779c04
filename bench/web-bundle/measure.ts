import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { get } from 'node:http';
import { brotliCompressSync, constants } from 'node:zlib';

import { startLocalService } from '../../local-service/src/server';

// Brotli size of the scripts each page lists (all it needs before its first render) beside the whole build's,
// and the bytes the local service actually sends a browser for them (its on-the-fly compression).

const DIST = path.resolve(__dirname, '..', '..', 'dist', 'web');
const LOGIN_TARGET_BYTES = 700 * 1024;

const cache = new Map<string, number>();
function brotliSize(file: string): number {
  let size = cache.get(file);
  if (size === undefined) {
    size = brotliCompressSync(readFileSync(file), { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
    cache.set(file, size);
  }
  return size;
}

function pageScripts(page: string): string[] {
  const html = readFileSync(path.join(DIST, page), 'utf8');
  return [...html.matchAll(/<script src="([^"]+)"/g)].map((m) => path.join(DIST, m[1]));
}

const kb = (bytes: number) => `${(bytes / 1024).toFixed(1)} KB`;

const jsDir = path.join(DIST, '_expo', 'static', 'js', 'web');
const allScripts = readdirSync(jsDir).filter((f) => f.endsWith('.js')).map((f) => path.join(jsDir, f));
const whole = allScripts.reduce((sum, file) => sum + brotliSize(file), 0);

// Bytes on the wire for one path, as a browser asking for brotli or gzip receives them.
function servedBytes(url: string): Promise<{ bytes: number; encoding: string }> {
  return new Promise((resolve, reject) => {
    get(url, { headers: { 'Accept-Encoding': 'gzip, deflate, br' } }, (res) => {
      let bytes = 0;
      res.on('data', (c: Buffer) => (bytes += c.length));
      res.on('end', () => resolve({ bytes, encoding: String(res.headers['content-encoding'] ?? 'identity') }));
    }).on('error', reject);
  });
}

async function main(): Promise<boolean> {
  const service = await startLocalService({ port: 0, distDir: DIST, quiet: true });
  let ok = true;
  try {
    for (const [route, page] of [['/login', 'login.html'], ['/h', 'h/index.html']] as const) {
      const scripts = pageScripts(page);
      const size = scripts.reduce((sum, file) => sum + brotliSize(file), 0);
      const ratio = size / whole;
      let line = `${route}: ${scripts.length} scripts, brotli ${kb(size)} of the whole build's ${kb(whole)} (ratio ${ratio.toFixed(3)})`;
      if (route === '/login') {
        const within = size <= LOGIN_TARGET_BYTES;
        ok &&= within;
        line += `; target at most ${kb(LOGIN_TARGET_BYTES)}: ${within ? 'met' : 'MISSED'}`;
      }
      console.log(line);
      let sent = 0;
      const encodings = new Set<string>();
      for (const file of scripts) {
        const served = await servedBytes(`${service.url}/${path.relative(DIST, file).split(path.sep).join('/')}`);
        sent += served.bytes;
        encodings.add(served.encoding);
      }
      console.log(`${route}: served by the local service as ${[...encodings].join(', ')}: ${kb(sent)}`);
    }
  } finally {
    await service.close();
  }
  console.log(`whole build: ${allScripts.length} scripts, brotli ${kb(whole)}`);
  return ok;
}

main().then(
  (ok) => process.exit(ok ? 0 : 1),
  (error: unknown) => {
    console.error(error);
    process.exit(1);
  },
);
