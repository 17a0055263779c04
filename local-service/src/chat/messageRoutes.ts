import { randomUUID } from 'node:crypto';

import { BadRequest, readJson, sendEmpty, sendError, sendJson } from '../http';
import type { RouteContext, Router } from '../router';

import {
  boolParam,
  decodeCursor,
  encodeCursor,
  intParam,
  messageOf,
  objectBody,
  requiredString,
  roomOf,
  signedIn,
  type ChatContext,
} from './guard';
import { mayDeleteMessage, mayEditMessage } from './actionRoutes';
import { fileItemOf } from './gateway';
import { isRoot, type ChatMessage, type ContentItem, type Room } from './model';
import { pageOf, PAGE_LIMIT_MAX, type Direction } from './store';
import { displayName, messageToWire, replyMetadataOf } from './wire';

// The messages API under /api/v1/messages: history pages, one message, edits, deletes, reactions, bookmarks and
// feedback. Literal paths are registered before the ":messageId" ones they would otherwise match.

const BASE = '/api/v1/messages';
const DIRECTIONS: readonly Direction[] = ['before', 'after', 'around'];
const FEEDBACK_ISSUES = ['bug', 'factually_incorrect', 'incomplete_response', 'memory', 'report', 'other'];
const BOOKMARK_SCOPES: Record<string, Room['kind'] | undefined> = { all: undefined, threads: 'THREAD', channels: 'CHANNEL', dms: 'DM' };
export const DEFAULT_PAGE_LIMIT = 50;

const isPosition = (value: unknown): value is [number, string] =>
  Array.isArray(value) && value.length === 2 && typeof value[0] === 'number' && typeof value[1] === 'string';

// The next edits refused, for tests of the client's rollback.
interface EditRefusal {
  status: number;
  error: string;
  remaining: number;
}

export const MAX_EDIT_FILES = 1000;

/** The file items an edit keeps: those of the message named by existing_attachments, by storage path or id. */
function keptFileItems(message: ChatMessage, existing: unknown[] | undefined): ContentItem[] {
  const files = message.content.filter((item) => item.type === 'file' || item.type === 'media');
  if (existing === undefined) return files;
  const named = new Set<string>();
  for (const entry of existing) {
    if (typeof entry === 'string') named.add(entry.replace(/^\/+/, ''));
    else if (entry && typeof entry === 'object') {
      for (const key of ['storage_path', 'attachment_id', 'path']) {
        const value = (entry as Record<string, unknown>)[key];
        if (typeof value === 'string') named.add(value.replace(/^\/+/, ''));
      }
    }
  }
  return files.filter((item) => [item.storage_path, item.attachment_id].some((v) => typeof v === 'string' && named.has(v.replace(/^\/+/, ''))));
}

