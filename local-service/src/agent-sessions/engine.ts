import { randomUUID } from 'node:crypto';

import { CORVESSA_ID, messageText, type ChatMessage, type Room } from '../chat/model';
import type { ChatStore } from '../chat/store';
import { messageToWire, replyMetadataOf, roomTypeLabel } from '../chat/wire';

import { ROUTING_RATIONALE, TASK_SCRIPT, asksForApproval, settledRoomItems, stepFrames, storedItem, toolItems, type StreamItem } from './script';
import {
  DEFAULT_MODE,
  DEFAULT_REASONING_EFFORT,
  MAX_SESSION_TEXT,
  commandFlags,
  isTerminal,
  sessionMessageId,
  sessionMessageWire,
  sessionRecord,
  sessionSnapshot,
  type AgentSession,
  type ModelChoice,
  type OutputItem,
  type SessionMessage,
} from './session';

// Runs the scripted tasks: each session plays TASK_SCRIPT step by step on timers, streams to the room (the task's
// card) and to its own stream "agent-session:<sid>::chat", records outputs, waits on its question, and obeys
// pause, resume, stop, restart, steering and messages. Every command carries a request id: a repeated id is
// answered again and runs nothing.

export interface EngineSettings {
  stepMs: number;
  chunks: number;
  // how long a tool invocation interrupted by a pause takes to settle
  settleMs: number;
}

export const DEFAULT_ENGINE_SETTINGS: EngineSettings = { stepMs: 1500, chunks: 6, settleMs: 1500 };

export interface EngineDeps {
  store: () => ChatStore;
  announceRoom: (room: Room, data: Record<string, unknown>) => void;
  publishSession: (session: AgentSession, data: Record<string, unknown>) => void;
}

export type SessionCommand =
  | { kind: 'pause' }
  | { kind: 'resume' }
  | { kind: 'stop'; discardResponseIfEmpty?: boolean }
  | { kind: 'restart' }
  | { kind: 'answer'; questionId: string; text?: string; approved?: boolean }
  | { kind: 'nudge'; text: string }
  | { kind: 'send_message'; text: string; files: string[]; choice: ModelChoice | null };

export type CommandOutcome = { ok: true; repeated: boolean } | { ok: false; code: string; message: string; status: number };

interface RunState {
  stepIndex: number;
  attempt: number;
  streamId: string | null;
  // what the step streaming now has shown so far
  frame: StreamItem[];
  timer: NodeJS.Timeout | null;
  settleTimer: NodeJS.Timeout | null;
  // the room card's items: the routing note and every finished step
  roomItems: StreamItem[];
  answer: string;
  notes: string[];
}

const MENTION = /\{@\}\[(?:\\.|[^\]\\])*\]\([^)]*\)/g;

/** The request without mentions of the agent. */
export const objectiveText = (text: string) => text.replace(MENTION, ' ').replace(/\s+/g, ' ').trim();

/** A message asks for work when it starts with "Please" or holds "task:". */
export function asksForTask(text: string): boolean {
  const objective = objectiveText(text);
  return /^please\b/i.test(objective) || /\btask:/i.test(objective);
}

export function titleOf(objective: string): string {
  const cut = objective.replace(/^.*?\btask:\s*/i, '').replace(/^please\s+/i, '').split('\n')[0].trim();
  const short = Array.from(cut).length > 60 ? `${Array.from(cut).slice(0, 59).join('').trimEnd()}…` : cut;
  const plain = short.replace(/[.!?]+$/, '');
  return plain ? plain[0].toUpperCase() + plain.slice(1) : 'Task';
}

/** The trigger of a session as the session's own first message. */
export function triggerSessionMessage(triggerId: string, at: number, authorId: string, content: SessionMessage['content']): SessionMessage {
  return {
    id: triggerId,
    revision: 1,
    createdAt: at,
    receivedAt: at,
    role: 'user',
    authorId,
    clientSubmissionId: null,
    sourceMessageId: triggerId,
    streamId: null,
    unavailable: false,
    isDeleted: false,
    isStreaming: false,
    answersQuestionId: null,
    content,
  };
}

export interface NewSession {
  ownerId: string;
  triggerMessage: SessionMessage;
  threadRootId: string;
  title: string;
  objective: string;
  at: number;
  runningSince: number | null;
}

