import { randomUUID } from 'node:crypto';

import type { ChatContext } from '../chat/guard';
import { CORVESSA_ID, isRoot, messageText, type ChatMessage, type Room } from '../chat/model';
import { messageToWire } from '../chat/wire';

import { nextRunAfter, type Schedule } from './schedule';

// The tasks of the workspace, their runs, and what a run does in its room.

export const COUNT_CAP = 1000;

export type Target =
  | { channel_id: string; thread_root_id?: string | null }
  | { new_thread: true }
  | { channel_id: string; thread_query: string; thread_window?: number | null };

export interface TaskMessage {
  text: string;
  delivery: 'message_only' | 'agent_output';
  kind?: 'message' | 'task';
  content_ids?: string[];
  remote?: Record<string, unknown> | null;
  model?: string | null;
  publish_instruction?: boolean;
  share_session?: boolean;
}

export interface RunRecord {
  at: number;
  outcome: 'posted' | 'admitted' | 'skipped' | 'failed' | 'missed';
  inputId: string | null;
  messageId: string | null;
  roomId: string | null;
  threadRootId: string | null;
  agent: boolean;
  manual: boolean;
  reason: string | null;
}

export interface TaskRecord {
  task_id: string;
  workspace_id: string;
  version: number;
  generation: number;
  name: string;
  owner: { type: 'channel'; id: string } | null;
  target: Target;
  message: TaskMessage;
  schedule: Schedule;
  state: 'active' | 'paused';
  scheduled_runs: number;
  created_at: number;
  created_by: string;
  next_run_at: number | null;
  runs: RunRecord[];
  // what the create asked for, to tell a retry from another request with the same id
  request: { id: string; body: string } | null;
}

const iso = (ms: number | null) => (ms === null ? null : new Date(ms).toISOString());

export const isPlain = (message: TaskMessage) => message.kind === 'message' || message.delivery === 'message_only';

export function labelOf(task: Pick<TaskRecord, 'name' | 'message'>): string {
  if (task.name.trim()) return task.name.trim();
  const line = task.message.text.split('\n').find((l) => l.trim()) ?? '';
  return line.trim().slice(0, 80) || 'Scheduled task';
}

export class ScheduledTasks {
  tasks = new Map<string, TaskRecord>();

  constructor(private readonly chat: ChatContext) {}

  private answerOf(room: Room, triggerId: string): ChatMessage | undefined {
    for (let i = room.all.length - 1; i >= 0; i -= 1) {
      const message = room.messages.get(room.all[i]);
      if (message && message.role === 'assistant' && message.triggeringMessageId === triggerId && !message.isDeleted) return message;
    }
    return undefined;
  }

  /** Agent runs whose answer has been stored since are recorded as posted; the task's version moves. */
  settle(task: TaskRecord): TaskRecord {
    let changed = false;
    for (const run of task.runs) {
      if (!run.agent || run.outcome !== 'admitted' || !run.roomId || !run.inputId) continue;
      const room = this.chat.store().rooms.get(run.roomId);
      const answer = room ? this.answerOf(room, run.inputId) : undefined;
      if (answer) {
        run.outcome = 'posted';
        run.messageId = answer.id;
        changed = true;
      }
    }
    if (changed) task.version += 1;
    return task;
  }

  busy(task: TaskRecord): boolean {
    return this.settle(task).runs.some((run) => run.agent && run.outcome === 'admitted');
  }

  runToWire(run: RunRecord): Record<string, unknown> {
    const pending = run.outcome === 'admitted';
    const delivered = run.outcome === 'posted';
    return {
      at: iso(run.at),
      outcome: run.outcome,
      run: run.inputId ? { input_id: run.inputId } : null,
      message_id: run.messageId,
      published_message_id: run.messageId,
      delivery_status: pending ? 'pending' : delivered ? 'posted' : run.outcome === 'skipped' ? 'suppressed' : 'not_posted',
      run_state: run.agent ? (pending ? 'running' : delivered ? 'completed' : 'failed') : null,
      silent: false,
      reason: run.reason,
      result: pending ? 'running' : delivered ? 'succeeded' : run.outcome === 'skipped' ? 'skipped' : 'failed',
      manual: run.manual,
      channel_id: run.roomId,
      thread_root_id: run.threadRootId,
    };
  }

  toWire(task: TaskRecord): Record<string, unknown> {
    this.settle(task);
    const last = task.runs[task.runs.length - 1];
    return {
      task_id: task.task_id,
      workspace_id: task.workspace_id,
      version: task.version,
      generation: task.generation,
      name: task.name,
      label: labelOf(task),
      owner: task.owner,
      target: task.target,
      message: { content_ids: [], remote: null, publish_instruction: false, share_session: false, kind: isPlain(task.message) ? 'message' : 'task', ...task.message },
      schedule: task.schedule,
      state: task.state,
      scheduled_runs: task.scheduled_runs,
      can_edit: true,
      can_stop: true,
      next_run_at: task.state === 'active' ? iso(task.next_run_at) : null,
      created_at: iso(task.created_at),
      created_by: task.created_by,
      last: last ? this.runToWire(last) : null,
    };
  }

