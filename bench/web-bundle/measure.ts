import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';

// Brotli size of the scripts each page lists (all it needs before its first render) beside the whole build's.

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

let ok = true;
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
}
console.log(`whole build: ${allScripts.length} scripts, brotli ${kb(whole)}`);
process.exit(ok ? 0 : 1);
