import { MAX_SESSION_INPUT_LENGTH } from './commands';
import type { SessionControlCommand, SessionControlError } from './controlTypes';
import {
  canAnswerSessionQuestion,
  canSendSessionMessage,
  hasSessionControl,
  isValidModelSelection,
  readyModelSelection,
  sameModelSelection,
  type UsableAgentSessionSnapshot,
} from './session';

// The wire form of the control channel's commands and the rules a command meets before it is sent.

export type SessionControlCommandSelection = Extract<SessionControlCommand, { kind: 'send_message' }>['selection'];

/** The key under which the gateway hands errors that name no stream. */
export const GATEWAY_ERROR_KEY = '__error__';

const FATAL_CODES = new Set(['forbidden', 'expired', 'not_found']);

/** An error after which the session cannot be controlled from here. */
export const isFatalControlCode = (code: string) => FATAL_CODES.has(code);

export const isRecord = (value: unknown): value is Record<string, unknown> => !!value && typeof value === 'object' && !Array.isArray(value);
export const nonEmptyString = (value: unknown): string | undefined => (typeof value === 'string' && value !== '' ? value : undefined);

export const sessionStreamKey = (sessionId: string) => `agent-session:${sessionId}::chat`;

/** The wire name of a session command. */
export const sessionCommandName = (command: SessionControlCommand) => `session_${command.kind}`;

/** The snake_case arguments of a session command. */
export function sessionCommandArgs(requestId: string, command: SessionControlCommand): Record<string, unknown> {
  const args: Record<string, unknown> = { request_id: requestId };
  if (command.kind === 'nudge') args.text = command.text;
  if (command.kind === 'answer') {
    args.question_id = command.questionId;
    if (typeof command.approved === 'boolean') args.approved = command.approved;
    else args.text = command.text;
  }
  if (command.kind === 'send_message') {
    args.content = [{ type: 'text', text: command.text }];
    if (command.filePaths && command.filePaths.length > 0) args.file_paths = [...command.filePaths];
    if (command.selection) {
      args.mode = command.selection.mode;
      args.reasoning_effort = command.selection.reasoningEffort;
      if (command.selection.defaultConnectionId != null) args.default_connection_id = command.selection.defaultConnectionId;
    }
  }
  return args;
}

/** Whether a replay is the remembered command: same kind, text, answer, selection and files. */
export function sameCommand(a: SessionControlCommand, b: SessionControlCommand): boolean {
  if (a.kind !== b.kind) return false;
  if (a.kind === 'nudge' && b.kind === 'nudge') return a.text === b.text;
  if (a.kind === 'answer' && b.kind === 'answer') return a.questionId === b.questionId && a.text === b.text && a.approved === b.approved;
  if (a.kind === 'send_message' && b.kind === 'send_message') {
    const files = (c: typeof a) => JSON.stringify(c.filePaths ?? []);
    return a.text === b.text && files(a) === files(b) && sameModelSelection(a.selection ?? null, b.selection ?? null);
  }
  return true;
}

/** Whether the held snapshot lets a new command run now. */
export function commandAllowed(s: UsableAgentSessionSnapshot | null, command: SessionControlCommand): boolean {
  if (!s) return false;
  switch (command.kind) {
    case 'pause':
    case 'stop':
      return hasSessionControl(s, command.kind);
    case 'resume':
      return hasSessionControl(s, 'resume') && s.resumeAvailable === true;
    case 'nudge':
      return hasSessionControl(s, 'nudge') && command.text.trim() !== '' && command.text.length <= MAX_SESSION_INPUT_LENGTH;
    case 'answer':
      return canAnswerSessionQuestion(s, command) && (command.text ?? '').length <= MAX_SESSION_INPUT_LENGTH;
    case 'send_message': {
      if (!canSendSessionMessage(s)) return false;
      if (!command.selection) return true;
      const models = readyModelSelection(s);
      return isValidModelSelection(command.selection) && !!models && models.available === true;
    }
    default:
      return false;
  }
}

/** A gateway error event as the channel shows it; `fallback` when the service sent no message. */
export function controlErrorOf(data: Record<string, unknown>, fallback: string): SessionControlError {
  const requestId = nonEmptyString(data.requestId);
  const initiatorId = nonEmptyString(data.initiatorId);
  return {
    code: typeof data.code === 'string' ? data.code : '',
    message: typeof data.message === 'string' && data.message ? data.message : fallback,
    ...(requestId ? { requestId } : {}),
    ...(initiatorId ? { initiatorId } : {}),
  };
}