/** A session that has just begun running in the room: nothing output, no question, the default model. */
export function newAgentSession(room: Room, { ownerId, triggerMessage, threadRootId, title, objective, at, runningSince }: NewSession): AgentSession {
  return {
    workspaceId: room.workspaceId,
    sessionId: randomUUID(),
    ownerId,
    roomId: room.id,
    roomName: room.name,
    roomType: roomTypeLabel(room),
    triggerId: triggerMessage.id,
    threadRootId,
    answerId: null,
    title,
    objective,
    generation: 1,
    outputCursor: 0,
    acceptedCursor: 0,
    state: 'running',
    reason: '',
    reasonCode: '',
    resumeAvailable: false,
    unsettledInvocations: 0,
    completedSteps: 0,
    question: null,
    createdAt: at,
    updatedAt: at,
    startedAt: at,
    completedAt: null,
    elapsedMs: 0,
    runningSince,
    outputs: [],
    messages: [],
    triggerMessage,
    requests: new Map(),
    selection: { requested: null, effective: { mode: DEFAULT_MODE, reasoningEffort: DEFAULT_REASONING_EFFORT, defaultConnectionId: null }, inputCursor: 0, appliedCursor: 0 },
    ran: [],
  };
}

export type NewOutput = Partial<OutputItem> & Pick<OutputItem, 'step' | 'calls'>;

/** Adds the session's next output, numbered by its output cursor: a finished step unless `item` says otherwise. */
export function pushOutput(session: AgentSession, item: NewOutput): OutputItem {
  session.outputCursor += 1;
  const output: OutputItem = {
    id: `${session.sessionId}:${session.outputCursor}`,
    sequence: session.outputCursor,
    state: 'completed',
    done: true,
    rationale: '',
    text: '',
    progress: [],
    question: null,
    reason: '',
    deliveryReason: '',
    files: [],
    unavailable: false,
    ...item,
  };
  session.outputs.push(output);
  return output;
}

const signatureOf = (command: SessionCommand) => JSON.stringify(command);

export class TaskEngine {
  settings: EngineSettings = { ...DEFAULT_ENGINE_SETTINGS };
  readonly sessions = new Map<string, AgentSession>();
  private byTrigger = new Map<string, string>();
  private runs = new Map<string, RunState>();

  constructor(private readonly deps: EngineDeps) {}

  sessionOfTrigger(roomId: string, triggerId: string): AgentSession | undefined {
    const id = this.byTrigger.get(`${roomId}|${triggerId}`);
    return id ? this.sessions.get(id) : undefined;
  }

  /** Adds a session made elsewhere (the seed). */
  adopt(session: AgentSession): void {
    this.sessions.set(session.sessionId, session);
    this.byTrigger.set(`${session.roomId}|${session.triggerId}`, session.sessionId);
  }

  reset(): void {
    for (const run of this.runs.values()) this.clearTimers(run);
    this.runs.clear();
    this.sessions.clear();
    this.byTrigger.clear();
    this.settings = { ...DEFAULT_ENGINE_SETTINGS };
  }

  // ---- start

  start(room: Room, trigger: ChatMessage): AgentSession {
    const now = Date.now();
    const objective = objectiveText(messageText(trigger));
    const triggerMessage = triggerSessionMessage(
      trigger.id,
      trigger.at,
      trigger.userId,
      trigger.content.map((item) => ({ ...item, text: String(item.text ?? ''), stream_index: item.stream_index })),
    );
    const session = newAgentSession(room, { ownerId: trigger.userId, triggerMessage, threadRootId: trigger.threadRootId ?? trigger.id, title: '', objective, at: now, runningSince: now });
    this.adopt(session);
    this.beginRun(session);
    this.syncAnswer(session, true);
    this.roomEvent(session, { event: 'status_update', status: 'pending', original_message_id: trigger.originalMessageId });
    this.schedule(session, 0);
    return session;
  }

  private beginRun(session: AgentSession): void {
    const previous = this.runs.get(session.sessionId);
    if (previous) this.clearTimers(previous);
    this.runs.set(session.sessionId, {
      stepIndex: 0,
      attempt: 0,
      streamId: null,
      frame: [],
      timer: null,
      settleTimer: null,
      roomItems: [
        {
          content: ROUTING_RATIONALE,
          msg_type: 'router_rationale',
          routing_route: 'agent_loop',
          has_steps: true,
          execution_started: true,
          thinking_started_at: new Date().toISOString(),
          is_complete: true,
        },
      ],
      answer: '',
      notes: [],
    });
  }

