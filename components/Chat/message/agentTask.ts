import { getRoutingNote, getTaskBodyContent, isTaskMessage } from '@/lib/message-content';
import type { ContentItem, Message } from '@/lib/messages';

// What the row needs beyond the task predicates: whether there is anything to react to.

export const hasRoutingNote = (message: Pick<Message, 'content'>) => !!getRoutingNote(message);

const hasText = (item: ContentItem) => item.type === 'text' && (!item.msgType || item.msgType === 'answer') && !!item.text?.trim();
const hasCode = (item: ContentItem) => item.type === 'code' && !!item.code?.trim();
const isMedia = (item: ContentItem) => item.type === 'media' || item.type === 'file';

/** Answer text or code for a task; text or media otherwise. */
export function hasSomethingToShow(message: Message): boolean {
  const body = getTaskBodyContent(message);
  return isTaskMessage(message) ? body.some((item) => hasText(item) || hasCode(item)) : body.some((item) => hasText(item) || isMedia(item) || hasCode(item));
}
