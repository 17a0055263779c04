import { randomUUID } from 'node:crypto';

import { CORVESSA_ID } from '../chat/model';

import type { EngineDeps, EngineSettings, RunState } from './engineTypes';
import { newSessionMessage, pushOutput, stopClock, titleOf } from './records';
import type { RoomAnswers } from './roomAnswer';
import { ROUTING_RATIONALE, TASK_SCRIPT, asksForApproval, stepFrames, storedItem, toolItems, type StreamItem } from './script';
import { isTerminal, sessionMessageId, sessionMessageWire, sessionRecord, sessionSnapshot, type AgentSession, type SessionMessage } from './session';

// The runs of the script: each session plays TASK_SCRIPT step by step on timers, streams each step to its own
// stream and to the room's card, records its outputs and messages, and waits on its question.

export class ScriptRuns {
  private readonly runs = new Map<string, RunState>();

  constructor(
    private readonly deps: EngineDeps,
    private readonly room: RoomAnswers,
    private readonly settings: () => EngineSettings,
  ) {}

  get(sessionId: string): RunState | undefined {
    return this.runs.get(sessionId);
  }

  /** Every run ends, its timers with it. */
  clear(): void {
    for (const run of this.runs.values()) this.clearTimers(run);
    this.runs.clear();
  }

  /** A new run of the script from its first step, in place of any earlier one. */
  begin(session: AgentSession): void {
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

  schedule(session: AgentSession, delay: number): void {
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
    const frames = stepFrames(items, this.settings().chunks);
    const streamStep = session.completedSteps + 1;
    const streamId = `${session.sessionId}:g${session.generation}:s${streamStep}:a${run.attempt}`;
    run.streamId = streamId;
    const startedAt = Date.now();
    const gap = Math.max(1, Math.floor(this.settings().stepMs / (frames.length + 1)));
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
        this.room.roomChunk(session, run);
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
    this.addMessage(session, { role: 'assistant', authorId: CORVESSA_ID, receivedAt: now, createdAt: startedAt, streamId, content: items.map(storedItem) });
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
      stopClock(session, now);
      session.state = 'completed';
      session.reason = '';
      session.completedAt = now;
      this.room.finishRoom(session, false);
      this.changed(session);
      return;
    }
    this.changed(session);
    this.schedule(session, Math.max(1, Math.floor(this.settings().stepMs / 4)));
  }

  private ask(session: AgentSession, run: RunState, kind: 'question' | 'approval', text: string, options: string[]): void {
    const now = Date.now();
    stopClock(session, now);
    const question = { id: randomUUID(), kind, text, options };
    session.question = question;
    session.state = 'paused';
    session.reason = text;
    session.resumeAvailable = false;
    pushOutput(session, { step: session.completedSteps + 1, question: text, calls: [{ name: 'ask_user', status: 'completed' }] });
    const ask: StreamItem = { content: text, msg_type: 'ask_user', question_id: question.id, question_kind: kind, options, is_complete: true };
    this.addMessage(session, { role: 'assistant', authorId: CORVESSA_ID, receivedAt: now, content: [storedItem(ask, 0)] });
    // An approval is given on the session's screen: the room's card only says what it waits for.
    run.roomItems.push(kind === 'approval' ? { content: text, msg_type: 'step_update', is_complete: true } : ask);
    this.changed(session);
  }

  /** Queued messages are taken in when a step begins; their text steers the step. */
  takeQueued(session: AgentSession, run: RunState): void {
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

  interrupt(session: AgentSession, run: RunState): void {
    if (run.timer) clearTimeout(run.timer);
    run.timer = null;
    if (run.streamId) this.deps.publishSession(session, { event: 'ai_complete', stream_id: run.streamId, stream_committed: false, agent_session: sessionRecord(session) });
    run.streamId = null;
    run.frame = [];
  }

  clearTimers(run: RunState): void {
    if (run.timer) clearTimeout(run.timer);
    if (run.settleTimer) clearTimeout(run.settleTimer);
    run.timer = null;
    run.settleTimer = null;
  }

  addMessage(
    session: AgentSession,
    input: Pick<SessionMessage, 'role' | 'authorId' | 'receivedAt' | 'content'> & Partial<Pick<SessionMessage, 'clientSubmissionId' | 'answersQuestionId' | 'createdAt' | 'streamId'>>,
  ): SessionMessage {
    const now = Date.now();
    const message = newSessionMessage({ id: sessionMessageId(now), createdAt: now, ...input });
    session.messages.push(message);
    this.deps.publishSession(session, { event: 'new_message', ...sessionMessageWire(message) });
    return message;
  }

  /** The state changed: every subscriber of the session hears the new snapshot, the room the new record. */
  changed(session: AgentSession): void {
    session.updatedAt = Date.now();
    this.deps.publishSession(session, { event: 'agent_session_snapshot', snapshot: sessionSnapshot(session) });
    const run = this.runs.get(session.sessionId);
    if (run && !isTerminal(session.state)) {
      this.room.syncAnswer(session, false);
      this.room.roomChunk(session, run);
    }
  }
}
