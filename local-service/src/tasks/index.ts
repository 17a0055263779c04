import type { AgentSessions } from '../agent-sessions';
import { objectiveText } from '../agent-sessions/records';
import { isTerminal, SESSION_STATES, type AgentSession, type SessionState } from '../agent-sessions/session';
import { decodeCursor, encodeCursor, intParam, signedIn, type ChatContext } from '../chat/guard';
import { CORVESSA_ID, messageText, type ChatMessage, type Room } from '../chat/model';
import { displayName, roomTypeLabel } from '../chat/wire';
import { BadRequest, sendError, sendJson } from '../http';
import type { ServiceContext } from '../server';

// The lists that find a person's work again: the tasks endpoint (what they asked the agent, and in its "sent"
// view everything they sent) and the work-session list (scopes, a room, a search, pages).

export const TASK_PAGE_SIZE = 20;
export const SESSION_PAGE_MAX = 100;
const SESSION_STATUSES = ['all', 'active', 'completed', 'failed'] as const;
type SessionStatus = (typeof SESSION_STATUSES)[number];

const iso = (ms: number) => new Date(ms).toISOString();

// Newest first: by time, then by id.
type Position = [number, string];
const isPosition = (value: unknown): value is Position =>
  Array.isArray(value) && value.length === 2 && Number.isFinite(value[0]) && typeof value[1] === 'string';
const before = (a: Position, b: Position) => a[0] < b[0] || (a[0] === b[0] && a[1] < b[1]);
const newestFirst = (a: Position, b: Position) => (before(a, b) ? 1 : before(b, a) ? -1 : 0);

function matchesStatus(state: SessionState, status: SessionStatus): boolean {
  switch (status) {
    case 'active':
      return !isTerminal(state);
    case 'completed':
      return state === 'completed' || state === 'stopped';
    case 'failed':
      return state === 'failed';
    default:
      return true;
  }
}

/** Room types of the session list: landing rooms count as what they become. */
const sessionChannelType = (room: Room) => (room.kind === 'DM' ? 'DM' : room.kind === 'THREAD' ? 'THREAD' : 'CHANNEL');

export function registerTaskRoutes(context: ServiceContext, chat: ChatContext, sessions: AgentSessions): void {
  const { router } = context;

  router.get('/api/v1/workspaces/:workspaceId/tasks', (ctx) => {
    const person = signedIn(chat, ctx);
    if (!person) return;
    const store = chat.store();
    if (ctx.params.workspaceId !== store.workspaceId) {
      sendError(ctx.res, 404, { error: 'Workspace not found', code: 'workspace_not_found' });
      return;
    }
    const q = ctx.url.searchParams;
    const view = q.get('view') || 'tasks';
    if (view !== 'tasks' && view !== 'sent') throw new BadRequest('view must be sent or left out');
    const stateFilter = q.get('state') || null;
    if (stateFilter !== null && (view === 'sent' || !(SESSION_STATES as readonly string[]).includes(stateFilter))) {
      throw new BadRequest(`state must be one of ${SESSION_STATES.join(', ')} (task view only)`);
    }
    const after = decodeCursor(q.get('after'), isPosition);
    const engine = sessions.current();

    const rows: { at: Position; message: ChatMessage; room: Room; session: AgentSession | undefined; answered: boolean }[] = [];
    for (const room of store.rooms.values()) {
      if (!store.isMember(room, person.userId)) continue;
      const answered = new Set<string>();
      for (const message of room.messages.values()) if (message.userId === CORVESSA_ID && message.triggeringMessageId) answered.add(message.triggeringMessageId);
      for (const message of room.messages.values()) {
        if (message.userId !== person.userId || message.role !== 'user' || message.isDeleted) continue;
        const session = engine.sessionOfTrigger(room.id, message.id);
        const isAnswered = answered.has(message.id) || !!session;
        if (view === 'tasks' && !isAnswered) continue;
        if (stateFilter && session?.state !== stateFilter) continue;
        rows.push({ at: [message.at, message.id], message, room, session, answered: isAnswered });
      }
    }
    rows.sort((a, b) => newestFirst(a.at, b.at));
    const rest = after ? rows.filter((row) => before(row.at, after)) : rows;
    const page = rest.slice(0, TASK_PAGE_SIZE);
    const more = rest.length > page.length;
    sendJson(ctx.res, 200, {
      version: 1,
      items: page.map(({ message, room, session }) => ({
        id: message.id,
        session_id: session?.sessionId ?? null,
        message_id: message.id,
        workspace_id: room.workspaceId,
        version: 1,
        generation: session?.generation ?? null,
        output_cursor: session?.outputCursor ?? null,
        state: session?.state ?? null,
        reason: session?.reason ?? null,
        routing_route: session ? 'agent_loop' : 'silent',
        private_run: false,
        channel_id: room.id,
        thread_root_id: message.threadRootId,
        channel_type: roomTypeLabel(room),
        system_key: null,
        share_id: null,
        conversation_name: displayName(store, room, person.userId),
        objective: objectiveText(messageText(message)),
        created_at: iso(message.at),
      })),
      next_cursor: more && page.length ? encodeCursor(page[page.length - 1].at) : '',
    });
  });

  router.get('/api/v1/agent-sessions', (ctx) => {
    const person = signedIn(chat, ctx);
    if (!person) return;
    const store = chat.store();
    const q = ctx.url.searchParams;
    const status = (q.get('status') || 'active') as SessionStatus;
    if (!SESSION_STATUSES.includes(status)) throw new BadRequest(`status must be one of ${SESSION_STATUSES.join(', ')}`);
    const limit = intParam(q.get('limit'), 50, 1, SESSION_PAGE_MAX, 'limit');
    const channelId = q.get('channel_id') || null;
    const search = (q.get('search') ?? '').trim().toLowerCase();
    const after = decodeCursor(q.get('cursor'), isPosition);

    const rows = [...sessions.current().sessions.values()]
      .filter((s) => sessions.canRead(s, person.userId) && matchesStatus(s.state, status) && (!channelId || s.roomId === channelId))
      .map((s) => ({ s, room: store.rooms.get(s.roomId)!, at: [s.updatedAt, s.sessionId] as Position }))
      .filter(({ s, room }) => !search || [s.title, s.objective, displayName(store, room, person.userId)].some((field) => field.toLowerCase().includes(search)))
      .sort((a, b) => newestFirst(a.at, b.at));
    const rest = after ? rows.filter((row) => before(row.at, after)) : rows;
    const page = rest.slice(0, limit);
    sendJson(ctx.res, 200, {
      version: 1,
      sessions: page.map(({ s, room }) => ({
        session_id: s.sessionId,
        title: s.title,
        channel_name: displayName(store, room, person.userId),
        channel_type: sessionChannelType(room),
        state: s.state,
        needs_input: s.state === 'paused' && s.question !== null,
        updated_at: iso(s.updatedAt),
      })),
      next_cursor: rest.length > page.length && page.length ? encodeCursor(page[page.length - 1].at) : null,
    });
  });
}