  /** The next scheduled run from now (or from `from`), or none. */
  plan(task: TaskRecord, from = Date.now()): void {
    task.next_run_at = nextRunAfter(task.schedule, from, task.scheduled_runs, task.created_at) ?? null;
  }

  touch(task: TaskRecord): void {
    task.version += 1;
  }

  /** Where a run posts: the room and thread, a skip, or a failure. */
  private destination(task: TaskRecord, now: number): { room: Room; threadRootId: string | null } | { skip: string } | { fail: string } {
    const store = this.chat.store();
    const target = task.target;
    if ('new_thread' in target) {
      let dm = [...store.rooms.values()].find((room) => {
        if (room.kind !== 'DM') return false;
        const ids = store.memberIds(room);
        return ids.length === 2 && ids.includes(CORVESSA_ID) && ids.includes(task.created_by);
      });
      dm ??= store.addRoom({ kind: 'DM', name: 'Corvessa', createdBy: task.created_by, members: [[task.created_by, 'OWNER'], [CORVESSA_ID, 'MEMBER']] });
      return { room: dm, threadRootId: null };
    }
    const room = store.rooms.get(target.channel_id);
    if (!room || !store.isMember(room, task.created_by)) return { fail: 'The destination is no longer available.' };
    if ('thread_query' in target) {
      const words = target.thread_query.toLowerCase().split(/\s+/).filter(Boolean);
      const since = target.thread_window ? now - target.thread_window * 1000 : -Infinity;
      for (let i = room.all.length - 1; i >= 0; i -= 1) {
        const message = room.messages.get(room.all[i]);
        if (!message || message.isDeleted || !isRoot(message) || message.at < since) continue;
        const text = messageText(message).toLowerCase();
        if (words.every((word) => text.includes(word))) return { room, threadRootId: message.id };
      }
      return { skip: 'No conversation matched the words.' };
    }
    const root = target.thread_root_id ? room.messages.get(target.thread_root_id) : undefined;
    if (target.thread_root_id && (!root || root.isDeleted)) return { fail: 'The thread is no longer available.' };
    return { room, threadRootId: root ? root.id : null };
  }

  /** Runs the task once: posts its text (and, for an agent task, has the agent answer it). */
  run(task: TaskRecord, manual: boolean, now = Date.now()): RunRecord {
    const agent = !isPlain(task.message);
    const record: RunRecord = { at: now, outcome: 'failed', inputId: null, messageId: null, roomId: null, threadRootId: null, agent, manual, reason: null };
    const where = this.destination(task, now);
    if ('skip' in where) {
      record.outcome = 'skipped';
      record.reason = where.skip;
    } else if ('fail' in where) {
      record.reason = where.fail;
    } else {
      const store = this.chat.store();
      const message = store.addMessage(where.room, {
        userId: task.created_by,
        role: 'user',
        content: [{ type: 'text', text: task.message.text, stream_index: 0 }],
        at: now,
        threadRootId: where.threadRootId,
        triggeringMessageId: where.threadRootId,
      });
      this.chat.announce?.(where.room, { event: 'new_message', ...messageToWire(store, where.room, message) });
      record.roomId = where.room.id;
      record.threadRootId = where.threadRootId ?? (agent ? message.id : null);
      if (agent) {
        record.outcome = 'admitted';
        record.inputId = message.id;
        this.chat.startAgent?.(where.room, message);
      } else {
        record.outcome = 'posted';
        record.inputId = randomUUID();
        record.messageId = message.id;
      }
    }
    task.runs.push(record);
    // Skipped runs and Run now do not count towards the run limit.
    if (!manual && record.outcome !== 'skipped') task.scheduled_runs += 1;
    this.touch(task);
    return record;
  }

  /** Runs every active task due at `now`; answers their ids. */
  tick(now = Date.now()): string[] {
    const ran: string[] = [];
    for (const task of this.tasks.values()) {
      if (task.state !== 'active' || task.next_run_at === null || task.next_run_at > now) continue;
      const due = task.next_run_at;
      if (this.busy(task)) {
        // The agent is still on the previous run: this one is missed, and counts towards nothing.
        task.runs.push({ at: Math.min(now, Date.now()), outcome: 'missed', inputId: null, messageId: null, roomId: null, threadRootId: null, agent: true, manual: false, reason: 'The previous run was still going.' });
        this.touch(task);
      } else {
        // A tick ahead of the clock still posts at the real time.
        this.run(task, false, Math.min(now, Date.now()));
      }
      this.plan(task, Math.max(now, due));
      ran.push(task.task_id);
    }
    return ran;
  }
}
