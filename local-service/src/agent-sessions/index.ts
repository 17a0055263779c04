import type { IncomingMessage } from 'node:http';

import { signedIn, objectBody, intParam, type ChatContext } from '../chat/guard';
import { CORVESSA_ID, messageText, type Room } from '../chat/model';
import type { GatewayPeer, StreamHandler } from '../gateway';
import { BadRequest, readJson, sendError, sendJson } from '../http';
import type { RouteContext } from '../router';
import type { ServiceContext } from '../server';

import { TaskEngine } from './engine';
import { DEFAULT_ENGINE_SETTINGS, type CommandOutcome, type SessionCommand } from './engineTypes';
import { asksForTask } from './records';
import { FILE_LINK_PATH, FileSigner, SIGNED_URL_TTL_MS } from './files';
import { TASK_SCRIPT } from './script';
import { seedTask, seedTasks } from './seed';
import {
  AGENT_SESSION_VERSION,
  compareMessages,
  outputItemWire,
  parseModelChoice,
  sessionMessageWire,
  sessionSnapshot,
  type AgentSession,
  type SessionMessage,
} from './session';

// The agent's work sessions over HTTP (session, commands, outputs, output files, history) and on the gateway
// ("agent-session:<sid>::chat"), the room hooks that start tasks and answer their questions, and the loopback
// controls that pace the script and drop the gateway in the middle of a command. Wire shapes: README.md.

export const sessionStreamKey = (sessionId: string) => `agent-session:${sessionId}::chat`;
export const OUTPUT_PAGE_MAX = 8;
export const HISTORY_LIMIT_MAX = 100;
const MAX_REQUEST_ID = 200;

const NO_ACCESS = { code: 'forbidden', message: 'Cannot subscribe: You have no access to this session' };
const COMMAND_KINDS = ['pause', 'resume', 'stop', 'restart', 'answer', 'nudge'] as const;
const STREAM_COMMANDS = ['session_pause', 'session_resume', 'session_stop', 'session_nudge', 'session_answer', 'session_send_message'] as const;

export interface AgentSessions {
  engine: TaskEngine;
  /** The sessions as of the current chat store (a chat reset seeds them again). */
  current(): TaskEngine;
  canRead(session: AgentSession, userId: string): boolean;
}

const text = (value: unknown) => (typeof value === 'string' ? value : undefined);

function requestIdOf(value: unknown): string {
  if (typeof value !== 'string' || value.trim() === '' || value.length > MAX_REQUEST_ID) throw new BadRequest('request_id is required');
  return value;
}

