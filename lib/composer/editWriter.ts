import { serverRejectionReason } from '@/lib/api';
import { t } from '@/lib/i18n';
import { EMessageType, editMessage, getMessage as getStoredMessage, updateMessage, type ContentItem, type Message } from '@/lib/messages';

import type { AttachmentsMap } from './attachments';
import { notifyComposer } from './notify';

// Editing a sent message: the stored copy changes at once, the service is told, and a refusal puts the old
// content back unless a newer edit of the same message has landed meanwhile.

export interface EditWriterInput {
  roomId: string;
  /** The message store the conversation reads (Part of the chat controller's target). */
  storeId: string;
  message: Message;
  text: string;
  /** The attachments the edited message keeps and gains; null leaves its files alone. */
  attachments?: AttachmentsMap | null;
}

export interface EditWriterDeps {
  patch(roomId: string, messageId: string, body: { messageText: string; filePaths?: string[]; existingAttachments?: unknown[] }): Promise<void>;
  /** Applies content and editedAt to the stored message (the chat controller's handleEditMessage). */
  apply(storeId: string, messageId: string, content: ContentItem[], editedAt: string | null): void;
  read(storeId: string, messageId: string): Message | undefined;
  now(): number;
}

const defaultDeps: EditWriterDeps = {
  patch: (roomId, messageId, body) => editMessage(roomId, messageId, body),
  apply: (storeId, messageId, content, editedAt) => updateMessage(storeId, messageId, { content, editedAt }),
  read: (storeId, messageId) => getStoredMessage(storeId, messageId),
  now: () => Date.now(),
};

const isFileItem = (item: ContentItem) => item.type === EMessageType.File || item.type === EMessageType.Media;

function itemPath(item: ContentItem): string | undefined {
  const path = typeof item.storagePath === 'string' ? item.storagePath : typeof item.path === 'string' ? item.path : undefined;
  return path ? `/${path.replace(/^\/+/, '')}` : undefined;
}

/** The message's text items joined with newlines: what the composer is filled with. */
export function editableTextOf(message: Pick<Message, 'content'>): string {
  return message.content
    .filter((item) => item.type === EMessageType.Text && typeof item.text === 'string')
    .map((item) => item.text as string)
    .join('\n');
}

/** The message's media and file items as attachments of the edit, keyed by path. */
export function existingAttachmentsOf(message: Pick<Message, 'content'>): AttachmentsMap {
  const map = new Map();
  for (const item of message.content) {
    if (!isFileItem(item)) continue;
    const path = itemPath(item) ?? (typeof item.attachmentId === 'string' ? `/${item.attachmentId.replace(/^\/+/, '')}` : undefined);
    if (!path || map.has(path)) continue;
    map.set(path, { path, fileName: item.fileName ?? path.split('/').pop() ?? path, kind: 'file', mimeType: item.mimeType as string | undefined, existing: true });
  }
  return map;
}

export function editedContentOf(message: Pick<Message, 'content'>, text: string, attachments?: AttachmentsMap | null): ContentItem[] {
  if (!attachments) {
    const content = [...message.content];
    const at = content.findIndex((item) => item.type === EMessageType.Text);
    const item: ContentItem = { ...(at >= 0 ? content[at] : { streamIndex: 0 }), type: EMessageType.Text, text };
    if (at >= 0) content[at] = item;
    else content.unshift(item);
    return content;
  }
  const content: ContentItem[] = [{ type: EMessageType.Text, text, streamIndex: 0 }];
  for (const attachment of attachments.values()) {
    content.push({ type: EMessageType.File, attachmentId: attachment.path, storagePath: attachment.path, fileName: attachment.fileName, mimeType: 'application/octet-stream' });
  }
  return content;
}

// Per message: the newest edit, how many are still unanswered, and what the service last accepted (or held
// before the first unanswered edit). An older edit's failure never undoes a newer one, and a failure of the
// newest goes back to accepted content, never to another edit's refused text.
interface EditState {
  newest: number;
  pending: number;
  accepted: { content: ContentItem[]; editedAt: string | null };
}

const edits = new Map<string, EditState>();
let generation = 0;

export async function writeMessageEdit(input: EditWriterInput, deps: EditWriterDeps = defaultDeps): Promise<boolean> {
  const { roomId, storeId, message, text, attachments } = input;
  const key = `${storeId}\n${message.id}`;
  const mine = ++generation;
  const before = deps.read(storeId, message.id) ?? message;
  const state = edits.get(key) ?? { newest: mine, pending: 0, accepted: { content: before.content, editedAt: before.editedAt ?? null } };
  state.newest = mine;
  state.pending += 1;
  edits.set(key, state);
  const content = editedContentOf(before, text, attachments);
  const editedAt = new Date(deps.now()).toISOString();
  deps.apply(storeId, message.id, content, editedAt);

  const body: { messageText: string; filePaths?: string[]; existingAttachments?: unknown[] } = { messageText: text };
  if (attachments) {
    const kept = new Set([...attachments.values()].filter((a) => a.existing).map((a) => a.path));
    body.filePaths = [...attachments.values()].filter((a) => !a.existing).map((a) => a.path);
    body.existingAttachments = before.content.filter((item) => isFileItem(item) && kept.has(itemPath(item) ?? `/${String(item.attachmentId ?? '')}`));
  }
  try {
    await deps.patch(roomId, message.id, body);
    state.accepted = { content, editedAt };
    return true;
  } catch (error) {
    notifyComposer().toast({
      type: 'error',
      title: t('chats:failedToEditMessage', 'Failed to edit message'),
      message: serverRejectionReason(error) ?? t('chats:pleaseTryAgainLater', 'Please try again later'),
    });
    if (state.newest === mine) deps.apply(storeId, message.id, state.accepted.content, state.accepted.editedAt);
    return false;
  } finally {
    state.pending -= 1;
    if (state.pending === 0 && edits.get(key) === state) edits.delete(key);
  }
}
