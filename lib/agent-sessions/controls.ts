import {
  GATEWAY_ERROR_KEY,
  commandAllowed,
  controlErrorOf,
  isFatalControlCode,
  isRecord,
  nonEmptyString as str,
  sameCommand,
  sessionCommandArgs,
  sessionCommandName,
  sessionStreamKey,
  type SessionControlCommandSelection,
} from './controlCommands';
import {
  COMMAND_UNCONFIRMED,
  COMMAND_UNCONFIRMED_TEXT,
  CONTROL_WAIT_MS,
  CONTROLS_UNAVAILABLE,
  CONTROLS_UNAVAILABLE_TEXT,
  IDLE_CONTROL_STATE,
  type ControlChannelDeps,
  type ControlChannelState,
  type SessionControlCommand,
  type SessionControlError,
  type SessionPendingCommand,
} from './controlTypes';
import { ResumeChecks, waitsToResume } from './resumeChecks';
import { SnapshotRequests } from './snapshotRequests';
import { hasSessionQuestion, isUsableSnapshot, isValidAgentSession } from './session';
import { SnapshotOrder, withCommandEffect } from './snapshotOrder';

// The control channel of one work session on the realtime gateway: a snapshot that is only ever replaced by a newer
// one, and commands that are confirmed by the service, or shown as unconfirmed and replayed under the same request
// id. Framework-free; the hook feeds it the connection, focus and gateway events.

type Timer = ReturnType<typeof setTimeout>;

interface PendingCommand extends SessionPendingCommand {
  timer: Timer;
  snapshotMeanwhile: boolean;
  resolve?: () => void;
  reject?: (error: Error) => void;
}

export class WorkSessionControlChannel {
  readonly streamKey: string;
  private state: ControlChannelState = IDLE_CONTROL_STATE;
  private readonly listeners = new Set<() => void>();
  private active = false;
  private subscribed = false;
  private connected = false;
  private readonly seen = new SnapshotOrder();
  private readonly reads: SnapshotRequests;
  private command: PendingCommand | null = null;
  private readonly resumeChecks = new ResumeChecks();

  constructor(
    readonly workspaceId: string,
    readonly sessionId: string,
    private readonly deps: ControlChannelDeps,
  ) {
    this.streamKey = sessionStreamKey(sessionId);
    this.reads = new SnapshotRequests({
      send: (requestId, onDropped) => deps.sendCommand('session_get_snapshot', this.streamKey, { request_id: requestId }, onDropped),
      randomUUID: () => deps.randomUUID(),
      onFailed: (error) => this.set({ ready: false, error: error ?? this.unavailable() }),
    });
  }

  // ---- observation

  getState = (): ControlChannelState => this.state;

  subscribeState = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private set(patch: Partial<ControlChannelState>): void {
    const next = { ...this.state, ...patch };
    const command = this.command;
    if (!command) next.pending = null;
    else if (next.pending?.requestId !== command.requestId) next.pending = { requestId: command.requestId, command: command.command };
    const unconfirmed = next.unconfirmed;
    const sending = this.command?.command.kind === 'send_message' ? this.command.requestId : unconfirmed?.command.kind === 'send_message' ? unconfirmed.requestId : null;
    next.sendRequestId = sending;
    next.ready = next.ready && this.connected;
    // An unconfirmed command stays in view until it is replayed, confirmed or rejected: an error of the channel
    // may stand in front of it for a while, but clearing that one brings it back.
    if (!next.error && unconfirmed && !command) next.error = this.unconfirmedError(unconfirmed.requestId);
    this.state = next;
    this.listeners.forEach((listener) => listener());
  }

  private unavailable(): SessionControlError {
    return { code: CONTROLS_UNAVAILABLE, message: this.deps.t('agentSessions.controlsUnavailableRetry', CONTROLS_UNAVAILABLE_TEXT) };
  }

  // ---- lifecycle

  /** The screen has focus and a user (`active`), and whether the gateway is connected. */
  setActive(active: boolean, connected: boolean): void {
    const wasRunning = this.active && this.connected;
    let newSubscription: boolean | null = null;
    if (active && !this.subscribed) {
      this.subscribed = true;
      newSubscription = this.deps.subscribe(this.streamKey);
    }
    this.active = active;
    this.connected = connected;
    const running = active && connected;
    // A connect subscribes every stream again, so a reconnect waits for the snapshot that answers it.
    if (running && !wasRunning) this.start(newSubscription ?? true);
    else if (!running && wasRunning) this.leave();
    else this.set({});
    if (!active && this.subscribed) {
      this.subscribed = false;
      this.deps.unsubscribe(this.streamKey);
    }
  }

