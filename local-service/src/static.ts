import { promises as fs } from 'node:fs';
import path from 'node:path';
import type { ServerResponse } from 'node:http';
import { promisify } from 'node:util';
import { brotliCompress, constants as zlib, gzip } from 'node:zlib';

import { scriptSafeJson } from '../../lib/routes/smartBanner';

// Serves the static web build: the exact file, then "<path>.html", then the bracketed page of the folder, then
// the not-found page with 404. HTML pages get the runtime settings injected ahead of every other script.

const TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.map': 'application/json; charset=utf-8',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.jpeg': 'image/jpeg',
  '.gif': 'image/gif',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.webp': 'image/webp',
  '.ttf': 'font/ttf',
  '.otf': 'font/otf',
  '.woff': 'font/woff',
  '.woff2': 'font/woff2',
  '.wasm': 'application/wasm',
  '.txt': 'text/plain; charset=utf-8',
};

export function contentType(file: string): string {
  if (path.basename(file) === 'apple-app-site-association') return 'application/json';
  return TYPES[path.extname(file).toLowerCase()] ?? 'application/octet-stream';
}

async function isFile(file: string): Promise<boolean> {
  try {
    return (await fs.stat(file)).isFile();
  } catch {
    return false;
  }
}

async function bracketEntries(dir: string): Promise<{ files: string[]; dirs: string[] }> {
  try {
    const entries = await fs.readdir(dir, { withFileTypes: true });
    const isParam = (name: string) => name.startsWith('[') && !name.startsWith('[...');
    return {
      files: entries.filter((e) => e.isFile() && isParam(e.name) && e.name.endsWith('].html')).map((e) => e.name).sort(),
      dirs: entries.filter((e) => e.isDirectory() && isParam(e.name) && e.name.endsWith(']')).map((e) => e.name).sort(),
    };
  } catch {
    return { files: [], dirs: [] };
  }
}

async function resolvePage(dir: string, segments: string[]): Promise<string | undefined> {
  if (segments.length === 0) {
    const index = path.join(dir, 'index.html');
    return (await isFile(index)) ? index : undefined;
  }
  const [segment, ...rest] = segments;
  if (rest.length === 0) {
    for (const candidate of [path.join(dir, `${segment}.html`), path.join(dir, segment, 'index.html')]) {
      if (await isFile(candidate)) return candidate;
    }
  } else {
    const literal = await resolvePage(path.join(dir, segment), rest);
    if (literal) return literal;
  }
  const params = await bracketEntries(dir);
  if (rest.length === 0) {
    if (params.files.length) return path.join(dir, params.files[0]);
    for (const paramDir of params.dirs) {
      const index = path.join(dir, paramDir, 'index.html');
      if (await isFile(index)) return index;
    }
    return undefined;
  }
  for (const paramDir of params.dirs) {
    const found = await resolvePage(path.join(dir, paramDir), rest);
    if (found) return found;
  }
  return undefined;
}

// Only plain path segments: no dot segments, separators or NUL after decoding.
export function safeSegments(pathname: string): string[] | undefined {
  const segments: string[] = [];
  for (const raw of pathname.split('/')) {
    if (!raw) continue;
    let segment: string;
    try {
      segment = decodeURIComponent(raw);
    } catch {
      return undefined;
    }
    if (segment === '.' || segment === '..' || /[\\/\0]/.test(segment)) return undefined;
    segments.push(segment);
  }
  return segments;
}

export interface StaticResult {
  file: string;
  status: number;
}

export async function resolveStatic(root: string, pathname: string): Promise<StaticResult | undefined> {
  const segments = safeSegments(pathname);
  const notFound = path.join(root, '+not-found.html');
  if (!segments) return (await isFile(notFound)) ? { file: notFound, status: 404 } : undefined;
  const exact = path.join(root, ...segments);
  if (segments.length && exact.startsWith(root + path.sep) && (await isFile(exact))) return { file: exact, status: 200 };
  const page = await resolvePage(root, segments);
  if (page) return { file: page, status: 200 };
  return (await isFile(notFound)) ? { file: notFound, status: 404 } : undefined;
}