  // ---- commands

  /** Runs one command of the user; a request id seen before is answered again without running anything. */
  command(session: AgentSession, requestId: string, command: SessionCommand, authorId: string): CommandOutcome {
    const signature = signatureOf(command);
    const earlier = session.requests.get(requestId);
    if (earlier !== undefined) {
      if (earlier === signature) return { ok: true, repeated: true };
      return { ok: false, code: 'request_id_reused', message: 'This request id was used for another command.', status: 409 };
    }
    const refused = this.refusal(session, command);
    if (refused) return { ok: false, code: refused.invalid ? 'invalid_command' : 'command_not_allowed', message: refused.message, status: refused.invalid ? 400 : 409 };
    session.requests.set(requestId, signature);
    session.acceptedCursor += 1;
    session.ran.push(command.kind);
    this.apply(session, requestId, command, authorId);
    return { ok: true, repeated: false };
  }

  /** Why the command cannot run now (or, `invalid`, at all). */
  private refusal(session: AgentSession, command: SessionCommand): { message: string; invalid?: boolean } | undefined {
    const flags = commandFlags(session);
    const now = (message: string) => ({ message });
    const invalid = (message: string) => ({ message, invalid: true });
    const tooLong = (text: string) => Array.from(text).length > MAX_SESSION_TEXT;
    switch (command.kind) {
      case 'pause':
        return flags.pause ? undefined : now('This task cannot be paused now.');
      case 'resume':
        if (!flags.resume) return now('This task cannot be resumed now.');
        return session.resumeAvailable ? undefined : now('This task is still settling its last step. Try again in a moment.');
      case 'stop':
        return flags.stop ? undefined : now('This task has already ended.');
      case 'restart':
        return session.state === 'stopped' || session.state === 'failed' ? undefined : now('Only a stopped or failed task can be restarted.');
      case 'answer': {
        if (!flags.answer || !session.question) return now('No question is waiting for this answer.');
        if (command.questionId !== session.question.id) return now('This question has already been answered.');
        if (session.question.kind === 'approval') return typeof command.approved === 'boolean' ? undefined : invalid('An approval needs approved true or false.');
        if (command.approved !== undefined) return invalid('This question needs a written answer.');
        const text = command.text?.trim() ?? '';
        if (!text) return invalid('An answer needs text.');
        return tooLong(text) ? invalid(`An answer can hold at most ${MAX_SESSION_TEXT} characters.`) : undefined;
      }
      case 'nudge':
      case 'send_message': {
        if (!flags.nudge) return now('This task has ended and takes no more messages.');
        const text = command.text.trim();
        if (!text && command.kind === 'send_message' && command.files.length === 0) return invalid('A message needs text or files.');
        return tooLong(text) ? invalid(`A message can hold at most ${MAX_SESSION_TEXT} characters.`) : undefined;
      }
      default:
        return invalid('Unknown command.');
    }
  }

