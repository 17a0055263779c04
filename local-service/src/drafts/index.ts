import { BadRequest, readJson, sendEmpty, sendError, sendJson } from '../http';
import type { Router } from '../router';
import type { ChatContext } from '../chat/guard';
import { decodeCursor, encodeCursor, objectBody, roomHandler, signedIn } from '../chat/guard';
import type { ServiceState } from '../state';

import { DraftStore, type StoredAttachment, type StoredDraft } from './store';

// GET/PUT /api/v1/drafts/:roomId (reply_root_id for a thread) and GET /api/v1/drafts, for the signed-in person.
// A send with draft_sync_enabled closes the draft's generation. Loopback controls read what was written and force
// a conflict.

export const DRAFTS_PAGE_SIZE = 20;
const MAX_DRAFT_MESSAGE = 128000;

interface RecordedPut {
  user_id: string;
  channel_id: string;
  body: Record<string, unknown>;
  status: number;
  code?: string;
}

const wire = (d: StoredDraft) => ({
  channel_id: d.channelId,
  reply_root_id: d.replyRootId,
  message: d.message,
  attachments: d.attachments,
  model: d.model,
  reasoning_effort: d.reasoningEffort,
  revision: d.revision,
  updated_at: d.updatedAt,
});

function attachmentsOf(value: unknown): StoredAttachment[] {
  if (value === undefined) return [];
  if (!Array.isArray(value)) throw new BadRequest('attachments must be a list');
  return value.map((a) => {
    if (typeof a !== 'object' || a === null || typeof (a as { path?: unknown }).path !== 'string') throw new BadRequest('each attachment needs a path');
    const item = a as Record<string, unknown>;
    return { filename: String(item.filename ?? ''), path: String(item.path).replace(/^\/+/, ''), type: String(item.type ?? 'file') };
  });
}

function revisionOf(value: unknown, name: string): number {
  if (!Number.isInteger(value) || (value as number) < 0) throw new BadRequest(`${name} must be a whole number`);
  return value as number;
}