export function injectRuntimeEnv(html: string, env: Record<string, string>): string {
  const script = `<script>window.__RUNTIME_ENV__=${scriptSafeJson(env)};</script>`;
  const head = html.indexOf('<head>');
  if (head < 0) return script + html;
  const at = head + '<head>'.length;
  return html.slice(0, at) + script + html.slice(at);
}

// Compressed like a deployment's front end would: brotli or gzip by Accept-Encoding for the text-like types;
// images and fonts that are compressed already go as they are.
const INCOMPRESSIBLE = /^(image\/(png|jpeg|gif|webp)|font\/woff2?)$/;

export function isCompressible(type: string): boolean {
  return !INCOMPRESSIBLE.test(type.split(';')[0].trim());
}

export type ContentEncoding = 'br' | 'gzip';

// The coding the client weighs highest (brotli on a tie); none when it accepts neither.
export function chooseEncoding(acceptEncoding: string | undefined): ContentEncoding | undefined {
  if (!acceptEncoding) return undefined;
  const weights = new Map<string, number>();
  for (const part of acceptEncoding.split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    if (!name) continue;
    let q = 1;
    for (const param of params) {
      const [key, value] = param.trim().split('=');
      if (key === 'q') q = Number(value);
    }
    if (Number.isFinite(q)) weights.set(name.trim(), q);
  }
  const weight = (coding: ContentEncoding) => weights.get(coding) ?? weights.get('*') ?? 0;
  const br = weight('br');
  const gz = weight('gzip');
  if (br <= 0 && gz <= 0) return undefined;
  return br >= gz ? 'br' : 'gzip';
}

const brotli = promisify(brotliCompress);
const gzipAsync = promisify(gzip);

// Quality 9 keeps the first request of a large script well under a second; 11 costs seconds per megabyte.
export const BROTLI_QUALITY = 9;

function compress(body: Buffer, encoding: ContentEncoding): Promise<Buffer> {
  return encoding === 'br'
    ? brotli(body, { params: { [zlib.BROTLI_PARAM_QUALITY]: BROTLI_QUALITY, [zlib.BROTLI_PARAM_SIZE_HINT]: body.length } })
    : gzipAsync(body, { level: 9 });
}

// Each file is compressed once per coding and version (path, mtime, size; for pages also the injected settings,
// which depend on the address the client used). Bounded, oldest dropped, since pages vary with the Host header.
const CACHE_LIMIT = 512;
const compressed = new Map<string, Promise<Buffer>>();

function compressedBody(key: string, body: Buffer, encoding: ContentEncoding): Promise<Buffer> {
  let entry = compressed.get(key);
  if (!entry) {
    entry = compress(body, encoding);
    compressed.set(key, entry);
    entry.catch(() => compressed.delete(key));
    if (compressed.size > CACHE_LIMIT) compressed.delete(compressed.keys().next().value as string);
  }
  return entry;
}

export async function sendStatic(
  res: ServerResponse,
  result: StaticResult,
  env: Record<string, string>,
  headOnly: boolean,
  acceptEncoding?: string,
): Promise<void> {
  const type = contentType(result.file);
  const stat = await fs.stat(result.file);
  let body: Buffer = await fs.readFile(result.file);
  const isHtml = type.startsWith('text/html');
  const injected = isHtml ? JSON.stringify(env) : '';
  if (isHtml) body = Buffer.from(injectRuntimeEnv(body.toString('utf8'), env), 'utf8');
  const hashed = /-[0-9a-f]{32}\.js$/.test(result.file);
  const headers: Record<string, string | number> = {
    'Content-Type': type,
    'Cache-Control': isHtml ? 'no-cache' : hashed ? 'public, max-age=31536000, immutable' : 'public, max-age=300',
    'X-Content-Type-Options': 'nosniff',
  };
  if (isCompressible(type)) {
    headers.Vary = 'Accept-Encoding';
    const encoding = chooseEncoding(acceptEncoding);
    if (encoding) {
      body = await compressedBody(`${result.file}\0${stat.mtimeMs}\0${stat.size}\0${encoding}\0${injected}`, body, encoding);
      headers['Content-Encoding'] = encoding;
    }
  }
  headers['Content-Length'] = body.length;
  res.writeHead(result.status, headers);
  res.end(headOnly ? undefined : body);
}
