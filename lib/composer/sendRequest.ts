import type { ChatSendRequest } from '@/lib/chat';

import type { UserMention } from './mentions';
import type { RemoteRequest } from './remote';

// What a send carries to the chat controller, which adds the model, effort and content mode.

export interface SkillSelection {
  skillId?: string | null;
  skillDraft?: unknown;
}

export interface NewMessageInput {
  /** The trimmed markdown, or for a remote send the prompt after the prefix. */
  message: string;
  originalMessageId: string;
  filePaths: string[];
  mentions?: UserMention[];
  isBroadcast?: boolean;
  threadRootId?: string | null;
  remote?: RemoteRequest | null;
  draftSyncEnabled?: boolean;
  draftRevision?: number | null;
  /** What the screen adds: dmUserIds and isDm for a new direct message, outputRequested for a creation type. */
  extra?: Record<string, unknown>;
}

export type NewMessageEvent = ChatSendRequest & { type: 'send_message'; isDm?: boolean; [key: string]: unknown };

export function buildNewMessageEvent(input: NewMessageInput, skill?: SkillSelection | null): NewMessageEvent {
  const event: NewMessageEvent = {
    ...(input.extra ?? {}),
    ...(skill?.skillId ? { skillId: skill.skillId, skillDraft: skill.skillDraft } : {}),
    type: 'send_message',
    message: input.message,
    originalMessageId: input.originalMessageId,
    filePaths: input.filePaths,
    enableConnectors: true,
    isBroadcast: !!input.threadRootId && input.isBroadcast === true,
    draftSyncEnabled: input.draftSyncEnabled === true,
    draftRevision: input.draftSyncEnabled ? (input.draftRevision ?? null) : null,
  };
  if (input.mentions?.length) event.mentions = input.mentions;
  if (input.threadRootId) event.threadRootId = input.threadRootId;
  if (input.remote) event.remote = input.remote;
  return event;
}
