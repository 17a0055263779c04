import type { SessionCommand } from './engineTypes';
import { MAX_SESSION_TEXT, commandFlags, type AgentSession } from './session';

// Which commands a session takes in its state, and how a request id remembers the command it was used for.

/** What a request id is remembered with: a repeated id must come with the same command. */
export const commandSignature = (command: SessionCommand) => JSON.stringify(command);

/** Why the command cannot run now (or, `invalid`, at all). */
export function commandRefusal(session: AgentSession, command: SessionCommand): { message: string; invalid?: boolean } | undefined {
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