  /** Leaving the screen or losing the connection: nothing waits any more, and a command in flight is unconfirmed. */
  private leave(): void {
    this.clearWaits();
    this.failCommandUnconfirmed();
    this.set({ ready: false });
  }

  /** The screen is gone: unsubscribed, nothing waits. A later `setActive` starts again. */
  dispose(): void {
    this.setActive(false, this.connected);
    this.clearWaits();
  }

  private start(newSubscription: boolean): void {
    this.clearWaits();
    this.set({ ready: false, error: this.state.unconfirmed ? this.state.error : null });
    if (newSubscription) this.reads.waitForSubscription();
    else this.requestSnapshot();
  }

  private clearWaits(): void {
    this.reads.clear();
    this.stopResumeChecks();
  }

  // ---- snapshots

  private requestSnapshot(): void {
    if (!this.active || !this.connected) return;
    this.set({ ready: false });
    this.reads.ask();
  }

  private isOfThisSession(snapshot: unknown): boolean {
    return isRecord(snapshot) && snapshot.workspaceId === this.workspaceId && snapshot.sessionId === this.sessionId;
  }

  /** The acceptance rule: never older than what was seen or held, by record order and by accepted cursor. */
  private accept(snapshot: unknown): boolean {
    if (!isUsableSnapshot(snapshot) || !this.isOfThisSession(snapshot) || !this.seen.admits(snapshot, this.state.snapshot)) return false;
    this.seen.took(snapshot);
    this.set({ snapshot });
    return true;
  }

  private onSnapshotEvent(data: Record<string, unknown>): void {
    const requestId = str(data.requestId);
    const snapshot = data.snapshot;
    if (!requestId) {
      if (this.command && isUsableSnapshot(snapshot) && this.isOfThisSession(snapshot)) this.command.snapshotMeanwhile = true;
      this.accept(snapshot);
      this.reads.subscriptionAnswered();
      this.requestSnapshot();
      return;
    }
    if (!this.reads.isOut(requestId)) return;
    const askedAgain = this.reads.answered();
    if (!isUsableSnapshot(snapshot) || !this.isOfThisSession(snapshot)) {
      this.set({ ready: false, error: this.unavailable() });
      return;
    }
    if (this.command) this.command.snapshotMeanwhile = true;
    if (!this.accept(snapshot) || askedAgain) {
      this.requestSnapshot();
      return;
    }
    const error = this.state.error?.code === CONTROLS_UNAVAILABLE ? null : this.state.error;
    this.set({ ready: true, error });
    this.afterSnapshot();
  }

  /** Any other event that shows the session moved on makes the held snapshot worth reading again. */
  private onOtherEvent(data: Record<string, unknown>): void {
    const record = data.agentSession ?? data.snapshot;
    const cursor = typeof data.acceptedCursor === 'number' ? data.acceptedCursor : isRecord(record) && typeof record.acceptedCursor === 'number' ? record.acceptedCursor : undefined;
    const newer = isValidAgentSession(record) && this.isOfThisSession(record) && this.seen.isNewer(record);
    if (newer || this.seen.isCursorAhead(cursor)) this.requestSnapshot();
  }

  // ---- resume checks

  private afterSnapshot(): void {
    if (!waitsToResume(this.state.snapshot)) {
      this.resumeChecks.forget();
      if (this.resumeChecks.scheduled || this.state.checkingResume) this.stopResumeChecks();
      return;
    }
    if (this.resumeChecks.scheduled || this.resumeChecks.finished) return;
    if (this.command || this.reads.waiting) return;
    this.resumeChecks.start(() => this.requestSnapshot());
    this.set({ checkingResume: true });
  }

  private stopResumeChecks(): void {
    this.resumeChecks.cancel();
    if (this.state.checkingResume) this.set({ checkingResume: false });
  }

  /** The last check's reply settles the checks. */
  private settleResumeChecks(): void {
    if (this.state.checkingResume && this.resumeChecks.finished && !this.reads.requesting) this.set({ checkingResume: false });
  }

