import type { AgentModelSelection, SessionAnswer, UsableAgentSessionSnapshot } from './session';

// What the work-session screen sees of the control channel and may ask of it.

/** All waits of the control channel: for a snapshot, a subscription's first snapshot, a command's confirmation. */
export const CONTROL_WAIT_MS = 20000;
/** While a paused session's tool calls settle, it is read again after these delays from the start of the checks. */
export const RESUME_CHECK_DELAYS_MS: readonly number[] = [1000, 2000, 4000];

export const CONTROLS_UNAVAILABLE_TEXT = 'Session controls are unavailable. Retry to refresh them.';
export const COMMAND_UNCONFIRMED_TEXT = 'The command has not been confirmed. Retry to confirm it.';

/** Codes of the channel's own errors. */
export const CONTROLS_UNAVAILABLE = 'controls_unavailable';
export const COMMAND_UNCONFIRMED = 'command_unconfirmed';

export type SessionControlCommand =
  | { kind: 'pause' }
  | { kind: 'resume' }
  | { kind: 'stop' }
  | { kind: 'nudge'; text: string }
  | ({ kind: 'answer' } & SessionAnswer)
  | { kind: 'send_message'; text: string; filePaths?: string[]; selection?: AgentModelSelection | null };

export type SessionCommandOutcome = 'accepted' | 'rejected' | 'unconfirmed';

export interface SessionControlError {
  code: string;
  message: string;
  requestId?: string;
  /** Set when the session's initiator, not this user, ran out of capacity or allowance. */
  initiatorId?: string;
  /** "rejected" when the service refused the command; "unconfirmed" when it may or may not have run. */
  outcome?: SessionCommandOutcome;
}

export interface SessionPendingCommand {
  requestId: string;
  command: SessionControlCommand;
}

export interface SessionSendResult {
  requestId: string;
  outcome: SessionCommandOutcome;
}

/** What a work session's control channel holds; the screen's controls add their scope and connection. */
export interface ControlChannelState {
  /** A usable snapshot is held, no request for one is out, and the gateway is connected. */
  ready: boolean;
  snapshot: UsableAgentSessionSnapshot | null;
  error: SessionControlError | null;
  /** The command waiting for its confirmation. */
  pending: SessionPendingCommand | null;
  /** A command that may or may not have run: it blocks every other until retried, confirmed or rejected. */
  unconfirmed: SessionPendingCommand | null;
  /** The outcome of the last message sent through the channel. */
  sendResult: SessionSendResult | null;
  checkingResume: boolean;
  /** The request id of the message being sent or left unconfirmed. */
  sendRequestId: string | null;
}

export type Translate = (key: string, english: string) => string;
export interface ControlChannelDeps {
  /** True when a new subscription was sent, which the service answers with an unsolicited snapshot. */
  subscribe(streamKey: string): boolean;
  resubscribe(streamKey: string): boolean;
  unsubscribe(streamKey: string): void;
  /** Hands a command to the gateway; onDropped means it may or may not have arrived. */
  sendCommand(name: string, streamKey: string, args: Record<string, unknown>, onDropped?: () => void): unknown;
  randomUUID(): string;
  t: Translate;
}

/** A channel before anything happened on it; never changed in place (the channel replaces its state). */
export const IDLE_CONTROL_STATE: Readonly<ControlChannelState> = Object.freeze({
  ready: false,
  snapshot: null,
  error: null,
  pending: null,
  unconfirmed: null,
  sendResult: null,
  checkingResume: false,
  sendRequestId: null,
});

export interface WorkSessionControls extends ControlChannelState {
  /** JSON of [userId, workspaceId, sessionId]; state of another scope is never shown. */
  scope: string;
  isConnected: boolean;
  /** Sends a session command; false when it is refused (not ready, not allowed now, or another is unconfirmed). */
  execute(command: Exclude<SessionControlCommand, { kind: 'send_message' | 'answer' }>): boolean;
  /** Sends a message to the session under the caller's request id; `replay` resends an unconfirmed one. */
  sendMessage(text: string, requestId: string, replay?: boolean, filePaths?: string[], selection?: AgentModelSelection | null): boolean;
  /** Answers the snapshot's question; resolves once the service confirms it. */
  answerQuestion(answer: SessionAnswer): Promise<void>;
  /** A message sent under this request id appeared in the history: it ran. */
  confirmMessage(requestId: string): void;
  /** Subscribes again and reads a fresh snapshot. */
  refresh(): void;
  /** Replays the unconfirmed command when ready, else refreshes. */
  retry(): void;
}
