import { objectBody } from '../chat/guard';
import { BadRequest } from '../http';

import { ScheduleError, validateSchedule, type Schedule } from './schedule';
import type { Target, TaskMessage } from './tasks';

// The parts of a task's create and edit bodies, checked: each answers its record or throws BadRequest.

// The same request whatever order its keys came in.
export function canonical(value: unknown): string {
  if (Array.isArray(value)) return `[${value.map(canonical).join(',')}]`;
  if (value && typeof value === 'object') {
    const entries = Object.entries(value as Record<string, unknown>).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
    return `{${entries.map(([k, v]) => `${JSON.stringify(k)}:${canonical(v)}`).join(',')}}`;
  }
  return JSON.stringify(value) ?? 'null';
}

export function checkTarget(raw: unknown): Target {
  const target = objectBody(raw);
  if (target.new_thread === true) return { new_thread: true };
  if (typeof target.channel_id !== 'string' || !target.channel_id) throw new BadRequest('A destination is required');
  if (typeof target.thread_query === 'string') {
    if (!target.thread_query.trim()) throw new BadRequest('Words to match are required');
    const window = target.thread_window;
    if (window != null && (typeof window !== 'number' || !(window > 0))) throw new BadRequest('thread_window is a number of seconds');
    return { channel_id: target.channel_id, thread_query: target.thread_query.trim(), thread_window: (window as number | null) ?? null };
  }
  const root = target.thread_root_id;
  if (root != null && (typeof root !== 'string' || !root)) throw new BadRequest('thread_root_id must be a message id');
  return { channel_id: target.channel_id, thread_root_id: (root as string | null) ?? null };
}

export function checkMessage(raw: unknown): TaskMessage {
  const message = objectBody(raw);
  if (typeof message.text !== 'string') throw new BadRequest('The message text is required');
  const delivery = message.delivery ?? 'agent_output';
  if (delivery !== 'message_only' && delivery !== 'agent_output') throw new BadRequest('delivery must be message_only or agent_output');
  const contentIds = Array.isArray(message.content_ids) ? message.content_ids.filter((id): id is string => typeof id === 'string') : [];
  if (!message.text.trim() && contentIds.length === 0) throw new BadRequest('The message needs text or an attachment');
  if (message.remote && Buffer.byteLength(message.text, 'utf8') > 16384) throw new BadRequest('Remote coding prompts are limited to 16 KiB. Shorten the message before saving.');
  const kind = message.kind === 'message' || message.kind === 'task' ? message.kind : delivery === 'message_only' ? 'message' : 'task';
  return {
    text: message.text,
    delivery,
    kind,
    content_ids: contentIds,
    remote: (message.remote as Record<string, unknown> | null) ?? null,
    model: typeof message.model === 'string' ? message.model : null,
    publish_instruction: message.publish_instruction === true,
    share_session: message.share_session === true,
  };
}

export function checkName(raw: unknown): string {
  if (raw == null) return '';
  if (typeof raw !== 'string') throw new BadRequest('name must be text');
  if (raw.length > 200) throw new BadRequest('A task name has at most 200 characters');
  return raw;
}

export function checkSchedule(raw: unknown): Schedule {
  try {
    return validateSchedule(raw);
  } catch (error) {
    if (error instanceof ScheduleError) throw new BadRequest(error.message);
    throw error;
  }
}