export function registerMessageRoutes(router: Router, chat: ChatContext): { reset(): void } {
  let editRefusals: EditRefusal[] = [];
  const member = (ctx: RouteContext, handle: (room: Room, userId: string) => void | Promise<void>) => {
    const person = signedIn(chat, ctx);
    if (!person) return;
    const room = roomOf(chat, ctx, person.userId);
    if (!room) return;
    return handle(room, person.userId);
  };

  const history = (ctx: RouteContext, room: Room, userId: string, threadRootId?: string) => {
    const store = chat.store();
    const q = ctx.url.searchParams;
    const limit = intParam(q.get('limit'), DEFAULT_PAGE_LIMIT, 1, PAGE_LIMIT_MAX, 'limit');
    const direction = (q.get('direction') || 'before') as Direction;
    if (!DIRECTIONS.includes(direction)) throw new BadRequest('direction must be before, after or around');
    const anchor = q.get('anchor_message_id')?.toLowerCase() || undefined;
    if (direction !== 'before' && !anchor) throw new BadRequest(`anchor_message_id is required with direction ${direction}`);
    boolParam(q.get('include_deleted'), 'include_deleted');
    const repliesView = boolParam(q.get('replies_view'), 'replies_view') ?? store.repliesOn(room);
    let root: ChatMessage | undefined;
    if (threadRootId) {
      root = messageOf(ctx, room, threadRootId);
      if (!root) return;
      if (!isRoot(root)) throw new BadRequest('That message is a reply, not the start of a thread');
    }
    const page = pageOf(store.historyIds(room, repliesView, root?.id), limit, direction, anchor);
    const membershipOf = (root: ChatMessage) => {
      const membership = store.replyMembership(room, root.id, userId);
      return {
        last_read_message_id: membership?.lastReadMessageId ?? null,
        notification_level: membership?.level ?? (root.userId === userId ? 'FOLLOWING' : 'MUTED'),
      };
    };
    // A thread's root carries the reader's own membership: whether they follow its replies.
    const withMembership = (message: ChatMessage) => {
      const wire = messageToWire(store, room, message);
      if (wire.reply_metadata) wire.reply_membership = membershipOf(message);
      return wire;
    };
    const conversation: Record<string, unknown> = {
      messages: page.ids.map((id) => withMembership(room.messages.get(id)!)),
      next_before_message_id: page.nextBeforeMessageId,
      next_after_message_id: page.nextAfterMessageId,
    };
    if (root) {
      conversation.reply_root_message = { ...messageToWire(store, room, root), reply_membership: membershipOf(root) };
    }
    sendJson(ctx.res, 200, {
      success: true,
      conversation,
      next_before_message_id: page.nextBeforeMessageId,
      next_after_message_id: page.nextAfterMessageId,
    });
  };

  router.get(`${BASE}/bookmarks`, (ctx) => {
    const person = signedIn(chat, ctx);
    if (!person) return;
    const store = chat.store();
    const q = ctx.url.searchParams;
    const scope = q.get('scope') || 'all';
    if (!(scope in BOOKMARK_SCOPES)) throw new BadRequest('scope must be all, threads, channels or dms');
    const limit = intParam(q.get('limit'), 20, 1, 100, 'limit');
    const after = decodeCursor(q.get('cursor'), isPosition);
    const kind = BOOKMARK_SCOPES[scope];
    const visible = store
      .bookmarksOf(person.userId)
      .filter((b) => {
        const room = store.rooms.get(b.roomId);
        return room && store.isMember(room, person.userId) && room.messages.has(b.messageId) && (!kind || room.kind === kind);
      })
      .sort((a, b) => b.at - a.at || (a.id < b.id ? 1 : -1));
    const start = after ? visible.findIndex((b) => b.at < after[0] || (b.at === after[0] && b.id < after[1])) : 0;
    const page = start < 0 ? [] : visible.slice(start, start + limit);
    const hasMore = start >= 0 && start + limit < visible.length;
    const last = page[page.length - 1];
    sendJson(ctx.res, 200, {
      bookmarks: page.map((b) => {
        const room = store.rooms.get(b.roomId)!;
        const message = room.messages.get(b.messageId)!;
        return {
          id: b.id,
          message_id: b.messageId,
          channel_id: room.id,
          channel_name: displayName(store, room, person.userId),
          channel_type: room.kind === 'DM' ? 'direct_message' : room.kind === 'THREAD' ? 'thread' : 'channel',
          thread_root_id: message.threadRootId,
          created_at: new Date(b.at).toISOString(),
          message: messageToWire(store, room, message),
        };
      }),
      has_more: hasMore,
      next_cursor: hasMore && last ? encodeCursor([last.at, last.id]) : null,
    });
  });

  router.get(`${BASE}/:roomId/history`, (ctx) => member(ctx, (room, userId) => history(ctx, room, userId)));

  router.get(`${BASE}/:roomId/replies/:threadRootId/history`, (ctx) =>
    member(ctx, (room, userId) => history(ctx, room, userId, ctx.params.threadRootId)),
  );

  router.get(`${BASE}/:roomId/bookmarks/ids`, (ctx) =>
    member(ctx, (room, userId) => {
      const store = chat.store();
      const ids = store
        .bookmarksOf(userId)
        .filter((b) => b.roomId === room.id && room.messages.has(b.messageId))
        .map((b) => b.messageId);
      sendJson(ctx.res, 200, { message_ids: ids });
    }),
  );

  router.get(`${BASE}/:roomId/messages/:messageId/permissions`, (ctx) =>
    member(ctx, (room, userId) => {
      const message = messageOf(ctx, room, ctx.params.messageId);
      if (!message) return;
      const store = chat.store();
      sendJson(ctx.res, 200, { can_edit: mayEditMessage(message, userId), can_delete: !message.isDeleted && mayDeleteMessage(store, room, message, userId) });
    }),
  );

  // The message id comes as a query parameter: DELETE requests carry no body.
  router.delete(`${BASE}/:roomId/delete`, (ctx) =>
    member(ctx, (room, userId) => {
      const id = ctx.url.searchParams.get('message_id');
      if (!id) throw new BadRequest('message_id is required');
      const message = messageOf(ctx, room, id);
      if (!message) return;
      const store = chat.store();
      if (!mayDeleteMessage(store, room, message, userId)) {
        sendError(ctx.res, 403, { error: 'You can only delete your own messages.', code: 'forbidden' });
        return;
      }
      store.deleteMessage(room, message);
      sendEmpty(ctx.res);
      chat.announce?.(room, { event: 'message_deleted', channel_id: room.id, message_id: message.id, thread_root_id: message.threadRootId });
      const metadata = message.threadRootId ? replyMetadataOf(room, message.threadRootId) : undefined;
      if (metadata) chat.announce?.(room, { event: 'reply_metadata_update', channel_id: room.id, thread_root_id: message.threadRootId, ...metadata });
    }),
  );

  router.add('PATCH', `${BASE}/:roomId/edit/:messageId`, (ctx) =>
    member(ctx, async (room, userId) => {
      const message = messageOf(ctx, room, ctx.params.messageId);
      if (!message) return;
      const body = objectBody(await readJson(ctx.req));
      if (!mayEditMessage(message, userId)) {
        sendError(ctx.res, 403, { error: 'You can only edit your own messages.', code: 'forbidden' });
        return;
      }
      const text = requiredString(body, 'message_text');
      for (const key of ['existing_attachments', 'file_paths']) {
        if (body[key] !== undefined && body[key] !== null && !Array.isArray(body[key])) throw new BadRequest(`${key} must be a list`);
      }
      const filePaths = ((body.file_paths as unknown[] | null | undefined) ?? []).filter((p): p is string => typeof p === 'string' && p.replace(/^\/+/, '') !== '');
      if (filePaths.length > MAX_EDIT_FILES) throw new BadRequest(`An edit can add at most ${MAX_EDIT_FILES} files`);
      const refusal = editRefusals.find((r) => r.remaining > 0);
      if (refusal) {
        refusal.remaining -= 1;
        editRefusals = editRefusals.filter((r) => r.remaining > 0);
        sendError(ctx.res, refusal.status, { error: refusal.error, code: 'edit_refused' });
        return;
      }
      const kept = keptFileItems(message, (body.existing_attachments as unknown[] | null | undefined) ?? undefined);
      const keptPaths = new Set(kept.map((item) => String(item.storage_path ?? item.attachment_id ?? '')));
      const added = filePaths.map(fileItemOf).filter((item) => !keptPaths.has(String(item.storage_path)));
      message.content = [{ type: 'text', text, stream_index: 0 }, ...kept, ...added];
      message.editedAt = Date.now();
      sendEmpty(ctx.res);
      chat.announce?.(room, {
        event: 'message_edited',
        channel_id: room.id,
        message_id: message.id,
        thread_root_id: message.threadRootId,
        content: message.content.map((item) => ({ ...item })),
        edited_at: new Date(message.editedAt).toISOString(),
      });
    }),
  );

  // POST {count, status, error}: the next `count` edits are refused with that status (4xx) and error text.
  router.post('/__local/chat/edits/refuse', async ({ req, res }) => {
    const body = objectBody(await readJson(req));
    const count = body.count === undefined ? 1 : Number(body.count);
    if (!Number.isInteger(count) || count < 1 || count > 1000) throw new BadRequest('count must be a whole number from 1 to 1000');
    const status = body.status === undefined ? 403 : Number(body.status);
    if (!Number.isInteger(status) || status < 400 || status > 599) throw new BadRequest('status must be an HTTP error status');
    if (body.error !== undefined && typeof body.error !== 'string') throw new BadRequest('error must be text');
    editRefusals.push({ status, error: (body.error as string | undefined) ?? 'This message can no longer be edited.', remaining: count });
    sendJson(res, 200, { refusals: editRefusals.reduce((n, r) => n + r.remaining, 0) });
  });
  router.delete('/__local/chat/edits/refuse', ({ res }) => {
    editRefusals = [];
    sendEmpty(res);
  });

  router.get(`${BASE}/:roomId/:messageId`, (ctx) =>
    member(ctx, (room) => {
      const message = messageOf(ctx, room, ctx.params.messageId);
      if (message) sendJson(ctx.res, 200, { message: messageToWire(chat.store(), room, message) });
    }),
  );

  router.post(`${BASE}/:roomId/:messageId/reactions`, (ctx) =>
    member(ctx, async (room, userId) => {
      const message = messageOf(ctx, room, ctx.params.messageId);
      if (!message) return;
      const body = objectBody(await readJson(ctx.req));
      const emoji = requiredString(body, 'emoji');
      if ([...emoji].length > 32) throw new BadRequest('emoji is too long');
      if (body.action !== 'add' && body.action !== 'remove') throw new BadRequest('action must be add or remove');
      if (message.isDeleted) throw new BadRequest('This message was deleted');
      chat.store().react(message, userId, emoji, body.action);
      const wire = messageToWire(chat.store(), room, message);
      sendJson(ctx.res, 200, { reactions: wire.reactions, timestamp: message.reactionsUpdatedAt });
      chat.announce?.(room, { event: 'reaction_update', channel_id: room.id, message_id: message.id, reactions: wire.reactions, timestamp: message.reactionsUpdatedAt });
    }),
  );

  router.post(`${BASE}/:roomId/:messageId/bookmark`, (ctx) =>
    member(ctx, (room, userId) => {
      const message = messageOf(ctx, room, ctx.params.messageId);
      if (!message) return;
      const list = chat.store().bookmarksOf(userId);
      if (!list.some((b) => b.messageId === message.id)) list.push({ id: randomUUID(), roomId: room.id, messageId: message.id, at: Date.now() });
      sendEmpty(ctx.res);
    }),
  );

  router.delete(`${BASE}/:roomId/:messageId/bookmark`, (ctx) =>
    member(ctx, (room, userId) => {
      const id = ctx.params.messageId.toLowerCase();
      const list = chat.store().bookmarksOf(userId);
      const at = list.findIndex((b) => b.roomId === room.id && b.messageId === id);
      if (at < 0) {
        sendError(ctx.res, 404, { error: 'Bookmark not found.', code: 'bookmark_not_found' });
        return;
      }
      list.splice(at, 1);
      sendEmpty(ctx.res);
    }),
  );

  router.put(`${BASE}/:roomId/:messageId/feedback`, (ctx) =>
    member(ctx, async (room, userId) => {
      const message = messageOf(ctx, room, ctx.params.messageId);
      if (!message) return;
      const body = objectBody(await readJson(ctx.req));
      if (body.rating !== 'good' && body.rating !== 'bad') throw new BadRequest('rating must be good or bad');
      const issueType = body.issue_type ?? null;
      if (issueType !== null && (body.rating !== 'bad' || typeof issueType !== 'string' || !FEEDBACK_ISSUES.includes(issueType))) {
        throw new BadRequest('issue_type goes only with a bad rating and must be a known issue');
      }
      if (body.details !== undefined && typeof body.details !== 'string') throw new BadRequest('details must be text');
      chat.store().feedback.push({
        roomId: room.id,
        messageId: message.id,
        userId,
        rating: body.rating,
        issueType: issueType as string | null,
        details: ((body.details as string | undefined) ?? '').trim(),
      });
      sendEmpty(ctx.res);
    }),
  );

  return {
    reset: () => {
      editRefusals = [];
    },
  };
}