export function registerDraftRoutes(router: Router, state: ServiceState, chat: ChatContext): { onSend(roomId: string, userId: string, args: Record<string, unknown>): void } {
  let store = new DraftStore();
  let puts: RecordedPut[] = [];
  let forced: { code: 'DRAFT_CONFLICT' | 'DRAFT_GENERATION_CLOSED'; remaining: number }[] = [];
  let delayed: { ms: number; remaining: number } | null = null;
  state.onReset(() => {
    store = new DraftStore();
    puts = [];
    forced = [];
    delayed = null;
  });

  const replyRootOf = (url: URL): string | null => {
    const value = url.searchParams.get('reply_root_id');
    return value ? value.toLowerCase() : null;
  };

  router.get('/api/v1/drafts/:roomId', roomHandler(chat, 'member', ({ res, url }, room, userId) => {
    const draft = store.get(userId, room.id, replyRootOf(url));
    if (!draft) {
      sendError(res, 404, { error: 'No draft here.', code: 'draft_not_found' });
      return;
    }
    sendJson(res, 200, { draft: wire(draft) });
  }));

  router.put('/api/v1/drafts/:roomId', roomHandler(chat, 'member', async ({ req, res }, room, userId) => {
    const body = objectBody(await readJson(req));
    if (delayed) {
      const { ms } = delayed;
      delayed.remaining -= 1;
      if (delayed.remaining <= 0) delayed = null;
      await new Promise((resolve) => setTimeout(resolve, ms));
    }
    const operation = body.operation;
    if (operation !== 'save' && operation !== 'clear') throw new BadRequest('operation must be "save" or "clear"');
    const message = body.message ?? '';
    if (typeof message !== 'string') throw new BadRequest('message must be text');
    if (message.length > MAX_DRAFT_MESSAGE) throw new BadRequest(`message can hold at most ${MAX_DRAFT_MESSAGE} characters`);
    const replyRootId = typeof body.reply_root_id === 'string' && body.reply_root_id ? body.reply_root_id.toLowerCase() : null;
    const baseRevision = revisionOf(body.base_revision, 'base_revision');
    const generationRevision = operation === 'clear' ? revisionOf(body.generation_revision, 'generation_revision') : undefined;
    const record = (status: number, code?: string) => {
      puts.push({ user_id: userId, channel_id: room.id, body: structuredClone(body), status, ...(code ? { code } : {}) });
    };
    const force = forced[0];
    if (force) {
      force.remaining -= 1;
      if (force.remaining <= 0) forced.shift();
      // As if another device had just written (or sent) the draft.
      const current = force.code === 'DRAFT_CONFLICT' ? store.bump(userId, room.id, replyRootId) : store.closeGeneration(userId, room.id, replyRootId) ?? store.bump(userId, room.id, replyRootId, '');
      record(409, force.code);
      sendJson(res, 409, { error: 'The draft changed elsewhere.', code: force.code, draft: wire(current) });
      return;
    }
    const outcome = store.write(userId, room.id, replyRootId, {
      operation,
      baseRevision,
      generationRevision,
      message,
      attachments: attachmentsOf(body.attachments),
      model: typeof body.model === 'string' ? body.model : undefined,
      reasoningEffort: typeof body.reasoning_effort === 'string' ? body.reasoning_effort : undefined,
    });
    if (!outcome.ok) {
      record(409, outcome.code);
      sendJson(res, 409, { error: 'The draft changed elsewhere.', code: outcome.code, draft: outcome.draft ? wire(outcome.draft) : null });
      return;
    }
    record(200);
    sendJson(res, 200, { draft: wire(outcome.draft) });
  }));

  router.get('/api/v1/drafts', ({ req, res, url, params }) => {
    const person = signedIn(chat, { req, res, url, params });
    if (!person) return;
    const offset = decodeCursor(url.searchParams.get('cursor'), (v): v is number => Number.isInteger(v) && (v as number) >= 0) ?? 0;
    const all = store.list(person.userId).filter((d) => chat.store().rooms.has(d.channelId));
    const page = all.slice(offset, offset + DRAFTS_PAGE_SIZE);
    const rooms = chat.store().rooms;
    sendJson(res, 200, {
      drafts: page.map((d) => {
        const root = d.replyRootId ? rooms.get(d.channelId)?.messages.get(d.replyRootId) : undefined;
        const rootText = root?.content.find((c) => c.type === 'text') as { text?: string } | undefined;
        return {
          ...wire(d),
          reply_root_preview: rootText?.text?.slice(0, 200) ?? null,
          message_preview: d.message.slice(0, 200),
          attachment_names: d.attachments.slice(0, 3).map((a) => a.filename),
          attachment_count: d.attachments.length,
        };
      }),
      next_cursor: offset + DRAFTS_PAGE_SIZE < all.length ? encodeCursor(offset + DRAFTS_PAGE_SIZE) : null,
    });
  });

  // ---- control (loopback only, like every /__local/ route)

  router.get('/__local/drafts', ({ res }) => sendJson(res, 200, { drafts: [...store.drafts.values()].map((d) => ({ ...wire(d), user_id: d.userId, generation_start: d.generationStart })) }));
  router.get('/__local/drafts/puts', ({ res }) => sendJson(res, 200, { puts }));
  router.delete('/__local/drafts/puts', ({ res }) => {
    puts = [];
    sendEmpty(res);
  });
  // The next `count` writes are refused with `code`, as if another device had written (or sent) the draft.
  router.post('/__local/drafts/force', async ({ req, res }) => {
    const body = objectBody(await readJson(req));
    if (body.code !== 'DRAFT_CONFLICT' && body.code !== 'DRAFT_GENERATION_CLOSED') throw new BadRequest('code must be DRAFT_CONFLICT or DRAFT_GENERATION_CLOSED');
    const count = body.count === undefined ? 1 : Number(body.count);
    if (!Number.isInteger(count) || count < 1 || count > 1000) throw new BadRequest('count must be a whole number from 1 to 1000');
    forced.push({ code: body.code, remaining: count });
    sendJson(res, 200, { forced });
  });
  // The next `count` writes answer only after `ms` (a write still running when the user sends).
  router.post('/__local/drafts/delay', async ({ req, res }) => {
    const body = objectBody(await readJson(req));
    const ms = Number(body.ms);
    const count = body.count === undefined ? 1 : Number(body.count);
    if (!Number.isInteger(ms) || ms < 0 || ms > 60000) throw new BadRequest('ms must be a whole number from 0 to 60000');
    if (!Number.isInteger(count) || count < 1 || count > 1000) throw new BadRequest('count must be a whole number from 1 to 1000');
    delayed = { ms, remaining: count };
    sendEmpty(res);
  });
  // Another device sent the draft: its generation closes.
  router.post('/__local/drafts/close', async ({ req, res }) => {
    const body = objectBody(await readJson(req));
    if (typeof body.user_id !== 'string' || typeof body.channel_id !== 'string') throw new BadRequest('user_id and channel_id are required');
    const replyRootId = typeof body.reply_root_id === 'string' && body.reply_root_id ? body.reply_root_id.toLowerCase() : null;
    const draft = store.closeGeneration(body.user_id, body.channel_id.toLowerCase(), replyRootId);
    sendJson(res, 200, { draft: draft ? wire(draft) : null });
  });

  return {
    onSend(roomId, userId, args) {
      if (args.draft_sync_enabled !== true) return;
      const replyRootId = typeof args.thread_root_id === 'string' && args.thread_root_id ? args.thread_root_id.toLowerCase() : null;
      store.closeGeneration(userId, roomId, replyRootId);
    },
  };
}
