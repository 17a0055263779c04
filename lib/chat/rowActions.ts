import {
  EMessageRole,
  isResponseSlotId,
  PLACEHOLDER_MESSAGE_ID,
  triggeringIdOfResponseSlot,
  type ContentItem,
  type Message,
} from '@/lib/messages';

// Who may stop, regenerate or answer from a message row. The row draws the controls; these rules decide them, so
// the list, the actions menu and the toolbar agree.

export interface RowActionContext {
  currentUserId?: string | null;
  /** Confirmed member of the room: only members get Stop, Regenerate and answers. */
  isMember: boolean;
  /** Triggering ids whose answer is in progress (the chat controller's `activeAiResponses`). */
  activeAiResponses: ReadonlySet<string>;
}

const isAssistant = (message: Pick<Message, 'role'>) => message.role === EMessageRole.Assistant;
const isUser = (message: Pick<Message, 'role'>) => message.role === EMessageRole.User;

/** The user message an answer (stored or streaming) replies to. */
export function triggeringIdOf(message: Pick<Message, 'id' | 'triggeringMessageId'>): string | null {
  if (message.triggeringMessageId) return message.triggeringMessageId;
  return isResponseSlotId(message.id) ? triggeringIdOfResponseSlot(message.id) : null;
}

/** Stop: an answer still in progress inside a thread; never one with an agent session (its own controls apply). */
export function canStopMessage(message: Message, context: RowActionContext): boolean {
  if (!context.isMember || !message.isEphemeral || !message.threadRootId || message.agentSession) return false;
  const trigger = triggeringIdOf(message);
  return !!trigger && context.activeAiResponses.has(trigger);
}

const hasShownContent = (item: ContentItem) =>
  (item.type === 'code' && !!item.code?.trim()) || (item.type === 'code_result' && !!item.output?.trim()) || (item.type === 'text' && !!item.text?.trim());

/** A stopped answer that has shown nothing yet leaves no empty answer behind. */
export function stopDiscardsIfEmpty(message: Pick<Message, 'content'>): boolean {
  return !(message.content ?? []).some(hasShownContent);
}

/**
 * Regenerate: the user message whose answer is made again, or null. The current user's own stored message
 * regenerates its own answer; an answer triggered by the current user regenerates its trigger.
 */
export function regenerateTargetOf(message: Message, context: RowActionContext): string | null {
  const me = context.currentUserId;
  if (!context.isMember || !me || message.isDeleted || message.id === PLACEHOLDER_MESSAGE_ID) return null;
  if (isUser(message)) return !message.isEphemeral && message.userId === me ? message.id : null;
  if (isAssistant(message) && message.triggeringUserId === me) return triggeringIdOf(message);
  return null;
}

export type AnswerRoute =
  | { kind: 'session'; workspaceId: string; sessionId: string; command: { kind: 'answer'; questionId: string; text: string } }
  | { kind: 'chat'; triggeringMessageId: string; questionId: string | null }
  | { kind: 'refused'; reason: string };

export const RELOAD_TO_ANSWER = 'Reload the task to answer its current question.';

/** How an answer to a question in this message is sent: through its agent session, else the chat stream. */
export function answerRouteOf(message: Message, questionId: string | null | undefined, text: string, context: Pick<RowActionContext, 'isMember'>): AnswerRoute {
  if (!context.isMember) return { kind: 'refused', reason: 'not_member' };
  const session = message.agentSession;
  if (session) {
    if (!questionId || !session.workspaceId || !session.sessionId) return { kind: 'refused', reason: RELOAD_TO_ANSWER };
    return { kind: 'session', workspaceId: session.workspaceId, sessionId: session.sessionId, command: { kind: 'answer', questionId, text } };
  }
  const trigger = triggeringIdOf(message) ?? message.id;
  return { kind: 'chat', triggeringMessageId: trigger, questionId: questionId ?? null };
}