  // ---- commands

  /** Sends a command; a replay resends the remembered unconfirmed one under its request id. */
  private run(command: SessionControlCommand, options: { requestId?: string; replay?: boolean; resolve?: () => void; reject?: (error: Error) => void } = {}): boolean {
    if (!this.state.ready || this.command || !this.state.snapshot) return false;
    const remembered = this.state.unconfirmed;
    let requestId: string;
    if (remembered) {
      if (!options.replay || !sameCommand(remembered.command, command)) return false;
      if (options.requestId && options.requestId !== remembered.requestId) return false;
      // A replay may find its own effect in the snapshot (a pause that ran shows the session paused): the service
      // knows the request id and confirms it without running it twice, so the snapshot does not refuse it.
      requestId = remembered.requestId;
    } else {
      if (!commandAllowed(this.state.snapshot, command)) return false;
      requestId = options.requestId ?? this.deps.randomUUID();
    }
    this.stopResumeChecks();
    const timer = setTimeout(() => {
      if (this.command?.requestId === requestId) this.failCommandUnconfirmed();
    }, CONTROL_WAIT_MS);
    this.command = { requestId, command, timer, snapshotMeanwhile: false, resolve: options.resolve, reject: options.reject };
    const sendResult = command.kind === 'send_message' ? null : this.state.sendResult;
    this.set({ unconfirmed: { requestId, command }, error: null, sendResult });
    try {
      this.deps.sendCommand(sessionCommandName(command), this.streamKey, sessionCommandArgs(requestId, command), () => {
        if (this.command?.requestId === requestId) this.failCommandUnconfirmed();
      });
    } catch {
      this.failCommandUnconfirmed();
    }
    return true;
  }

  execute = (command: Exclude<SessionControlCommand, { kind: 'send_message' | 'answer' }>): boolean =>
    this.run(command, { replay: this.state.unconfirmed?.command.kind === command.kind });

  sendMessage = (text: string, requestId: string, replay = false, filePaths?: string[], selection?: SessionControlCommandSelection): boolean => {
    const command: SessionControlCommand = { kind: 'send_message', text, ...(filePaths && filePaths.length > 0 ? { filePaths } : {}), ...(selection ? { selection } : {}) };
    return this.run(command, { requestId, replay });
  };

  answerQuestion = (answer: { questionId: string; approved?: boolean; text?: string }): Promise<void> =>
    new Promise<void>((resolve, reject) => {
      const command: SessionControlCommand = { kind: 'answer', ...answer };
      const replay = this.state.unconfirmed?.command.kind === 'answer';
      if (!this.run(command, { replay, resolve, reject })) {
        const blocked = this.command || (this.state.unconfirmed && !replay);
        const message = blocked
          ? this.deps.t('agentSessions.waitForCommand', 'Wait for the current command to be confirmed.')
          : this.deps.t('agentSessions.reloadToAnswer', 'Reload the task to answer its current question.');
        reject(new Error(message));
      }
    });

  private finishCommand(): PendingCommand | null {
    const command = this.command;
    if (!command) return null;
    clearTimeout(command.timer);
    this.command = null;
    return command;
  }

  private unconfirmedError(requestId: string): SessionControlError {
    return { code: COMMAND_UNCONFIRMED, message: this.deps.t('agentSessions.commandUnconfirmed', COMMAND_UNCONFIRMED_TEXT), requestId, outcome: 'unconfirmed' };
  }

  private failCommandUnconfirmed(): void {
    const command = this.finishCommand();
    if (!command) return;
    const error = this.unconfirmedError(command.requestId);
    command.reject?.(new Error(error.message));
    const sendResult = command.command.kind === 'send_message' ? { requestId: command.requestId, outcome: 'unconfirmed' as const } : this.state.sendResult;
    this.set({ error, sendResult });
  }

