import { useCallback, useLayoutEffect, useMemo, useRef } from 'react';

import type { ChatSendRequest, SendMessageResult } from '@/lib/chat';
import {
  EMPTY_ATTACHMENTS,
  NO_DRAFT_SYNC,
  attachmentSetsDiffer,
  editableTextOf,
  existingAttachmentsOf,
  getRemoteCodingPort,
  parseRemotePrefix,
  usePlainSend,
  type AttachmentsMap,
  type ComposerSendResult,
  type DraftSendPort,
  type PlainSendDeps,
} from '@/lib/composer';
import type { Message } from '@/lib/messages';

import { useMessageInputContext } from './MessageInputContext';

// The plain send of a composer: the context's text and attachments through lib/composer's send flow, with the
// composer's own clean-up as its ports.

export interface ComposerSendOptions {
  roomId: string;
  focusThreadRootId?: string | null;
  handleSendMessage: (request: ChatSendRequest) => SendMessageResult | Promise<SendMessageResult>;
  onSendSettled?: (result: SendMessageResult) => void;
  /** What the screen adds to a send (dmUserIds, isDm …). */
  sendExtra?: Record<string, unknown>;
  /** The people an admitted send mentions, to offer adding those outside the room. */
  checkNewUserMentions?: PlainSendDeps['checkNewUserMentions'];
  /** The draft's part in a send: prepared before, settled after. */
  draft?: DraftSendPort;
}

export function useComposerSend({ roomId, focusThreadRootId, handleSendMessage, onSendSettled, sendExtra, checkNewUserMentions, draft }: ComposerSendOptions) {
  const context = useMessageInputContext();
  const { draftScope, message, attachments, editingMessage, isBroadcast, setMessage, setAttachments, setEditingMessage, setIsBroadcast, focusInput } = context;
  const latest = useRef({ handleSendMessage, onSendSettled, checkNewUserMentions, draft });
  useLayoutEffect(() => {
    latest.current = { handleSendMessage, onSendSettled, checkNewUserMentions, draft };
  });

  const deps = useMemo<PlainSendDeps>(
    () => ({
      handleSendMessage: (request) => latest.current.handleSendMessage(request),
      draft: {
        prepareDraftSend: () => (latest.current.draft ?? NO_DRAFT_SYNC).prepareDraftSend(),
        resumeDraftSync: () => (latest.current.draft ?? NO_DRAFT_SYNC).resumeDraftSync(),
        settleDraftSend: (sent) => (latest.current.draft ?? NO_DRAFT_SYNC).settleDraftSend(sent),
      },
      endEditing: () => setEditingMessage(null),
      resetComposer: () => {
        setMessage('');
        setAttachments(EMPTY_ATTACHMENTS);
        setIsBroadcast(false);
      },
      focusInput,
      checkNewUserMentions: (mentions) => latest.current.checkNewUserMentions?.(mentions),
      afterSend: (result) => {
        if (result.admitted) latest.current.onSendSettled?.({ admitted: true, composerDisposition: 'reset' });
      },
    }),
    [setEditingMessage, setMessage, setAttachments, setIsBroadcast, focusInput],
  );
  const { send, sending } = usePlainSend(draftScope, deps);

  const submit = useCallback(
    (): Promise<ComposerSendResult> =>
      send({
        roomId,
        storeId: roomId,
        text: message,
        attachments,
        threadRootId: focusThreadRootId ?? null,
        isBroadcast,
        editingMessage,
        extra: sendExtra,
      }).catch(() => ({ admitted: false as const, reason: 'unavailable' })),
    [send, roomId, message, attachments, focusThreadRootId, isBroadcast, editingMessage, sendExtra],
  );

  /** The prompt after a remote prefix when remote coding is on for the room; null otherwise. */
  const remotePrompt = useCallback(
    (text: string): string | null => {
      if (editingMessage || !getRemoteCodingPort().isAvailable(roomId)) return null;
      return parseRemotePrefix(text)?.prompt ?? null;
    },
    [editingMessage, roomId],
  );

  return { submit, isSending: sending, remotePrompt };
}

/** Whether an edit changed the message: its text or its set of attachment paths. */
export function editChanged(message: Message, text: string, attachments: AttachmentsMap): boolean {
  return text.trim() !== editableTextOf(message).trim() || attachmentSetsDiffer(attachments.keys(), existingAttachmentsOf(message).keys());
}
