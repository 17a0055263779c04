import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { BadRequest, readBody, sendEmpty, sendError, sendJson } from '../http';
import type { RouteContext, Router } from '../router';
import type { ServiceState } from '../state';
import { SEEDED_WORKSPACE } from '../routes/workspaces';

import { signedIn, type ChatContext } from './guard';
import { parseMultipart } from './multipart';

// The workspace's own emoji: a public list (read before anyone is signed in to a room), the images, and uploads
// and deletions by signed-in members. Images live under the service's data folder, one file per emoji, named only
// by the checked emoji name and an extension chosen from the image type, so no request picks a path.

export const EMOJI_NAME_RE = /^[a-z0-9][a-z0-9_-]{0,63}$/;
export const MAX_EMOJI_BYTES = 256 * 1024;
const UPLOAD_TYPES: Readonly<Record<string, string>> = { 'image/png': 'png', 'image/gif': 'gif', 'image/jpeg': 'jpg', 'image/webp': 'webp' };

interface StoredEmoji {
  name: string;
  file: string;
  contentType: string;
  version: number;
  createdBy: string | null;
  createdAt: number;
}

const badge = (letter: string, fill: string) =>
  `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32"><rect width="32" height="32" rx="8" fill="${fill}"/><text x="16" y="22" font-family="sans-serif" font-size="18" font-weight="700" text-anchor="middle" fill="#fff">${letter}</text></svg>`;

export const SEEDED_EMOJIS: readonly { name: string; svg: string }[] = [
  { name: 'northwind', svg: badge('N', '#2563eb') },
  { name: 'shipit', svg: badge('S', '#16a34a') },
  { name: 'corvessa', svg: badge('C', '#7c3aed') },
];

const PUBLIC_BASE = '/api/v1/public/workspaces';
const BASE = '/api/v1/workspaces';

// Without a configured data folder, one temporary folder per process, removed when it exits.
let processDataDir: string | undefined;
let services = 0;
function defaultDataDir(): string {
  if (!processDataDir) {
    const dir = mkdtempSync(path.join(tmpdir(), 'corvessa-local-service-'));
    processDataDir = dir;
    process.once('exit', () => rmSync(dir, { recursive: true, force: true }));
  }
  return path.join(processDataDir, String(++services));
}

export function registerEmojiRoutes(router: Router, state: ServiceState, chat: ChatContext, dataDir?: string): void {
  const root = path.join(dataDir ?? defaultDataDir(), 'emojis');
  const emojis = new Map<string, StoredEmoji>();
  let version = 0;

  const fileOf = (name: string, extension: string) => {
    const file = path.join(root, `${name}.${extension}`);
    if (path.dirname(file) !== root) throw new BadRequest('Not a valid emoji name');
    return file;
  };

  state.onReset(() => {
    rmSync(root, { recursive: true, force: true });
    mkdirSync(root, { recursive: true });
    emojis.clear();
    for (const seeded of SEEDED_EMOJIS) {
      const file = fileOf(seeded.name, 'svg');
      writeFileSync(file, seeded.svg);
      emojis.set(seeded.name, { name: seeded.name, file, contentType: 'image/svg+xml', version: ++version, createdBy: null, createdAt: Date.now() });
    }
  });

  const workspaceOk = (ctx: RouteContext) => {
    if (ctx.params.ws === SEEDED_WORKSPACE.id) return true;
    sendError(ctx.res, 404, { error: 'Workspace not found', code: 'workspace_not_found' });
    return false;
  };
  const toWire = (emoji: StoredEmoji) => ({
    name: emoji.name,
    url: `${PUBLIC_BASE}/${SEEDED_WORKSPACE.id}/emojis/${emoji.name}/image?v=${emoji.version}`,
    version: emoji.version,
    created_by: emoji.createdBy,
    created_at: new Date(emoji.createdAt).toISOString(),
  });

  router.get(`${PUBLIC_BASE}/:ws/emojis`, (ctx) => {
    if (!workspaceOk(ctx)) return;
    sendJson(ctx.res, 200, { emojis: [...emojis.values()].sort((a, b) => a.name.localeCompare(b.name)).map(toWire) });
  });

  router.get(`${PUBLIC_BASE}/:ws/emojis/:name/image`, (ctx) => {
    if (!workspaceOk(ctx)) return;
    const emoji = emojis.get(ctx.params.name);
    if (!emoji) {
      sendError(ctx.res, 404, { error: 'No such emoji', code: 'emoji_not_found' });
      return;
    }
    const body = readFileSync(emoji.file);
    // An image only: never a document that runs script from this origin.
    ctx.res.writeHead(200, {
      'Content-Type': emoji.contentType,
      'Content-Length': String(body.length),
      'Content-Security-Policy': "default-src 'none'; style-src 'unsafe-inline'",
      'X-Content-Type-Options': 'nosniff',
      'Cache-Control': 'public, max-age=86400',
    });
    ctx.res.end(body);
  });

  router.post(`${BASE}/:ws/emojis`, async (ctx) => {
    const person = signedIn(chat, ctx);
    if (!person || !workspaceOk(ctx)) return;
    const parts = parseMultipart(await readBody(ctx.req, MAX_EMOJI_BYTES + 64 * 1024), ctx.req.headers['content-type']);
    const name = parts.find((p) => p.name === 'name' && p.filename === undefined)?.body.toString('utf8').trim() ?? '';
    const image = parts.find((p) => p.name === 'image' && p.filename !== undefined);
    if (!EMOJI_NAME_RE.test(name)) throw new BadRequest('Emoji names use lower-case letters, digits, "_" and "-" (at most 64)');
    if (!image) throw new BadRequest('Attach an image');
    const extension = UPLOAD_TYPES[(image.contentType ?? '').toLowerCase()];
    if (!extension) throw new BadRequest('The image must be PNG, GIF, JPEG or WebP');
    if (image.body.length === 0 || image.body.length > MAX_EMOJI_BYTES) throw new BadRequest(`The image must be at most ${MAX_EMOJI_BYTES / 1024} KB`);
    if (emojis.has(name)) {
      sendError(ctx.res, 409, { error: 'An emoji with this name already exists', code: 'emoji_exists' });
      return;
    }
    const file = fileOf(name, extension);
    writeFileSync(file, image.body);
    const emoji: StoredEmoji = { name, file, contentType: image.contentType!.toLowerCase(), version: ++version, createdBy: person.userId, createdAt: Date.now() };
    emojis.set(name, emoji);
    sendJson(ctx.res, 200, toWire(emoji));
  });

  router.delete(`${BASE}/:ws/emojis/:name`, (ctx) => {
    const person = signedIn(chat, ctx);
    if (!person || !workspaceOk(ctx)) return;
    const emoji = emojis.get(ctx.params.name);
    if (!emoji) {
      sendError(ctx.res, 404, { error: 'No such emoji', code: 'emoji_not_found' });
      return;
    }
    const wanted = ctx.url.searchParams.get('v');
    if (wanted !== null && wanted !== String(emoji.version)) {
      sendError(ctx.res, 409, { error: 'This emoji was changed; reload and try again', code: 'emoji_version_conflict' });
      return;
    }
    rmSync(emoji.file, { force: true });
    emojis.delete(emoji.name);
    sendEmpty(ctx.res);
  });
}
