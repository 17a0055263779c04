import { useQueryClient } from '@tanstack/react-query';
import React, { createContext, useCallback, useContext, useLayoutEffect, useMemo, useRef, useState, type ReactNode, type RefObject } from 'react';
import type { View } from 'react-native';

import { useOptionalMessageInputContext } from '@/components/Composer';
import { generateEphemeralId } from '@/lib/composer';
import { EMessageRole, checkMessageAccess, type Message } from '@/lib/messages';

import { DeleteMessageDialog } from './DeleteMessageDialog';
import { EditPermissionNotice, type EditRefusal } from './EditPermissionNotice';
import { FeedbackDialog } from './FeedbackDialog';

// The dialogs a message's actions open, held once per message list so that a row re-rendering or scrolling out of
// the list does not close them.

export type MessageAnchor = RefObject<View | null> | null | undefined;

export interface RichEditRequest {
  scope: string;
  requestKey: string;
  message: Message;
}

export interface MessageDialogs {
  openDeleteDialog(message: Message, anchor?: MessageAnchor): void;
  openFeedbackDialog(message: Message): void;
  /** Runs the edit check, then edits (rich session or composer) or shows why not. */
  startEdit(message: Message, anchor?: MessageAnchor): void;
}

const INERT: MessageDialogs = { openDeleteDialog: () => undefined, openFeedbackDialog: () => undefined, startEdit: () => undefined };

const MessageDialogsContext = createContext<MessageDialogs>(INERT);

/** Read-only views have no provider: the entries do nothing there. */
export const useMessageDialogs = () => useContext(MessageDialogsContext);

export interface MessageDialogsProviderProps {
  roomId: string;
  currentUserId?: string | null;
  /** The removal the list shows at once (the chat controller's local deletion). */
  onDeleted?(messageId: string): void;
  /** Holds a rich edit session when the view can; false when it cannot (the composer edits instead). */
  startRichEdit?(request: RichEditRequest): boolean;
  children?: ReactNode;
}

const isAuthor = (message: Message, userId: string | null | undefined) => !!userId && message.role === EMessageRole.User && message.userId === userId;

type Open =
  | { kind: 'none' }
  | { kind: 'delete'; message: Message; anchor: MessageAnchor }
  | { kind: 'feedback'; message: Message }
  | { kind: 'editRefused'; refusal: EditRefusal; anchor: MessageAnchor };

export function MessageDialogsProvider({ roomId, currentUserId, onDeleted, startRichEdit, children }: MessageDialogsProviderProps) {
  const queryClient = useQueryClient();
  const composer = useOptionalMessageInputContext();
  const [open, setOpen] = useState<Open>({ kind: 'none' });
  const close = useCallback(() => setOpen({ kind: 'none' }), []);

  // A check answers after the composer may have moved to another draft scope: its answer is then dropped.
  const scope = composer?.draftScope ?? roomId;
  const scopeRef = useRef(scope);
  const latest = useRef({ composer, startRichEdit });
  useLayoutEffect(() => {
    scopeRef.current = scope;
    latest.current = { composer, startRichEdit };
  });

  const edit = useCallback((message: Message, scopeOfCheck: string) => {
    const { composer: input, startRichEdit: rich } = latest.current;
    if (input?.isRichMessageEditingEnabled && rich?.({ scope: scopeOfCheck, requestKey: generateEphemeralId(), message })) return;
    input?.setEditingMessage(message);
  }, []);

  const startEdit = useCallback(
    (message: Message, anchor?: MessageAnchor) => {
      const startedIn = scopeRef.current;
      // The author's edit starts inside the choice that asked for it: the composer switching to editing after the
      // menu has closed loops the rich editor's renders.
      if (isAuthor(message, currentUserId)) {
        edit(message, startedIn);
        return;
      }
      void checkMessageAccess(queryClient, roomId, message, currentUserId).then((access) => {
        if (scopeRef.current !== startedIn) return;
        if (access !== 'allowed') setOpen({ kind: 'editRefused', refusal: access, anchor });
        else edit(message, startedIn);
      });
    },
    [queryClient, roomId, currentUserId, edit],
  );

  const value = useMemo<MessageDialogs>(
    () => ({
      openDeleteDialog: (message, anchor) => setOpen({ kind: 'delete', message, anchor }),
      openFeedbackDialog: (message) => setOpen({ kind: 'feedback', message }),
      startEdit,
    }),
    [startEdit],
  );

  return (
    <MessageDialogsContext.Provider value={value}>
      {children}
      {open.kind === 'delete' ? (
        <DeleteMessageDialog roomId={roomId} message={open.message} anchor={open.anchor} currentUserId={currentUserId} onDeleted={onDeleted} onClose={close} />
      ) : null}
      {open.kind === 'feedback' ? <FeedbackDialog roomId={roomId} message={open.message} onClose={close} /> : null}
      {open.kind === 'editRefused' ? <EditPermissionNotice refusal={open.refusal} anchor={open.anchor} onClose={close} /> : null}
    </MessageDialogsContext.Provider>
  );
}
