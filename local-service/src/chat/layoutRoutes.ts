import { BadRequest, readJson, sendEmpty, sendError, sendJson } from '../http';
import type { RouteContext, Router } from '../router';

import { decodeCursor, encodeCursor, intParam, objectBody, roomOf, signedIn, type ChatContext } from './guard';
import { CHANNEL_LIST_SCOPES, SECTION_KEYS, type ChannelListScope, type Room } from './model';
import type { ChatStore } from './store';
import { displayName, listRoom, messageToWire } from './wire';

// The room list with its scopes, filters and two cursors (recent rooms and starred rooms), the section
// preferences that star and archive rooms and the followed threads (replies layout).

const LIST_FILTERS = ['all', 'unread', 'private', 'public', 'external', 'archived'] as const;
type ListFilter = (typeof LIST_FILTERS)[number];
export const DEFAULT_LIST_LIMIT = 30;

interface ListCursor {
  k: 'r' | 's';
  u: number;
  id: string;
}
const isListCursor = (v: unknown): v is ListCursor =>
  typeof v === 'object' && v !== null && ((v as ListCursor).k === 'r' || (v as ListCursor).k === 's') && typeof (v as ListCursor).u === 'number' && typeof (v as ListCursor).id === 'string';

const newestFirst = (a: Room, b: Room) => b.updatedOn - a.updatedOn || (a.id < b.id ? 1 : -1);
const after = (rooms: Room[], cursor: ListCursor | undefined) =>
  cursor ? rooms.filter((r) => r.updatedOn < cursor.u || (r.updatedOn === cursor.u && r.id < cursor.id)) : rooms;

function inScope(room: Room, scope: ChannelListScope): boolean {
  if (scope === 'dms') return room.kind === 'DM';
  if (scope === 'threads') return room.kind === 'THREAD';
  if (scope === 'channels') return room.kind === 'CHANNEL';
  return true;
}

function passes(store: ChatStore, room: Room, userId: string, filter: ListFilter): boolean {
  const archived = store.sectionOf(userId, room.id) === 'archives';
  if (filter === 'archived') return archived;
  if (archived) return false;
  if (filter === 'unread') return store.unreadCount(room, userId) > 0;
  if (filter === 'private') return room.kind === 'CHANNEL' && room.visibility === 'MEMBERS_ONLY';
  if (filter === 'public') return room.kind === 'CHANNEL' && room.visibility === 'WORKSPACE';
  // No room here is shared with another organisation.
  if (filter === 'external') return false;
  return true;
}

