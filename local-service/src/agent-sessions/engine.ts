import { messageText, type ChatMessage, type Room } from '../chat/model';

import { commandRefusal, commandSignature } from './commandRules';
import { DEFAULT_ENGINE_SETTINGS, type CommandOutcome, type EngineDeps, type EngineSettings, type SessionCommand } from './engineTypes';
import { newAgentSession, objectiveText, pushOutput, stopClock, triggerSessionMessage } from './records';
import { RoomAnswers } from './roomAnswer';
import { ScriptRuns } from './scriptRun';
import { TASK_SCRIPT } from './script';
import { isTerminal, type AgentSession, type SessionMessage } from './session';

// The scripted tasks: each session plays TASK_SCRIPT (scriptRun.ts), streams to the room (the task's card,
// roomAnswer.ts) and to its own stream "agent-session:<sid>::chat", and obeys pause, resume, stop, restart,
// steering and messages. Every command carries a request id: a repeated id is answered again and runs nothing.

export class TaskEngine {
  settings: EngineSettings = { ...DEFAULT_ENGINE_SETTINGS };
  readonly sessions = new Map<string, AgentSession>();
  private byTrigger = new Map<string, string>();
  private readonly room: RoomAnswers;
  private readonly runs: ScriptRuns;

  constructor(deps: EngineDeps) {
    this.room = new RoomAnswers(deps, (sessionId) => this.runs.get(sessionId));
    this.runs = new ScriptRuns(deps, this.room, () => this.settings);
  }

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
    this.runs.begin(session);
    this.room.syncAnswer(session, true);
    this.room.roomEvent(session, { event: 'status_update', status: 'pending', original_message_id: trigger.originalMessageId });
    this.runs.schedule(session, 0);
    return session;
  }

  // ---- commands

  /** Runs one command of the user; a request id seen before is answered again without running anything. */
  command(session: AgentSession, requestId: string, command: SessionCommand, authorId: string): CommandOutcome {
    const signature = commandSignature(command);
    const earlier = session.requests.get(requestId);
    if (earlier !== undefined) {
      if (earlier === signature) return { ok: true, repeated: true };
      return { ok: false, code: 'request_id_reused', message: 'This request id was used for another command.', status: 409 };
    }
    const refused = commandRefusal(session, command);
    if (refused) return { ok: false, code: refused.invalid ? 'invalid_command' : 'command_not_allowed', message: refused.message, status: refused.invalid ? 400 : 409 };
    session.requests.set(requestId, signature);
    session.acceptedCursor += 1;
    session.ran.push(command.kind);
    this.apply(session, requestId, command, authorId);
    return { ok: true, repeated: false };
  }

  private apply(session: AgentSession, requestId: string, command: SessionCommand, authorId: string): void {
    const run = this.runs.get(session.sessionId);
    const now = Date.now();
    switch (command.kind) {
      case 'pause': {
        stopClock(session, now);
        if (run) this.runs.interrupt(session, run);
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
            this.runs.changed(session);
          }, this.settings.settleMs);
        }
        this.runs.changed(session);
        return;
      }
      case 'resume':
        session.state = 'running';
        session.reason = '';
        session.reasonCode = '';
        session.resumeAvailable = false;
        session.runningSince = now;
        this.runs.changed(session);
        if (run) {
          run.attempt += 1;
          this.runs.schedule(session, 0);
        }
        return;
      case 'stop': {
        stopClock(session, now);
        if (run) this.runs.interrupt(session, run);
        session.state = 'stopped';
        session.reason = 'Stopped by the user.';
        session.question = null;
        session.unsettledInvocations = 0;
        session.resumeAvailable = false;
        session.completedAt = now;
        const discard = command.discardResponseIfEmpty === true && session.outputs.length === 0;
        this.room.finishRoom(session, discard);
        this.runs.changed(session);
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
        this.runs.begin(session);
        this.runs.changed(session);
        this.runs.schedule(session, 0);
        return;
      }
      case 'answer': {
        const question = session.question!;
        const approval = question.kind === 'approval';
        const text = approval ? (command.approved ? 'Approved' : 'Denied') : command.text!.trim();
        // What the user queued while the question was open is taken in first: a received message is never older
        // than one still queued.
        if (run) this.runs.takeQueued(session, run);
        this.runs.addMessage(session, {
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
        this.runs.changed(session);
        this.runs.schedule(session, 0);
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
          this.runs.addMessage(session, { role: 'user', authorId, clientSubmissionId: requestId, answersQuestionId: null, receivedAt: null, content });
        }
        this.runs.changed(session);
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
    session.requests.set(id('restart'), commandSignature({ kind: 'restart' }));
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
    stopClock(session, now);
    if (run) this.runs.interrupt(session, run);
    session.question = null;
    session.unsettledInvocations = 0;
    if (kind === 'failed') {
      session.state = 'failed';
      session.reason = reason ?? 'The task could not finish: a tool kept failing.';
      session.reasonCode = 'tool_failed';
      session.resumeAvailable = false;
      session.completedAt = now;
      this.room.finishRoom(session, false);
    } else {
      session.state = 'paused';
      session.reason = reason ?? 'This run used up its credit budget.';
      session.reasonCode = 'session_credit_budget_exhausted';
      session.resumeAvailable = resumeAvailable;
    }
    this.runs.changed(session);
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
    this.runs.changed(session);
  }

  /**
   * The answers still in progress in a room, as the chunk that carries each one so far: a subscriber that came
   * after the task started (or was away while it ran) hears them at once instead of at the next step, which may
   * not come before someone answers a question.
   */
  activeRoomChunks(roomId: string): Record<string, unknown>[] {
    return this.room.activeRoomChunks(this.sessions.values(), roomId);
  }
}