  private apply(session: AgentSession, requestId: string, command: SessionCommand, authorId: string): void {
    const run = this.runs.get(session.sessionId);
    const now = Date.now();
    switch (command.kind) {
      case 'pause': {
        this.stopClock(session, now);
        if (run) this.interrupt(session, run);
        const step = run ? TASK_SCRIPT[run.stepIndex] : undefined;
        session.state = 'paused';
        session.reason = 'Paused by the user.';
        session.unsettledInvocations = step?.kind === 'tool' ? 1 : 0;
        session.resumeAvailable = session.unsettledInvocations === 0;
        if (run && session.unsettledInvocations > 0) {
          run.settleTimer = setTimeout(() => {
            run.settleTimer = null;
            if (session.state !== 'paused') return;
            session.unsettledInvocations = 0;
            session.resumeAvailable = true;
            this.changed(session);
          }, this.settings.settleMs);
        }
        this.changed(session);
        return;
      }
      case 'resume':
        session.state = 'running';
        session.reason = '';
        session.reasonCode = '';
        session.resumeAvailable = false;
        session.runningSince = now;
        this.changed(session);
        if (run) {
          run.attempt += 1;
          this.schedule(session, 0);
        }
        return;
      case 'stop': {
        this.stopClock(session, now);
        if (run) this.interrupt(session, run);
        session.state = 'stopped';
        session.reason = 'Stopped by the user.';
        session.question = null;
        session.unsettledInvocations = 0;
        session.resumeAvailable = false;
        session.completedAt = now;
        const discard = command.discardResponseIfEmpty === true && session.outputs.length === 0;
        this.finishRoom(session, discard);
        this.changed(session);
        return;
      }
      case 'restart': {
        session.generation += 1;
        session.state = 'running';
        session.reason = '';
        session.reasonCode = '';
        session.completedSteps = 0;
        session.question = null;
        session.completedAt = null;
        session.runningSince = now;
        this.beginRun(session);
        this.changed(session);
        this.schedule(session, 0);
        return;
      }
      case 'answer': {
        const question = session.question!;
        const approval = question.kind === 'approval';
        const text = approval ? (command.approved ? 'Approved' : 'Denied') : command.text!.trim();
        // What the user queued while the question was open is taken in first: a received message is never older
        // than one still queued.
        if (run) this.takeQueued(session, run);
        this.addMessage(session, {
          role: 'user',
          authorId,
          clientSubmissionId: requestId,
          answersQuestionId: question.id,
          receivedAt: now,
          content: [{ type: 'text', text, msg_type: 'answer', stream_index: 0 }],
        });
        session.question = null;
        session.state = 'running';
        session.reason = '';
        session.runningSince = now;
        if (run) {
          if (!approval) run.answer = text;
          run.stepIndex += 1;
          run.attempt = 0;
          run.roomItems.push({ content: text, msg_type: 'answer_given', question_id: question.id, is_complete: true });
        }
        this.changed(session);
        this.schedule(session, 0);
        return;
      }
      case 'nudge':
      case 'send_message': {
        const content: SessionMessage['content'] = [{ type: 'text', text: command.text.trim(), stream_index: 0 }];
        if (command.kind === 'send_message') {
          command.files.forEach((path, i) => content.push({ type: 'file', text: '', stream_index: i + 1, storage_path: path, file_name: path.split('/').pop() ?? path }));
          if (command.choice) {
            session.selection.requested = command.choice;
            session.selection.effective = command.choice;
            session.selection.inputCursor += 1;
            session.selection.appliedCursor = session.selection.inputCursor;
          }
        }
        // Taken in at the next step; a session that waits on its question or is paused keeps it queued. A nudge
        // without text only tells the agent to look again.
        if (command.kind === 'send_message' || command.text.trim()) {
          this.addMessage(session, { role: 'user', authorId, clientSubmissionId: requestId, answersQuestionId: null, receivedAt: null, content });
        }
        this.changed(session);
        return;
      }
      default:
        return;
    }
  }

  /** The room's regenerate: the task runs again as its next generation, stopped first when it still runs. */
  rerun(session: AgentSession, authorId: string): void {
    const id = (kind: string) => `room-${kind}:${session.generation}:${session.acceptedCursor}`;
    if (!isTerminal(session.state)) this.command(session, id('stop'), { kind: 'stop' }, authorId);
    session.requests.set(id('restart'), signatureOf({ kind: 'restart' }));
    session.acceptedCursor += 1;
    session.ran.push('restart');
    this.apply(session, id('restart'), { kind: 'restart' }, authorId);
  }

  /** An answer from the room's question card. */
  answerFromRoom(session: AgentSession, questionId: string, requestId: string, answer: string, authorId: string): 'accepted' | 'repeated' | 'no_question' {
    const outcome = this.command(session, requestId, { kind: 'answer', questionId, text: answer }, authorId);
    if (outcome.ok) return outcome.repeated ? 'repeated' : 'accepted';
    return 'no_question';
  }

  /** The test control's states that no command leads to: a failure, or a pause on the run's credit budget. */
  force(session: AgentSession, kind: 'failed' | 'credit_paused', reason: string | undefined, resumeAvailable: boolean): void {
    const run = this.runs.get(session.sessionId);
    const now = Date.now();
    this.stopClock(session, now);
    if (run) this.interrupt(session, run);
    session.question = null;
    session.unsettledInvocations = 0;
    if (kind === 'failed') {
      session.state = 'failed';
      session.reason = reason ?? 'The task could not finish: a tool kept failing.';
      session.reasonCode = 'tool_failed';
      session.resumeAvailable = false;
      session.completedAt = now;
      this.finishRoom(session, false);
    } else {
      session.state = 'paused';
      session.reason = reason ?? 'This run used up its credit budget.';
      session.reasonCode = 'session_credit_budget_exhausted';
      session.resumeAvailable = resumeAvailable;
    }
    this.changed(session);
  }

