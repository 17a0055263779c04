import { BadRequest, readJson, sendEmpty, sendError, sendJson } from '../http';
import type { RouteContext, Router } from '../router';
import type { ServiceState } from '../state';

import { objectBody, roomOf, signedIn, type ChatContext } from './guard';
import { seededRoomId } from './seed';

// The rooms' file systems, as far as messages read them: a few stored files served to signed-in members, the
// way markdown images in messages load them. A file can be told to answer with a redirect instead, as a storage
// link would, so tests can see where the credentials go.

// A 1×1 PNG.
export const PIXEL_PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
);

export const SEEDED_FILES: readonly { room: string; path: string }[] = [
  { room: 'general', path: 'images/pixel.png' },
  { room: 'general', path: 'images/chart.png' },
];

interface StoredFile {
  contentType: string;
  body: Buffer;
}

// Unversioned and versioned forms: message text may hold any of them.
const FS_PREFIXES = ['/api/fs', '/api/v1/fs', '/api/v2/fs'];
const OPERATIONS = ['read', 'download/data'];
// Deepest file path the routes take, in segments.
const MAX_DEPTH = 8;

const fileKey = (roomId: string, filePath: string) => `${roomId.toLowerCase()}\n${filePath}`;

function filePathOf(params: Record<string, string>): string {
  const segments: string[] = [];
  for (let i = 0; params[`p${i}`] !== undefined; i++) segments.push(params[`p${i}`]);
  return segments.join('/');
}

export function registerFileRoutes(router: Router, state: ServiceState, chat: ChatContext): void {
  const files = new Map<string, StoredFile>();
  const redirects = new Map<string, string>();
  state.onReset(() => {
    files.clear();
    redirects.clear();
    for (const { room, path } of SEEDED_FILES) files.set(fileKey(seededRoomId(room), path), { contentType: 'image/png', body: PIXEL_PNG });
  });

  const read = (ctx: RouteContext) => {
    const person = signedIn(chat, ctx);
    if (!person) return;
    const room = roomOf(chat, ctx, person.userId);
    if (!room) return;
    const key = fileKey(room.id, filePathOf(ctx.params));
    const file = files.get(key);
    if (!file) {
      sendError(ctx.res, 404, { error: 'File not found.', code: 'file_not_found' });
      return;
    }
    const location = redirects.get(key);
    if (location) {
      ctx.res.writeHead(302, { Location: location, 'Cache-Control': 'no-store' });
      ctx.res.end();
      return;
    }
    ctx.res.writeHead(200, { 'Content-Type': file.contentType, 'Content-Length': file.body.length, 'Cache-Control': 'private, no-store' });
    ctx.res.end(ctx.req.method === 'HEAD' ? undefined : file.body);
  };

  for (const prefix of FS_PREFIXES) {
    for (const operation of OPERATIONS) {
      for (let depth = 1; depth <= MAX_DEPTH; depth++) {
        const tail = Array.from({ length: depth }, (_, i) => `:p${i}`).join('/');
        router.get(`${prefix}/:roomId/${operation}/${tail}`, read);
      }
    }
  }

  // POST {room_id, path, location}: that stored file answers 302 to the location from now on.
  router.post('/__local/fs/redirect', async ({ req, res }) => {
    const body = objectBody(await readJson(req));
    const { room_id: roomId, path, location } = body;
    if (typeof roomId !== 'string' || typeof path !== 'string') throw new BadRequest('room_id and path are required');
    if (typeof location !== 'string' || !/^https?:\/\//.test(location)) throw new BadRequest('location must be an http or https URL');
    const key = fileKey(roomId, path.replace(/^\/+/, ''));
    if (!files.has(key)) throw new BadRequest('No such stored file');
    redirects.set(key, location);
    sendJson(res, 200, { redirects: redirects.size });
  });

  router.delete('/__local/fs/redirect', ({ res }) => {
    redirects.clear();
    sendEmpty(res);
  });
}
