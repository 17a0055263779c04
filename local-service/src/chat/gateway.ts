import type { GatewayPeer, GatewayStreams, StreamHandler } from '../gateway';
import { BadRequest, readJson, sendJson } from '../http';
import type { Router } from '../router';

import { MAX_AGENT_CHUNKS, ScriptedAgent } from './agent';
import { objectBody, type ChatContext } from './guard';
import { isRoot, type ChatMessage, type ContentItem, type Room } from './model';
import { messageToWire, replyMetadataOf } from './wire';

// The rooms' streams on the realtime gateway, "channel:<room id>::chat": members subscribe, send messages (stored
// once per send request id, however often a send is retried), signal typing, and stop or rerun the agent's
// answers. The stream also carries what changes a room's messages over HTTP.

export const chatStreamKey = (roomId: string) => `channel:${roomId}::chat`;

export const COMMAND_NAMES = ['send_message', 'cancel_message', 'regenerate_message', 'answer_question', 'typing_started', 'typing_stopped'] as const;
export const SWITCHABLE_ERRORS: Record<string, string> = {
  rate_limited: 'Rate limit exceeded: maximum 60 messages per minute.',
  invalid_command: 'Invalid command: the service could not accept this request.',
};
// As long as the composer lets a message be.
export const MAX_MESSAGE_LENGTH = 64000;
export const MAX_ANSWER_LENGTH = 2000;
// How many send_message commands the test control keeps, newest last.
export const RECORDED_SENDS = 200;
export const MAX_MESSAGE_FILES = 1000;

const NO_ACCESS = { code: 'forbidden', message: 'Cannot subscribe: You have no access to this channel' };

interface ForcedError {
  code: string;
  message: string;
  command: string | null;
  remaining: number;
}

export interface ChatRealtime {
  agent: ScriptedAgent;
  /** Sends an event to every subscriber of the room's stream. */
  announce(room: Room, data: Record<string, unknown>): void;
  reset(): void;
}

/** A sent file as the message's content holds it: the path is the attachment's id in the room's files. */
export function fileItemOf(path: string): ContentItem {
  const storagePath = path.replace(/^\/+/, '');
  return { type: 'file', attachment_id: storagePath, storage_path: storagePath, file_name: storagePath.split('/').pop() ?? storagePath, stream_index: 0 };
}

const stringOrNull = (value: unknown) => (typeof value === 'string' && value !== '' ? value : null);