  /** The test control's long history: `count` more saved outputs, the first `unavailable` of them unreadable. */
  addOutputs(session: AgentSession, count: number, unavailable: number): void {
    for (let i = 0; i < count; i += 1) {
      pushOutput(session, {
        step: session.completedSteps,
        done: false,
        text: `Checked source ${session.outputCursor + 1}.`,
        calls: [{ name: 'web_fetch', status: i % 10 === 9 ? 'failed' : 'completed' }],
        unavailable: i < unavailable,
      });
    }
    this.changed(session);
  }

  // ---- the run

  private schedule(session: AgentSession, delay: number): void {
    const run = this.runs.get(session.sessionId);
    if (!run) return;
    if (run.timer) clearTimeout(run.timer);
    run.timer = setTimeout(() => {
      run.timer = null;
      this.runStep(session, run);
    }, delay);
  }

  private runStep(session: AgentSession, run: RunState): void {
    if (session.state !== 'running' || this.runs.get(session.sessionId) !== run) return;
    const step = TASK_SCRIPT[run.stepIndex];
    if (!step) return;
    this.takeQueued(session, run);
    if (step.kind === 'question') {
      if (asksForApproval(session.objective)) this.ask(session, run, 'approval', step.approval, []);
      else this.ask(session, run, 'question', step.text, step.options);
      return;
    }
    const notes = run.notes.splice(0);
    const items: StreamItem[] =
      step.kind === 'tool' ? toolItems(step, notes) : [{ content: step.text(titleOf(session.objective), run.answer || 'the next open day', notes), msg_type: 'answer', is_complete: true }];
    const frames = stepFrames(items, this.settings.chunks);
    const streamStep = session.completedSteps + 1;
    const streamId = `${session.sessionId}:g${session.generation}:s${streamStep}:a${run.attempt}`;
    run.streamId = streamId;
    const startedAt = Date.now();
    const gap = Math.max(1, Math.floor(this.settings.stepMs / (frames.length + 1)));
    const generation = session.generation;

    const play = (index: number) => {
      if (session.state !== 'running' || session.generation !== generation || this.runs.get(session.sessionId) !== run || run.streamId !== streamId) return;
      if (index < frames.length) {
        const frame = frames[index];
        this.deps.publishSession(session, {
          event: 'ai_chunk_broadcast',
          stream_id: streamId,
          stream_step: streamStep,
          stream_epoch: 0,
          stream_attempt: run.attempt,
          message_stream_index: index,
          messages_until_now: frame,
          content_start_index: 0,
          agent_session: sessionRecord(session),
        });
        run.frame = frame;
        this.roomChunk(session, run);
        run.timer = setTimeout(() => play(index + 1), gap);
        return;
      }
      run.timer = null;
      this.endStep(session, run, step.kind === 'tool' ? step : null, items, streamId, startedAt);
    };
    play(0);
  }

  private endStep(session: AgentSession, run: RunState, tool: Extract<(typeof TASK_SCRIPT)[number], { kind: 'tool' }> | null, items: StreamItem[], streamId: string, startedAt: number): void {
    const now = Date.now();
    const final = !tool;
    session.completedSteps += 1;
    const text = String(items.find((i) => i.msg_type === 'step_update' && i.content)?.content ?? items[items.length - 1].content);
    pushOutput(session, {
      step: session.completedSteps,
      rationale: session.outputs.length === 0 ? ROUTING_RATIONALE : '',
      text,
      progress: tool ? [tool.result] : [],
      deliveryReason: final ? 'Delivered as the answer in the conversation.' : '',
      calls: [{ name: tool ? tool.tool : 'send_message', status: 'completed' }],
      files: tool?.file ? [tool.file(titleOf(session.objective), run.answer || 'the next open day')] : [],
    });
    this.addMessage(session, {
      role: 'assistant',
      authorId: CORVESSA_ID,
      clientSubmissionId: null,
      answersQuestionId: null,
      receivedAt: now,
      createdAt: startedAt,
      streamId,
      content: items.map(storedItem),
    });
    this.deps.publishSession(session, { event: 'ai_complete', stream_id: streamId, stream_committed: true, agent_session: sessionRecord(session) });
    run.streamId = null;
    run.frame = [];
    run.roomItems.push(...items);
    if (!session.title) {
      session.title = titleOf(session.objective);
      this.deps.publishSession(session, { event: 'agent_session_title', workspace_id: session.workspaceId, session_id: session.sessionId, title: session.title });
    }
    run.stepIndex += 1;
    run.attempt = 0;
    if (final) {
      this.stopClock(session, now);
      session.state = 'completed';
      session.reason = '';
      session.completedAt = now;
      this.finishRoom(session, false);
      this.changed(session);
      return;
    }
    this.changed(session);
    this.schedule(session, Math.max(1, Math.floor(this.settings.stepMs / 4)));
  }