  private onCommandEvent(data: Record<string, unknown>): void {
    const command = this.command;
    const requestId = str(data.requestId);
    if (!command || requestId !== command.requestId) {
      this.onOtherEvent(data);
      return;
    }
    const snapshot = data.snapshot;
    if (data.command !== sessionCommandName(command.command) || !isUsableSnapshot(snapshot) || !this.isOfThisSession(snapshot)) return;
    this.finishCommand();
    command.resolve?.();
    const sendResult = command.command.kind === 'send_message' ? { requestId: command.requestId, outcome: 'accepted' as const } : this.state.sendResult;
    this.set({ unconfirmed: null, error: null, sendResult });
    const held = this.state.snapshot;
    if (command.snapshotMeanwhile && held) {
      // A snapshot read while the command ran may predate it: take the command's effect and read again.
      const merged = withCommandEffect(held, snapshot);
      this.seen.tookMerged(merged);
      this.set({ snapshot: merged });
      this.requestSnapshot();
      return;
    }
    this.accept(snapshot);
    this.set({ ready: !this.reads.waiting });
    this.afterSnapshot();
  }

  private onErrorEvent(data: Record<string, unknown>, onOwnStream: boolean): void {
    const requestId = str(data.requestId);
    const error = controlErrorOf(data, this.deps.t('agentSessions.commandNotCompleted', 'The command could not be completed.'));
    const fatal = isFatalControlCode(error.code);
    const command = this.command;
    if (command && requestId === command.requestId) {
      this.finishCommand();
      const rejected = data.outcome === 'rejected';
      const outcome = rejected ? ('rejected' as const) : ('unconfirmed' as const);
      command.reject?.(new Error(error.message));
      const sendResult = command.command.kind === 'send_message' ? { requestId: command.requestId, outcome } : this.state.sendResult;
      this.set({ error: { ...error, outcome }, sendResult, unconfirmed: rejected ? null : this.state.unconfirmed });
      if (fatal) this.dropSnapshot();
      else this.requestSnapshot();
      return;
    }
    if (this.reads.isOut(requestId)) {
      this.reads.fail(error);
      if (fatal) this.dropSnapshot();
      return;
    }
    if (requestId || !onOwnStream) return;
    if (fatal) {
      this.clearWaits();
      this.dropSnapshot();
      this.set({ error });
      return;
    }
    // An error of the connection: start over, keeping a question the user may be answering.
    this.clearWaits();
    this.failCommandUnconfirmed();
    if (!hasSessionQuestion(this.state.snapshot)) this.set({ snapshot: null });
    this.requestSnapshot();
  }

  private dropSnapshot(): void {
    this.failCommandUnconfirmed();
    this.set({ snapshot: null, ready: false });
  }

  /** Every gateway message; only this session's stream (and stream-less errors answering its requests) count. */
  handleEvent = (streamKey: string, data: unknown): void => {
    if (!this.active || !isRecord(data)) return;
    const own = streamKey === this.streamKey;
    if (!own && streamKey !== GATEWAY_ERROR_KEY) return;
    if (data.type === 'error') {
      this.onErrorEvent(data, own);
      this.settleResumeChecks();
      return;
    }
    if (!own) return;
    if (data.event === 'agent_session_snapshot') this.onSnapshotEvent(data);
    else if (data.event === 'agent_session_command') this.onCommandEvent(data);
    else if (data.status === 'subscribed' || data.status === 'unsubscribed') return;
    else this.onOtherEvent(data);
    this.settleResumeChecks();
  };

  // ---- the screen's own actions

  confirmMessage = (requestId: string): void => {
    const remembered = this.state.unconfirmed;
    if (!remembered || remembered.requestId !== requestId || remembered.command.kind !== 'send_message') return;
    const command = this.command?.requestId === requestId ? this.finishCommand() : null;
    command?.resolve?.();
    const error = this.state.error?.requestId === requestId ? null : this.state.error;
    this.set({ unconfirmed: null, error, sendResult: { requestId, outcome: 'accepted' } });
    if (command && !this.reads.requesting) this.requestSnapshot();
  };

  refresh = (): void => {
    if (!this.active || !this.connected) return;
    this.resumeChecks.forget();
    this.start(this.deps.resubscribe(this.streamKey));
  };

  retry = (): void => {
    const remembered = this.state.unconfirmed;
    if (remembered && this.state.ready && !this.command) {
      const { command, requestId } = remembered;
      if (command.kind === 'send_message') this.run(command, { requestId, replay: true });
      else if (command.kind === 'answer') void this.answerQuestion(command).catch(() => undefined);
      else this.run(command, { replay: true });
      return;
    }
    this.refresh();
  };
}