export function registerChatGateway(gateway: GatewayStreams, router: Router, chat: ChatContext): ChatRealtime {
  // room id -> "<user id>|<send request id>" -> stored message id
  let sent = new Map<string, Map<string, string>>();
  let forced: ForcedError[] = [];
  let acceptedFirst = true;
  let recordedSends: Record<string, unknown>[] = [];

  // Only to members: someone who left the room since subscribing hears no more of it.
  const isMemberPeer = (room: Room) => (peer: GatewayPeer) => peer.userId !== null && chat.store().isMember(room, peer.userId);
  const announce = (room: Room, data: Record<string, unknown>) => {
    gateway.publish(chatStreamKey(room.id), data, isMemberPeer(room));
  };
  const announceThread = (room: Room, message: ChatMessage) => {
    if (isRoot(message)) return;
    const metadata = replyMetadataOf(room, message.threadRootId!);
    if (metadata) announce(room, { event: 'reply_metadata_update', channel_id: room.id, thread_root_id: message.threadRootId, ...metadata });
  };
  const agent = new ScriptedAgent(chat.store, announce, announceThread);
  chat.startAgent = (room, trigger) => agent.start(room, trigger);
  const event = (peer: GatewayPeer, streamKey: string, data: Record<string, unknown>) => peer.send('event', { stream_key: streamKey, data });

  const memberRoom = (peer: GatewayPeer, id: string): Room | undefined => {
    if (!peer.userId) return undefined;
    const found = chat.store().access(id, peer.userId, 'member');
    return 'error' in found ? undefined : found.room;
  };

  const takeForced = (name: string): ForcedError | undefined => {
    const at = forced.findIndex((f) => f.remaining > 0 && (f.command === null || f.command === name));
    if (at < 0) return undefined;
    const hit = forced[at];
    hit.remaining -= 1;
    if (hit.remaining === 0) forced.splice(at, 1);
    return hit;
  };

  const sendMessage = (peer: GatewayPeer, room: Room, streamKey: string, args: Record<string, unknown>, fail: (code: string, message: string) => void) => {
    const store = chat.store();
    const userId = peer.userId!;
    const text = typeof args.message === 'string' ? args.message : undefined;
    const files = Array.isArray(args.file_paths) ? args.file_paths.filter((f): f is string => typeof f === 'string') : [];
    if (text === undefined || (text.trim() === '' && files.length === 0)) return fail('invalid_command', 'A message needs text or files');
    if (text.length > MAX_MESSAGE_LENGTH) return fail('invalid_command', `A message can hold at most ${MAX_MESSAGE_LENGTH} characters`);
    if (files.length > MAX_MESSAGE_FILES) return fail('invalid_command', `A message can carry at most ${MAX_MESSAGE_FILES} files`);
    const threadRootId = stringOrNull(args.thread_root_id)?.toLowerCase() ?? null;
    if (threadRootId) {
      const root = room.messages.get(threadRootId);
      if (!root || !isRoot(root) || root.isDeleted) return fail('not_found', 'The thread of this reply was not found');
    }
    const originalMessageId = stringOrNull(args.original_message_id);
    const requestId = stringOrNull(args.send_request_id);
    const accepted = (message: ChatMessage) =>
      event(peer, streamKey, {
        event: 'message_accepted',
        channel_id: room.id,
        original_message_id: originalMessageId,
        send_request_id: requestId,
        message_id: message.id,
        thread_root_id: message.threadRootId,
      });

    // A retried send: the same answer again, to the sender only; nothing is stored twice.
    let seen = sent.get(room.id);
    const dedupKey = requestId ? `${userId}|${requestId}` : null;
    const earlierId = dedupKey ? seen?.get(dedupKey) : undefined;
    if (earlierId) {
      const earlier = room.messages.get(earlierId);
      if (!earlier) {
        event(peer, streamKey, { event: 'message_accepted', channel_id: room.id, original_message_id: originalMessageId, send_request_id: requestId, message_id: earlierId });
        return;
      }
      accepted(earlier);
      event(peer, streamKey, { event: 'new_message', ...messageToWire(store, room, earlier) });
      return;
    }

    const message = store.addMessage(room, {
      userId,
      role: 'user',
      content: [{ type: 'text', text, stream_index: 0 }, ...files.map(fileItemOf)],
      at: Date.now(),
      threadRootId,
      triggeringMessageId: threadRootId,
      originalMessageId,
      isBroadcast: args.is_broadcast === true,
    });
    chat.onMessageSent?.(room.id, userId, args);
    if (dedupKey) {
      if (!seen) sent.set(room.id, (seen = new Map()));
      seen.set(dedupKey, message.id);
    }
    if (acceptedFirst) accepted(message);
    announce(room, { event: 'new_message', ...messageToWire(store, room, message) });
    if (!acceptedFirst) accepted(message);
    announceThread(room, message);
    if (agent.answers(room, message) && !chat.tasks?.start(room, message)) agent.start(room, message);
  };

  // Confirmed to the one who answered, like a send; everyone sees the answer go on in the stream.
  const answerQuestion = (peer: GatewayPeer, room: Room, streamKey: string, args: Record<string, unknown>, details: Record<string, unknown>) => {
    const triggerId = stringOrNull(args.triggering_message_id)?.toLowerCase();
    const questionId = stringOrNull(args.question_id);
    const requestId = stringOrNull(args.request_id);
    // A form's answer comes as an object of field values; the scripted agent reads it as its JSON.
    const given = args.answer;
    const answer = typeof given === 'string' ? given.trim() : given && typeof given === 'object' && Object.keys(given).length > 0 ? JSON.stringify(given) : '';
    if (!triggerId || !questionId || !requestId || answer === '') {
      return peer.sendError('invalid_command', 'An answer needs triggering_message_id, question_id, request_id and a non-empty answer', { ...details, outcome: 'rejected' });
    }
    if (answer.length > MAX_ANSWER_LENGTH) {
      return peer.sendError('invalid_command', `An answer can hold at most ${MAX_ANSWER_LENGTH} characters`, { ...details, outcome: 'rejected' });
    }
    const outcome = chat.tasks?.answer(room, triggerId, questionId, requestId, answer, peer.userId!) ?? agent.answer(room, triggerId, questionId, requestId, answer);
    if (outcome === 'no_question') return peer.sendError('not_found', 'No question is waiting for this answer.', { ...details, outcome: 'rejected' });
    event(peer, streamKey, {
      event: 'agent_session_command',
      command: 'answer',
      outcome: 'accepted',
      channel_id: room.id,
      triggering_message_id: triggerId,
      question_id: questionId,
      request_id: requestId,
    });
  };

  const handler: StreamHandler = {
    subscribe: (peer, id, streamKey) => {
      const room = memberRoom(peer, id);
      if (!room) return NO_ACCESS;
      // Once the subscription stands, the subscriber hears the answers still in progress, as they stand now.
      queueMicrotask(() => {
        for (const chunk of chat.tasks?.activeChunks(room) ?? []) event(peer, streamKey, chunk);
      });
      return undefined;
    },

    command: (peer, id, streamKey, name, args) => {
      const details: Record<string, unknown> = { stream_key: streamKey, command: name };
      for (const key of ['original_message_id', 'thread_root_id', 'triggering_message_id', 'request_id'] as const) {
        if (typeof args[key] === 'string') details[key] = args[key];
      }
      const fail = (code: string, message: string) => peer.sendError(code, message, details);
      const room = memberRoom(peer, id);
      if (!room) return fail('forbidden', 'You are not a member of this conversation.');
      if (!(COMMAND_NAMES as readonly string[]).includes(name)) return fail('invalid_command', `Unknown command: ${name}`);
      if (name === 'send_message') {
        recordedSends.push({ room_id: room.id, user_id: peer.userId, stream_key: streamKey, args: structuredClone(args) });
        if (recordedSends.length > RECORDED_SENDS) recordedSends = recordedSends.slice(-RECORDED_SENDS);
      }
      const switched = takeForced(name);
      if (switched) return fail(switched.code, switched.message);

      switch (name) {
        case 'send_message':
          return sendMessage(peer, room, streamKey, args, fail);
        case 'typing_started':
        case 'typing_stopped': {
          const person = chat.store().person(peer.userId!);
          const data: Record<string, unknown> = { event: name, user_id: peer.userId, channel_id: room.id, thread_root_id: stringOrNull(args.thread_root_id) };
          if (name === 'typing_started') Object.assign(data, { user_name: person?.name ?? null, timestamp: new Date().toISOString() });
          // Everyone else: the typer's own tabs leave themselves out anyway.
          gateway.publish(chatStreamKey(room.id), data, (other) => other.userId !== peer.userId && isMemberPeer(room)(other));
          return;
        }
        case 'cancel_message': {
          const triggerId = stringOrNull(args.triggering_message_id)?.toLowerCase();
          if (!triggerId) return fail('invalid_command', 'triggering_message_id is required');
          // Stopping an answer that has just finished is not an error.
          if (!chat.tasks?.cancel(room, triggerId)) agent.cancel(room, triggerId);
          return;
        }
        case 'regenerate_message': {
          const triggerId = stringOrNull(args.triggering_message_id)?.toLowerCase();
          if (!triggerId) return fail('invalid_command', 'triggering_message_id is required');
          const trigger = room.messages.get(triggerId);
          if (!trigger || trigger.role !== 'user' || trigger.isDeleted) return fail('not_found', 'The message to answer again was not found');
          if (chat.tasks?.restart(room, trigger)) return undefined;
          agent.cancel(room, trigger.id);
          agent.start(room, trigger);
          return;
        }
        case 'answer_question':
          return answerQuestion(peer, room, streamKey, args, details);
        default:
          return undefined;
      }
    },
  };
  gateway.handle('channel', 'chat', handler);

  // ---- control (loopback only, like every /__local/ route)

  const describe = () => ({
    errors: forced.map((f) => ({ code: f.code, message: f.message, command: f.command, remaining: f.remaining })),
    message_accepted_first: acceptedFirst,
    agent: {
      chunks: agent.settings.chunks,
      interval_ms: agent.settings.intervalMs,
      thinking_ms: agent.settings.thinkingMs,
      answers_stored: agent.answersStored,
    },
  });

  router.get('/__local/chat/gateway', ({ res }) => sendJson(res, 200, describe()));

  // The send_message commands as they arrived (after the membership check), oldest first.
  router.get('/__local/chat/gateway/sends', ({ res }) => sendJson(res, 200, { sends: recordedSends }));
  router.delete('/__local/chat/gateway/sends', ({ res }) => {
    recordedSends = [];
    sendJson(res, 200, { sends: [] });
  });

  // The next `count` commands (of one name when `command` is given) are refused with the error.
  router.post('/__local/chat/gateway/errors', async ({ req, res }) => {
    const body = objectBody(await readJson(req));
    const code = body.code;
    if (typeof code !== 'string' || !(code in SWITCHABLE_ERRORS)) throw new BadRequest(`code must be one of ${Object.keys(SWITCHABLE_ERRORS).join(', ')}`);
    const count = body.count === undefined ? 1 : Number(body.count);
    if (!Number.isInteger(count) || count < 1 || count > 10000) throw new BadRequest('count must be a whole number from 1 to 10000');
    const command = body.command ?? null;
    if (command !== null && !(COMMAND_NAMES as readonly unknown[]).includes(command)) throw new BadRequest(`command must be one of ${COMMAND_NAMES.join(', ')}`);
    if (body.message !== undefined && typeof body.message !== 'string') throw new BadRequest('message must be text');
    forced.push({ code, message: (body.message as string | undefined) ?? SWITCHABLE_ERRORS[code], command: command as string | null, remaining: count });
    sendJson(res, 200, describe());
  });

  router.delete('/__local/chat/gateway/errors', ({ res }) => {
    forced = [];
    sendJson(res, 200, describe());
  });

  router.post('/__local/chat/gateway', async ({ req, res }) => {
    const body = objectBody(await readJson(req));
    if (body.message_accepted_first !== undefined) {
      if (typeof body.message_accepted_first !== 'boolean') throw new BadRequest('message_accepted_first must be a boolean');
      acceptedFirst = body.message_accepted_first;
    }
    sendJson(res, 200, describe());
  });

  router.post('/__local/chat/agent', async ({ req, res }) => {
    const body = objectBody(await readJson(req));
    const next = { ...agent.settings };
    const whole = (key: string, min: number, max: number) => {
      if (body[key] === undefined) return undefined;
      const n = Number(body[key]);
      if (!Number.isInteger(n) || n < min || n > max) throw new BadRequest(`${key} must be a whole number from ${min} to ${max}`);
      return n;
    };
    next.chunks = whole('chunks', 1, MAX_AGENT_CHUNKS) ?? next.chunks;
    next.intervalMs = whole('interval_ms', 0, 60000) ?? next.intervalMs;
    next.thinkingMs = whole('thinking_ms', 0, 60000) ?? next.thinkingMs;
    agent.settings = next;
    sendJson(res, 200, describe());
  });

  return {
    agent,
    announce,
    reset: () => {
      sent = new Map();
      recordedSends = [];
      forced = [];
      acceptedFirst = true;
      agent.reset();
    },
  };
}
