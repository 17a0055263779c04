import React, { createContext, useCallback, useContext, useMemo, useState, type ReactNode, type RefObject } from 'react';
import type { View } from 'react-native';

import type { Message } from '@/lib/messages';

// Dialogs opened from a message are held one at a time per message item, anchored to its row.

export enum EModals {
  None = 'none',
  ScheduledTask = 'scheduledTask',
  TaskHistory = 'taskHistory',
  MessageFeedback = 'messageFeedback',
  DeleteMessage = 'deleteMessage',
  EditMessage = 'editMessage',
}

export interface ModalContextValue {
  openModal: EModals;
  setOpenModal(modal: EModals): void;
  closeModal(): void;
}

const ModalContext = createContext<ModalContextValue | null>(null);

export function ModalContextProvider({ children }: { children?: ReactNode }) {
  const [openModal, setOpenModal] = useState<EModals>(EModals.None);
  const closeModal = useCallback(() => setOpenModal(EModals.None), []);
  const value = useMemo(() => ({ openModal, setOpenModal, closeModal }), [openModal, closeModal]);
  return <ModalContext.Provider value={value}>{children}</ModalContext.Provider>;
}

export function useModalContext(): ModalContextValue {
  const value = useContext(ModalContext);
  if (!value) throw new Error('useModalContext must be used inside a message item');
  return value;
}

/** The row a message's popovers anchor to. */
export const MessageAnchorContext = createContext<RefObject<View | null> | null>(null);

export const useMessageAnchor = () => useContext(MessageAnchorContext);

/**
 * What the list hands every row: the conversation's controls. One value for the whole list keeps rows memoisable;
 * a row without a provider gets inert controls (read-only previews).
 */
export interface MessageListControls {
  currentUserId?: string | null;
  activeAiResponses: ReadonlySet<string>;
  /** The room allows replies (threads). */
  repliesEnabled: boolean;
  /** Read-only views show dates with the time. */
  readOnly?: boolean;
  /** Clamping of long texts (on unless a view turns it off). */
  clampEnabled?: boolean;
  /** The message being edited in the composer. */
  editingMessageId?: string | null;
  cancelMessage?(triggeringMessageId: string, discardResponseIfEmpty: boolean): void;
  regenerateMessage?(triggeringMessageId: string): void;
  answerQuestion?(triggeringMessageId: string, questionId: string | null | undefined, answer: unknown): Promise<boolean>;
  /** Session commands of messages with an agent session (answers). */
  sendSessionCommand?(workspaceId: string, sessionId: string, command: Record<string, unknown>): Promise<unknown>;
  editMessage?(message: Message): void;
  openThread?(threadRootId: string): void;
}

const EMPTY: ReadonlySet<string> = new Set();
const INERT: MessageListControls = { activeAiResponses: EMPTY, repliesEnabled: false };

const MessageListControlsContext = createContext<MessageListControls>(INERT);

export function MessageListControlsProvider({ value, children }: { value: MessageListControls; children?: ReactNode }) {
  return <MessageListControlsContext.Provider value={value}>{children}</MessageListControlsContext.Provider>;
}

export const useMessageListControls = () => useContext(MessageListControlsContext);