export function registerLayoutRoutes(router: Router, chat: ChatContext): void {
  const withPerson = (handle: (ctx: RouteContext, userId: string, store: ChatStore) => void | Promise<void>) => (ctx: RouteContext) => {
    const person = signedIn(chat, ctx);
    if (person) return handle(ctx, person.userId, chat.store());
  };

  // "Cache-Control: no-cache" and "X-Force-Refresh: 1" ask past any cache; nothing here is cached, so every
  // answer is fresh.
  router.get(
    '/api/v1/channels/list',
    withPerson((ctx, userId, store) => {
      const q = ctx.url.searchParams;
      const scope = (q.get('scope') || 'all') as ChannelListScope;
      if (!CHANNEL_LIST_SCOPES.includes(scope)) throw new BadRequest(`scope must be one of ${CHANNEL_LIST_SCOPES.join(', ')}`);
      const filter = (q.get('filter') || 'all') as ListFilter;
      if (!LIST_FILTERS.includes(filter)) throw new BadRequest(`filter must be one of ${LIST_FILTERS.join(', ')}`);
      const limit = intParam(q.get('limit'), DEFAULT_LIST_LIMIT, 1, 100, 'limit');
      const cursor = decodeCursor(q.get('cursor'), isListCursor);

      const listed = [...store.rooms.values()]
        .filter((room) => store.isMember(room, userId) && !(room.landing && room.all.length === 0))
        .filter((room) => inScope(room, scope) && passes(store, room, userId, filter))
        .sort(newestFirst);
      const starred = listed.filter((room) => store.sectionOf(userId, room.id) === 'starred');
      const recent = listed.filter((room) => store.sectionOf(userId, room.id) !== 'starred');
      const pageOf = (rooms: Room[], k: ListCursor['k']) => {
        const rest = after(rooms, cursor);
        const page = rest.slice(0, limit);
        const last = page[page.length - 1];
        return { page, next: rest.length > limit && last ? encodeCursor({ k, u: last.updatedOn, id: last.id }) : null };
      };
      const wire = (rooms: Room[]) => rooms.map((room) => listRoom(store, room, userId));

      if (cursor?.k === 's') {
        const { page, next } = pageOf(starred, 's');
        sendJson(ctx.res, 200, { success: true, rooms: wire(page), next_cursor: next, starred_next_cursor: null, starred_next_cursor_key: null });
        return;
      }
      const rooms = pageOf(recent, 'r');
      const reply: Record<string, unknown> = { success: true, rooms: wire(rooms.page), next_cursor: rooms.next };
      if (!cursor) {
        const first = starred.slice(0, limit);
        const more = starred.length > limit;
        const boundary = first[first.length - 1];
        reply.starred = wire(first);
        reply.starred_next_cursor = more ? encodeCursor({ k: 's', u: boundary.updatedOn, id: boundary.id }) : null;
        reply.starred_next_cursor_key = more ? boundary.id : null;
      } else {
        reply.starred_next_cursor = null;
        reply.starred_next_cursor_key = null;
      }
      sendJson(ctx.res, 200, reply);
    }),
  );

  router.put('/api/v1/channels_layout/preferences/:workspaceId/:roomId', async (ctx) => {
    const person = signedIn(chat, ctx);
    if (!person) return;
    const store = chat.store();
    if (ctx.params.workspaceId !== store.workspaceId) {
      sendError(ctx.res, 404, { error: 'Workspace not found', code: 'workspace_not_found' });
      return;
    }
    const room = roomOf(chat, ctx, person.userId);
    if (!room) return;
    const { section } = objectBody(await readJson(ctx.req));
    if (section !== 'none' && !(SECTION_KEYS as readonly unknown[]).includes(section)) throw new BadRequest(`section must be one of ${SECTION_KEYS.join(', ')} or none`);
    store.setSection(person.userId, room.id, section === 'starred' || section === 'archives' ? section : undefined);
    sendEmpty(ctx.res);
  });

  router.get(
    '/api/v1/replies_layout',
    withPerson((ctx, userId, store) => {
      const q = ctx.url.searchParams;
      const limit = intParam(q.get('limit'), 20, 1, 50, 'limit');
      const before = q.get('before_reply_root_id')?.toLowerCase() || undefined;
      const threads: { room: Room; rootId: string; lastId: string }[] = [];
      for (const room of store.rooms.values()) {
        if (!store.isMember(room, userId)) continue;
        for (const [rootId, thread] of room.threads) {
          if (thread.ids.length === 0 || !room.messages.has(rootId)) continue;
          if (store.replyMembership(room, rootId, userId)?.level !== 'FOLLOWING') continue;
          threads.push({ room, rootId, lastId: thread.ids[thread.ids.length - 1] });
        }
      }
      threads.sort((a, b) => (a.lastId < b.lastId ? 1 : -1));
      let start = 0;
      if (before) {
        const at = threads.findIndex((t) => t.rootId === before);
        if (at < 0) throw new BadRequest('before_reply_root_id is not a followed thread');
        start = at + 1;
      }
      const page = threads.slice(start, start + limit);
      sendJson(ctx.res, 200, {
        success: true,
        threads: page.map(({ room, rootId }) => {
          const root = messageToWire(store, room, room.messages.get(rootId)!);
          const metadata = root.reply_metadata;
          delete root.reply_metadata;
          const membership = store.replyMembership(room, rootId, userId)!;
          return {
            reply_root_id: rootId,
            workspace_id: room.workspaceId,
            channel_id: room.id,
            channel_name: displayName(store, room, userId),
            channel_type: room.kind === 'DM' ? 'direct_message' : 'channel',
            root_message: root,
            latest_messages: room.threads
              .get(rootId)!
              .ids.slice(-3)
              .map((id) => messageToWire(store, room, room.messages.get(id)!)),
            reply_membership: { last_read_message_id: membership.lastReadMessageId, notification_level: membership.level },
            reply_metadata: metadata,
          };
        }),
        next_before_reply_root_id: start + limit < threads.length && page.length ? page[page.length - 1].rootId : null,
      });
    }),
  );
}