  private ask(session: AgentSession, run: RunState, kind: 'question' | 'approval', text: string, options: string[]): void {
    const now = Date.now();
    this.stopClock(session, now);
    const question = { id: randomUUID(), kind, text, options };
    session.question = question;
    session.state = 'paused';
    session.reason = text;
    session.resumeAvailable = false;
    pushOutput(session, { step: session.completedSteps + 1, question: text, calls: [{ name: 'ask_user', status: 'completed' }] });
    const ask: StreamItem = { content: text, msg_type: 'ask_user', question_id: question.id, question_kind: kind, options, is_complete: true };
    this.addMessage(session, {
      role: 'assistant',
      authorId: CORVESSA_ID,
      clientSubmissionId: null,
      answersQuestionId: null,
      receivedAt: now,
      content: [storedItem(ask, 0)],
    });
    // An approval is given on the session's screen: the room's card only says what it waits for.
    run.roomItems.push(kind === 'approval' ? { content: text, msg_type: 'step_update', is_complete: true } : ask);
    this.changed(session);
  }

  /** Queued messages are taken in when a step begins; their text steers the step. */
  private takeQueued(session: AgentSession, run: RunState): void {
    const now = Date.now();
    for (const message of session.messages) {
      if (message.receivedAt !== null) continue;
      message.receivedAt = now;
      message.revision += 1;
      const text = message.content.find((item) => item.type === 'text')?.text.trim();
      if (text) run.notes.push(text);
      this.deps.publishSession(session, { event: 'new_message', ...sessionMessageWire(message) });
    }
  }

  private interrupt(session: AgentSession, run: RunState): void {
    if (run.timer) clearTimeout(run.timer);
    run.timer = null;
    if (run.streamId) this.deps.publishSession(session, { event: 'ai_complete', stream_id: run.streamId, stream_committed: false, agent_session: sessionRecord(session) });
    run.streamId = null;
    run.frame = [];
  }

  private clearTimers(run: RunState): void {
    if (run.timer) clearTimeout(run.timer);
    if (run.settleTimer) clearTimeout(run.settleTimer);
    run.timer = null;
    run.settleTimer = null;
  }

  private stopClock(session: AgentSession, now: number): void {
    if (session.runningSince !== null) session.elapsedMs += Math.max(0, now - session.runningSince);
    session.runningSince = null;
  }

  // ---- messages and announcements

  private addMessage(
    session: AgentSession,
    input: Pick<SessionMessage, 'role' | 'authorId' | 'clientSubmissionId' | 'answersQuestionId' | 'receivedAt' | 'content'> & { createdAt?: number; streamId?: string },
  ): SessionMessage {
    const now = Date.now();
    const message: SessionMessage = {
      id: sessionMessageId(now),
      revision: 1,
      createdAt: input.createdAt ?? now,
      receivedAt: input.receivedAt,
      role: input.role,
      authorId: input.authorId,
      clientSubmissionId: input.clientSubmissionId,
      sourceMessageId: null,
      streamId: input.streamId ?? null,
      unavailable: false,
      isDeleted: false,
      isStreaming: false,
      answersQuestionId: input.answersQuestionId,
      content: input.content,
    };
    session.messages.push(message);
    this.deps.publishSession(session, { event: 'new_message', ...sessionMessageWire(message) });
    return message;
  }

  /** The state changed: every subscriber of the session hears the new snapshot, the room the new record. */
  private changed(session: AgentSession): void {
    session.updatedAt = Date.now();
    this.deps.publishSession(session, { event: 'agent_session_snapshot', snapshot: sessionSnapshot(session) });
    const run = this.runs.get(session.sessionId);
    if (run && !isTerminal(session.state)) {
      this.syncAnswer(session, false);
      this.roomChunk(session, run);
    }
  }