export function registerAgentSessionRoutes(context: ServiceContext, chat: ChatContext): AgentSessions {
  const { state, router, gateway } = context;
  const signer = new FileSigner();
  let seededStore: unknown = null;
  let drops: { remaining: number; apply: boolean } = { remaining: 0, apply: true };

  const canRead = (session: AgentSession, userId: string) => {
    const room = chat.store().rooms.get(session.roomId);
    return !!room && chat.store().isMember(room, userId);
  };

  const engine = new TaskEngine({
    store: () => chat.store(),
    announceRoom: (room, data) => chat.announce?.(room, data),
    publishSession: (session, data) => {
      gateway.publish(sessionStreamKey(session.sessionId), data, (peer) => peer.userId !== null && canRead(session, peer.userId));
    },
  });

  // The chat core replaces its store on a reset of its own: the sessions follow it.
  const current = () => {
    const store = chat.store();
    if (seededStore !== store) {
      const settings = engine.settings;
      engine.reset();
      engine.settings = settings;
      seededStore = store;
      for (const session of seedTasks(store)) engine.adopt(session);
    }
    return engine;
  };
  state.onReset(() => {
    seededStore = null;
    drops = { remaining: 0, apply: true };
    current();
    engine.settings = { ...DEFAULT_ENGINE_SETTINGS };
  });

  // ---- room hooks

  chat.tasks = {
    start: (room, message) => {
      if (!asksForTask(messageText(message))) return false;
      current().start(room, message);
      return true;
    },
    answer: (room, triggerId, questionId, requestId, answer, userId) => {
      const session = current().sessionOfTrigger(room.id, triggerId);
      return session ? engine.answerFromRoom(session, questionId, requestId, answer, userId) : undefined;
    },
    cancel: (room, triggerId) => {
      const session = current().sessionOfTrigger(room.id, triggerId);
      if (!session || session.state === 'completed' || session.state === 'stopped' || session.state === 'failed') return false;
      engine.command(session, `room-cancel:${session.generation}:${session.acceptedCursor}`, { kind: 'stop' }, session.ownerId);
      return true;
    },
    restart: (room, trigger) => {
      const session = current().sessionOfTrigger(room.id, trigger.id);
      if (!session) return false;
      engine.rerun(session, trigger.userId);
      return true;
    },
    activeChunks: (room) => current().activeRoomChunks(room.id),
  };

  // ---- HTTP

  const sessionOf = (ctx: RouteContext, userId: string, workspaceId?: string): AgentSession | undefined => {
    const session = current().sessions.get(ctx.params.sessionId ?? '');
    if (!session || (workspaceId !== undefined && workspaceId !== session.workspaceId)) {
      sendError(ctx.res, 404, { error: 'This session does not exist.', code: 'session_not_found' });
      return undefined;
    }
    if (!canRead(session, userId)) {
      sendError(ctx.res, 403, { error: 'You do not have access to this session.', code: 'forbidden' });
      return undefined;
    }
    return session;
  };

  const withSession = (handle: (ctx: RouteContext, session: AgentSession, userId: string) => void | Promise<void>, scoped = true) => (ctx: RouteContext) => {
    const person = signedIn(chat, ctx);
    if (!person) return undefined;
    const session = sessionOf(ctx, person.userId, scoped ? ctx.params.workspaceId : undefined);
    return session ? handle(ctx, session, person.userId) : undefined;
  };

  const base = '/api/v1/workspaces/:workspaceId/agent-sessions/:sessionId';

  router.get(base, withSession(({ res }, session) => sendJson(res, 200, sessionSnapshot(session))));

  const httpCommand = (body: Record<string, unknown>): SessionCommand => {
    const kind = body.kind;
    if (!(COMMAND_KINDS as readonly unknown[]).includes(kind)) throw new BadRequest(`kind must be one of ${COMMAND_KINDS.join(', ')}`);
    switch (kind) {
      case 'stop':
        return body.discard_response_if_empty === true ? { kind, discardResponseIfEmpty: true } : { kind };
      case 'answer': {
        const questionId = text(body.question_id);
        if (!questionId) throw new BadRequest('question_id is required');
        if (body.approved !== undefined && typeof body.approved !== 'boolean') throw new BadRequest('approved must be a boolean');
        return typeof body.approved === 'boolean' ? { kind, questionId, approved: body.approved } : { kind, questionId, text: text(body.text) ?? '' };
      }
      case 'nudge': {
        const direction = text(body.text);
        if (direction === undefined || direction.trim() === '') throw new BadRequest('text is required');
        return { kind, text: direction };
      }
      default:
        return { kind: kind as 'pause' | 'resume' | 'restart' };
    }
  };

  const refusedStatus = (res: RouteContext['res'], outcome: Extract<CommandOutcome, { ok: false }>) => sendError(res, outcome.status, { error: outcome.message, code: outcome.code });

  router.post(
    `${base}/commands`,
    withSession(async ({ req, res }, session, userId) => {
      const body = objectBody(await readJson(req));
      if (body.version !== AGENT_SESSION_VERSION) {
        sendError(res, 400, { error: 'Update the app to control this task.', code: 'unsupported_version' });
        return;
      }
      const requestId = requestIdOf(body.request_id);
      const outcome = engine.command(session, requestId, httpCommand(body), userId);
      if (!outcome.ok) refusedStatus(res, outcome);
      else sendJson(res, 200, sessionSnapshot(session));
    }),
  );

  router.get(
    `${base}/outputs`,
    withSession(({ res, url }, session) => {
      const after = intParam(url.searchParams.get('after'), 0, 0, Number.MAX_SAFE_INTEGER, 'after');
      const limit = intParam(url.searchParams.get('limit'), OUTPUT_PAGE_MAX, 1, 100, 'limit');
      const items = session.outputs.filter((item) => item.sequence > after).slice(0, Math.min(limit, OUTPUT_PAGE_MAX));
      sendJson(res, 200, { version: AGENT_SESSION_VERSION, items: items.map(outputItemWire), next_cursor: items.length ? items[items.length - 1].sequence : after });
    }),
  );

  // The file's link goes to the origin the client used, so it stays same-origin.
  const originOf = (req: IncomingMessage) => {
    const host = req.headers.host ?? '';
    return /^(127\.0\.0\.1|localhost):\d+$/.test(host) ? `http://${host}` : context.origin();
  };

  router.get(
    `${base}/outputs/:sequence/files/:name`,
    withSession(({ req, res, params }, session) => {
      const sequence = Number(params.sequence);
      const file = session.outputs.find((item) => item.sequence === sequence)?.files.find((f) => f.name === params.name);
      if (!Number.isSafeInteger(sequence) || !file) {
        sendError(res, 404, { error: 'This saved file does not exist.', code: 'file_not_found' });
        return;
      }
      const expiresAt = Date.now() + SIGNED_URL_TTL_MS;
      const token = signer.sign({ workspaceId: session.workspaceId, sessionId: session.sessionId, sequence, name: file.name, expiresAt });
      sendJson(res, 200, {
        url: `${originOf(req)}${FILE_LINK_PATH}${token}`,
        mime: file.mime,
        name: file.name,
        size: Buffer.byteLength(file.body),
        // a saved output never changes
        revision: 1,
        signed_url_expires_at: new Date(expiresAt).toISOString(),
      });
    }),
  );

  // A signed link needs no bearer token: the signature and expiry are the permission.
  router.get(`${FILE_LINK_PATH}:token`, ({ res, params }) => {
    const link = signer.verify(params.token ?? '');
    const session = link ? current().sessions.get(link.sessionId) : undefined;
    const file = link && session?.workspaceId === link.workspaceId ? session.outputs.find((o) => o.sequence === link.sequence)?.files.find((f) => f.name === link.name) : undefined;
    if (!file) {
      sendError(res, 403, { error: 'This link has expired or is not valid.', code: 'link_invalid' });
      return;
    }
    const body = Buffer.from(file.body);
    res.writeHead(200, {
      'Content-Type': `${file.mime}; charset=utf-8`,
      'Content-Length': String(body.length),
      'Content-Disposition': `inline; filename*=UTF-8''${encodeURIComponent(file.name)}`,
      'X-Content-Type-Options': 'nosniff',
      'Cache-Control': 'private, max-age=600',
    });
    res.end(body);
  });

  router.get(
    '/api/v1/agent-sessions/:sessionId/history',
    withSession(({ res, url }, session) => {
      const limit = intParam(url.searchParams.get('limit'), 50, 1, HISTORY_LIMIT_MAX, 'limit');
      const direction = url.searchParams.get('direction') ?? 'before';
      if (!['before', 'after', 'around'].includes(direction)) throw new BadRequest('direction must be before, after or around');
      const anchor = url.searchParams.get('anchor_message_id')?.toLowerCase() || null;
      const received = session.messages.filter((m) => m.receivedAt !== null).sort(compareMessages);
      const queued = session.messages.filter((m) => m.receivedAt === null).sort((a, b) => (a.id < b.id ? -1 : 1));
      let from: number;
      let to: number;
      if (!anchor) {
        to = received.length;
        from = Math.max(0, to - limit);
      } else {
        // The trigger message sorts before everything the session wrote.
        const at = anchor === session.triggerId ? -1 : received.findIndex((m) => m.id === anchor);
        if (at < 0 && anchor !== session.triggerId) {
          sendError(res, 404, { error: 'This message is not in the session.', code: 'message_not_found' });
          return;
        }
        if (direction === 'before') {
          to = Math.max(0, at);
          from = Math.max(0, to - limit);
        } else if (direction === 'after') {
          from = at + 1;
          to = Math.min(received.length, from + limit);
        } else {
          from = Math.max(0, at - Math.floor(limit / 2));
          to = Math.min(received.length, from + limit);
          from = Math.max(0, Math.min(from, to - limit));
        }
      }
      const page = received.slice(from, to);
      const newest = to >= received.length;
      sendJson(res, 200, {
        version: AGENT_SESSION_VERSION,
        success: true,
        conversation: {
          session_id: session.sessionId,
          workspace_id: session.workspaceId,
          title: session.title,
          messages: page.map(sessionMessageWire),
          queued_messages: newest ? queued.map(sessionMessageWire) : [],
          trigger_message: sessionMessageWire(session.triggerMessage),
        },
        next_before_message_id: from > 0 && page.length ? page[0].id : null,
        next_after_message_id: !newest && page.length ? page[page.length - 1].id : null,
      });
    }, false),
  );

  // ---- gateway

  const streamCommand = (name: string, args: Record<string, unknown>): SessionCommand | string => {
    switch (name) {
      case 'session_pause':
        return { kind: 'pause' };
      case 'session_resume':
        return { kind: 'resume' };
      case 'session_stop':
        return args.discard_response_if_empty === true ? { kind: 'stop', discardResponseIfEmpty: true } : { kind: 'stop' };
      case 'session_nudge':
        return { kind: 'nudge', text: text(args.text) ?? '' };
      case 'session_answer': {
        const questionId = text(args.question_id);
        if (!questionId) return 'question_id is required';
        return typeof args.approved === 'boolean' ? { kind: 'answer', questionId, approved: args.approved } : { kind: 'answer', questionId, text: text(args.text) ?? '' };
      }
      case 'session_send_message': {
        const parts = Array.isArray(args.content) ? args.content : [];
        const body = parts
          .filter((p): p is { type: string; text: string } => !!p && typeof p === 'object' && (p as { type?: unknown }).type === 'text' && typeof (p as { text?: unknown }).text === 'string')
          .map((p) => p.text)
          .join('\n');
        const files = Array.isArray(args.file_paths) ? args.file_paths.filter((f): f is string => typeof f === 'string').map((f) => f.replace(/^\/+/, '')) : [];
        const choice = parseModelChoice(args);
        if (typeof choice === 'string') return choice;
        return { kind: 'send_message', text: body, files, choice };
      }
      default:
        return `Unknown command: ${name}`;
    }
  };

  const event = (peer: GatewayPeer, streamKey: string, data: Record<string, unknown>) => peer.send('event', { stream_key: streamKey, data });

  const handler: StreamHandler = {
    subscribe: (peer, id, streamKey) => {
      const session = current().sessions.get(id);
      if (!session || !peer.userId || !canRead(session, peer.userId)) return NO_ACCESS;
      // Once the subscription stands, the subscriber hears where the session is.
      queueMicrotask(() => event(peer, streamKey, { event: 'agent_session_snapshot', snapshot: sessionSnapshot(session) }));
      return undefined;
    },

    command: (peer, id, streamKey, name, args) => {
      const details: Record<string, unknown> = { stream_key: streamKey, command: name };
      if (typeof args.request_id === 'string') details.request_id = args.request_id;
      const fail = (code: string, message: string) => peer.sendError(code, message, { ...details, outcome: 'rejected' });
      const session = current().sessions.get(id);
      if (!session) return fail('not_found', 'This session does not exist.');
      if (!peer.userId || !canRead(session, peer.userId)) return fail('forbidden', 'You do not have access to this session.');
      const requestId = text(args.request_id);
      if (!requestId || requestId.length > MAX_REQUEST_ID) return fail('invalid_command', 'request_id is required');
      if (name === 'session_get_snapshot') return event(peer, streamKey, { event: 'agent_session_snapshot', request_id: requestId, snapshot: sessionSnapshot(session) });
      if (!(STREAM_COMMANDS as readonly string[]).includes(name)) return fail('invalid_command', `Unknown command: ${name}`);
      const command = streamCommand(name, args);
      if (typeof command === 'string') return fail('invalid_command', command);

      // The test control: the connection drops before the confirmation goes out, after or before the command ran.
      if (drops.remaining > 0) {
        drops.remaining -= 1;
        if (drops.apply) engine.command(session, requestId, command, peer.userId);
        peer.drop();
        return undefined;
      }
      const outcome = engine.command(session, requestId, command, peer.userId);
      if (!outcome.ok) return fail('invalid_command', outcome.message);
      return event(peer, streamKey, { event: 'agent_session_command', request_id: requestId, command: name, snapshot: sessionSnapshot(session) });
    },
  };
  gateway.handle('agent-session', 'chat', handler);

  // ---- controls (loopback only, like every /__local/ route)

  const describe = () => ({
    settings: { step_ms: engine.settings.stepMs, chunks: engine.settings.chunks, settle_ms: engine.settings.settleMs },
    gateway: { drop_next_commands: drops.remaining, apply: drops.apply },
    sessions: [...current().sessions.values()].map((s) => ({
      snapshot: sessionSnapshot(s),
      owner_id: s.ownerId,
      ran: [...s.ran],
      messages: s.messages.map((m: SessionMessage) => sessionMessageWire(m)),
    })),
  });

  router.get('/__local/agent-sessions', ({ res }) => sendJson(res, 200, describe()));

  router.post('/__local/agent-sessions/script', async ({ req, res }) => {
    const body = objectBody(await readJson(req));
    const whole = (key: string, min: number, max: number, fallback: number) => {
      if (body[key] === undefined) return fallback;
      const n = Number(body[key]);
      if (!Number.isInteger(n) || n < min || n > max) throw new BadRequest(`${key} must be a whole number from ${min} to ${max}`);
      return n;
    };
    const now = engine.settings;
    engine.settings = { stepMs: whole('step_ms', 10, 600000, now.stepMs), chunks: whole('chunks', 1, 200, now.chunks), settleMs: whole('settle_ms', 0, 600000, now.settleMs) };
    sendJson(res, 200, describe());
  });

  router.post('/__local/agent-sessions/gateway', async ({ req, res }) => {
    const body = objectBody(await readJson(req));
    const count = body.drop_next_commands === undefined ? 1 : Number(body.drop_next_commands);
    if (!Number.isInteger(count) || count < 0 || count > 100) throw new BadRequest('drop_next_commands must be a whole number from 0 to 100');
    if (body.apply !== undefined && typeof body.apply !== 'boolean') throw new BadRequest('apply must be a boolean');
    drops = { remaining: count, apply: body.apply !== false };
    sendJson(res, 200, describe());
  });

  // A state no command leads to, for tests: "failed", or "credit_paused" (a pause on the credit budget).
  router.post('/__local/agent-sessions/:sessionId/state', async ({ req, res, params }) => {
    const body = objectBody(await readJson(req));
    const session = current().sessions.get(params.sessionId ?? '');
    if (!session) {
      sendError(res, 404, { error: 'No such session', code: 'not_found' });
      return;
    }
    if (body.state !== 'failed' && body.state !== 'credit_paused') throw new BadRequest('state must be failed or credit_paused');
    if (body.reason !== undefined && typeof body.reason !== 'string') throw new BadRequest('reason must be text');
    if (body.resume_available !== undefined && typeof body.resume_available !== 'boolean') throw new BadRequest('resume_available must be a boolean');
    if (session.state === 'completed' || session.state === 'stopped' || session.state === 'failed') throw new BadRequest('the session has already ended');
    engine.force(session, body.state, body.reason as string | undefined, body.resume_available === true);
    sendJson(res, 200, sessionSnapshot(session));
  });

  // A long saved history: `count` more outputs (every tenth with a failed call), the first `unavailable` unreadable.
  router.post('/__local/agent-sessions/:sessionId/outputs', async ({ req, res, params }) => {
    const body = objectBody(await readJson(req));
    const session = current().sessions.get(params.sessionId ?? '');
    if (!session) {
      sendError(res, 404, { error: 'No such session', code: 'not_found' });
      return;
    }
    const count = Number(body.count);
    const unavailable = Number(body.unavailable ?? 0);
    if (!Number.isInteger(count) || count < 1 || count > 5000) throw new BadRequest('count must be a whole number from 1 to 5000');
    if (!Number.isInteger(unavailable) || unavailable < 0 || unavailable > count) throw new BadRequest('unavailable must be a whole number up to count');
    engine.addOutputs(session, count, unavailable);
    sendJson(res, 200, sessionSnapshot(session));
  });

  // Finished tasks for long lists: `count` of them in the person's direct message with the agent, or in the room
  // `room_id` names (the person must be a member).
  router.post('/__local/agent-sessions/seed', async ({ req, res }) => {
    const body = objectBody(await readJson(req));
    const count = Number(body.count ?? 1);
    if (!Number.isInteger(count) || count < 1 || count > 500) throw new BadRequest('count must be a whole number from 1 to 500');
    const email = typeof body.email === 'string' ? body.email.toLowerCase() : 'alex@northwind.studio';
    const person = [...chat.identity.people.values()].find((p) => p.email.toLowerCase() === email);
    if (!person) throw new BadRequest('email must be of someone who has signed in');
    const store = chat.store();
    let room: Room | undefined;
    if (body.room_id !== undefined) {
      room = typeof body.room_id === 'string' ? store.rooms.get(body.room_id) : undefined;
      if (!room || !store.isMember(room, person.userId)) throw new BadRequest('room_id must be a room the person is a member of');
    } else {
      const ids = [person.userId, CORVESSA_ID].sort();
      room = [...store.rooms.values()].find((r) => r.kind === 'DM' && !r.landing && store.memberIds(r).sort().join() === ids.join());
      room ??= store.addRoom({ kind: 'DM', name: '', createdBy: person.userId, members: ids.map((id) => [id, 'MEMBER'] as [string, 'MEMBER']) });
    }
    const topic = typeof body.topic === 'string' && body.topic.trim() ? body.topic.trim() : 'research topic';
    const made = Array.from({ length: count }, (_, i) => {
      const session = seedTask(store, room, { text: `task: ${topic} ${i + 1}`, answer: 'Thursday', steps: TASK_SCRIPT.length }, person.userId);
      current().adopt(session);
      return session.sessionId;
    });
    sendJson(res, 200, { room_id: room.id, session_ids: made });
  });

  return { engine, current, canRead };
}

