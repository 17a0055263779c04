import { BadRequest, readBody, readJson, sendEmpty, sendError, sendJson } from '../http';
import type { RouteContext, Router } from '../router';
import type { ServiceState } from '../state';

import { objectBody, roomOf, signedIn, type ChatContext } from './guard';
import { parseMultipart } from './multipart';
import { seededRoomId } from './seed';

// The rooms' file systems, as far as messages read them: a few stored files served to signed-in members, the
// way markdown images in messages load them, and files members upload (a composer's attachments). A file can be
// told to answer with a redirect instead, as a storage link would, so tests can see where the credentials go.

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

// Largest upload body taken; the real service streams far larger files to storage.
export const MAX_UPLOAD_BODY_BYTES = 64 * 1024 * 1024;
const MAX_UPLOAD_FILES = 1000;

const fileKey = (roomId: string, filePath: string) => `${roomId.toLowerCase()}\n${filePath}`;

/**
 * A room path from user-given text: decoded, trimmed, and without empty, "." and ".." segments, NUL characters
 * or backslashes (read as separators), so an upload can never land outside the room's tree.
 */
export function normalizeRoomPath(text: string): string {
  let decoded = text;
  try {
    decoded = decodeURIComponent(text);
  } catch {
    // kept as given
  }
  return decoded
    .replace(/\0/g, '')
    .split(/[/\\]/)
    .map((s) => s.trim())
    .filter((s) => s !== '' && s !== '.' && s !== '..')
    .join('/');
}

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
  chat.files = {
    read: (roomId, path) => files.get(fileKey(roomId, path)),
    write: (roomId, path, file) => void files.set(fileKey(roomId, path), file),
  };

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

  // Multipart: one "files" part per file (its file name may hold folders) and an optional "upload_path".
  const upload = async (ctx: RouteContext) => {
    const person = signedIn(chat, ctx);
    if (!person) return;
    const room = roomOf(chat, ctx, person.userId);
    if (!room) return;
    const parts = parseMultipart(await readBody(ctx.req, MAX_UPLOAD_BODY_BYTES), ctx.req.headers['content-type']);
    const folderPart = parts.find((p) => p.name === 'upload_path' && p.filename === undefined);
    const folder = folderPart ? normalizeRoomPath(folderPart.body.toString('utf8')) : '';
    const fileParts = parts.filter((p) => p.name === 'files' && p.filename !== undefined);
    if (fileParts.length === 0) throw new BadRequest('No files were sent');
    if (fileParts.length > MAX_UPLOAD_FILES) throw new BadRequest(`You can only upload up to ${MAX_UPLOAD_FILES} files at once`);
    const planned = fileParts.map((part) => {
      const name = normalizeRoomPath(part.filename!);
      if (!name) throw new BadRequest(`${part.filename} has an invalid upload path`);
      const path = [folder, name].filter(Boolean).join('/');
      if (path.split('/').length > MAX_DEPTH) throw new BadRequest(`${part.filename} is nested too deeply`);
      return { part, path };
    });
    for (const { part, path } of planned) {
      files.set(fileKey(room.id, path), { contentType: part.contentType || 'application/octet-stream', body: Buffer.from(part.body) });
    }
    sendJson(ctx.res, 200, {
      uploaded_files: planned.map(({ part, path }) => ({ filename: path.split('/').pop(), path, size: part.body.length, type: 'file' })),
    });
  };
  for (const prefix of FS_PREFIXES) router.post(`${prefix}/:roomId/upload_folder`, upload);

  // Existence of several stored files at once ({paths} -> {files: {path: exists}}); the keys come back as asked.
  const checkFiles = async (ctx: RouteContext) => {
    const person = signedIn(chat, ctx);
    if (!person) return;
    const room = roomOf(chat, ctx, person.userId);
    if (!room) return;
    const { paths } = objectBody(await readJson(ctx.req));
    if (!Array.isArray(paths) || paths.some((p) => typeof p !== 'string') || paths.length > MAX_UPLOAD_FILES) {
      throw new BadRequest(`paths must be a list of at most ${MAX_UPLOAD_FILES} texts`);
    }
    const found: Record<string, boolean> = {};
    for (const path of paths as string[]) found[path] = files.has(fileKey(room.id, normalizeRoomPath(path)));
    sendJson(ctx.res, 200, { files: found });
  };

  // One folder's entries: its files and the folders below it (folders exist as long as a file is inside).
  const listDir = (ctx: RouteContext) => {
    const person = signedIn(chat, ctx);
    if (!person) return;
    const room = roomOf(chat, ctx, person.userId);
    if (!room) return;
    const folder = normalizeRoomPath(filePathOf(ctx.params));
    const prefix = `${fileKey(room.id, folder)}${folder ? '/' : ''}`;
    const entries = new Map<string, { name: string; path: string; type: 'file' | 'folder'; size?: number }>();
    for (const [key, file] of files) {
      if (!key.startsWith(prefix)) continue;
      const rest = key.slice(prefix.length).split('/');
      const name = rest[0];
      const path = [folder, name].filter(Boolean).join('/');
      if (rest.length === 1) entries.set(name, { name, path, type: 'file', size: file.body.length });
      else if (!entries.has(name)) entries.set(name, { name, path, type: 'folder' });
    }
    if (folder && entries.size === 0) {
      sendError(ctx.res, 404, { error: 'Folder not found.', code: 'file_not_found' });
      return;
    }
    sendJson(ctx.res, 200, { files: [...entries.values()].sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0)) });
  };

  // {file_paths}: removes those files (a folder path removes everything inside it).
  const deleteFiles = async (ctx: RouteContext) => {
    const person = signedIn(chat, ctx);
    if (!person) return;
    const room = roomOf(chat, ctx, person.userId);
    if (!room) return;
    const { file_paths: paths } = objectBody(await readJson(ctx.req));
    if (!Array.isArray(paths) || paths.some((p) => typeof p !== 'string')) throw new BadRequest('file_paths must be a list of texts');
    let deleted = 0;
    for (const raw of paths as string[]) {
      const path = normalizeRoomPath(raw);
      if (!path) continue;
      const key = fileKey(room.id, path);
      for (const stored of [...files.keys()]) {
        if (stored !== key && !stored.startsWith(`${key}/`)) continue;
        files.delete(stored);
        redirects.delete(stored);
        deleted += 1;
      }
    }
    sendJson(ctx.res, 200, { deleted });
  };

  for (const prefix of FS_PREFIXES) {
    router.post(`${prefix}/:roomId/check_files`, checkFiles);
    router.delete(`${prefix}/:roomId/delete`, deleteFiles);
    router.get(`${prefix}/:roomId/list_dir`, listDir);
    for (let depth = 1; depth <= MAX_DEPTH; depth++) {
      router.get(`${prefix}/:roomId/list_dir/${Array.from({ length: depth }, (_, i) => `:p${i}`).join('/')}`, listDir);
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