  private roomOf(session: AgentSession): Room | undefined {
    const found = this.deps.store().rooms.get(session.roomId);
    return found;
  }

  private roomEvent(session: AgentSession, data: Record<string, unknown>): void {
    const room = this.roomOf(session);
    if (!room) return;
    this.deps.announceRoom(room, {
      channel_id: room.id,
      triggering_message_id: session.triggerId,
      thread_root_id: session.threadRootId,
      agent_session: sessionRecord(session),
      ...data,
    });
  }

  /**
   * The answers still in progress in a room, as the chunk that carries each one so far: a subscriber that came
   * after the task started (or was away while it ran) hears them at once instead of at the next step, which may
   * not come before someone answers a question.
   */
  activeRoomChunks(roomId: string): Record<string, unknown>[] {
    const chunks: Record<string, unknown>[] = [];
    for (const session of this.sessions.values()) {
      const run = this.runs.get(session.sessionId);
      if (session.roomId !== roomId || !run || isTerminal(session.state)) continue;
      const room = this.roomOf(session);
      if (!room) continue;
      chunks.push({
        channel_id: room.id,
        triggering_message_id: session.triggerId,
        thread_root_id: session.threadRootId,
        agent_session: sessionRecord(session),
        event: 'ai_chunk_broadcast',
        content: '',
        messages_until_now: this.roomItemsOf(run),
      });
    }
    return chunks;
  }

  private roomItemsOf(run: RunState): StreamItem[] {
    return [...run.roomItems, ...run.frame].filter((item) => item.msg_type !== 'answer_given');
  }

  private roomChunk(session: AgentSession, run: RunState): void {
    this.roomEvent(session, { event: 'ai_chunk_broadcast', content: '', messages_until_now: this.roomItemsOf(run) });
  }

  /**
   * The room's answer: stored from the start (the room's history, a reload and the message actions know it by its
   * id), kept in step with the run, and announced when the task ends.
   */
  private syncAnswer(session: AgentSession, create: boolean): ChatMessage | undefined {
    const room = this.roomOf(session);
    const run = this.runs.get(session.sessionId);
    if (!room || !run) return undefined;
    let message = session.answerId ? room.messages.get(session.answerId) : undefined;
    if (!message || message.isDeleted) {
      const trigger = room.messages.get(session.triggerId);
      if (!create || !trigger) return undefined;
      message = this.deps.store().addMessage(room, { userId: CORVESSA_ID, role: 'assistant', content: [], at: Date.now(), threadRootId: session.threadRootId, triggeringMessageId: trigger.id });
      session.answerId = message.id;
    }
    const items = isTerminal(session.state) ? settledRoomItems(run.roomItems) : this.roomItemsOf(run);
    message.content = items.map(storedItem);
    message.agentSession = sessionRecord(session);
    message.agentSessionSummary =
      session.outputCursor >= 1 ? { response_id: message.id, revision: session.outputCursor, state: session.state, published_message_id: message.id } : undefined;
    return message;
  }

  /** The task ended: the room hears its stored answer, or that there is none when it was stopped before any output. */
  private finishRoom(session: AgentSession, discard: boolean): void {
    const room = this.roomOf(session);
    if (!room) return;
    const store = this.deps.store();
    if (discard) {
      const stored = session.answerId ? room.messages.get(session.answerId) : undefined;
      if (stored && !stored.isDeleted) {
        store.deleteMessage(room, stored);
        this.deps.announceRoom(room, { event: 'message_deleted', channel_id: room.id, message_id: stored.id, thread_root_id: stored.threadRootId });
      }
      session.answerId = null;
      this.roomEvent(session, { event: 'ai_cancelled' });
      return;
    }
    const message = this.syncAnswer(session, true);
    if (!message) {
      this.roomEvent(session, { event: 'ai_cancelled' });
      return;
    }
    const full = message.content.filter((item) => item.msg_type === 'answer').map((item) => String(item.text)).join('\n');
    this.roomEvent(session, { event: 'ai_complete', full_response: full });
    this.deps.announceRoom(room, { event: 'new_message', ...messageToWire(store, room, message) });
    if (message.threadRootId) {
      const metadata = replyMetadataOf(room, message.threadRootId);
      if (metadata) this.deps.announceRoom(room, { event: 'reply_metadata_update', channel_id: room.id, thread_root_id: message.threadRootId, ...metadata });
    }
  }

}
