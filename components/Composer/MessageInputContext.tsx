import React, { createContext, useCallback, useContext, useMemo, useRef, useState, type ReactNode, type RefObject } from 'react';

import {
  DEFAULT_MODEL,
  DEFAULT_REASONING_EFFORT,
  EMPTY_ATTACHMENTS,
  allAttachmentsUploaded,
  editableTextOf,
  existingAttachmentsOf,
  limitAttachments,
  type AttachmentsMap,
} from '@/lib/composer';
import type { Message } from '@/lib/messages';

// The composer's state for one draft scope, shared by the field, the attachment strip, the edit header and the
// room around them (the message list starts an edit through it).

export interface ComposerInputHandle {
  focus(): void;
  blur?(): void;
  /** The rich editor's: replaces its whole text; false when the editor refused it. */
  replaceText?(markdown: string): boolean;
}

export interface MessageInputContextValue {
  draftScope: string;
  selectedModel: string;
  setSelectedModel: (model: string) => void;
  /** The room's default: taken only while neither the draft nor the user has chosen a model in this scope. */
  offerDefaultModel: (model: string) => void;
  selectedReasoningEffort: string;
  setSelectedReasoningEffort: (effort: string) => void;
  /** The plain mode's markdown. */
  message: string;
  setMessage: (text: string) => void;
  attachments: AttachmentsMap;
  /** The newest map, also between renders (uploads report asynchronously). */
  getAttachments: () => AttachmentsMap;
  setAttachments: (next: AttachmentsMap | ((previous: AttachmentsMap) => AttachmentsMap)) => void;
  richDraftAttachments: AttachmentsMap;
  setRichDraftAttachments: (next: AttachmentsMap) => void;
  editingMessage: Message | null;
  /** Starts editing a sent message (filling the composer from it), or ends editing with null. */
  setEditingMessage: (message: Message | null) => void;
  isRichTextPreviewActive: boolean;
  isRichMessageEditingEnabled: boolean;
  isBroadcast: boolean;
  setIsBroadcast: (on: boolean) => void;
  plainInputRef: RefObject<ComposerInputHandle | null>;
  richInputRef: RefObject<ComposerInputHandle | null>;
  focusInput: () => void;
}

const MessageInputContext = createContext<MessageInputContextValue | null>(null);

export function useMessageInputContext(): MessageInputContextValue {
  const value = useContext(MessageInputContext);
  if (!value) throw new Error('useMessageInputContext must be used within a MessageInputContextProvider');
  return value;
}

export interface MessageInputContextProviderProps {
  draftScope: string;
  /** Whether this composer may use the rich editor. */
  allowRichText?: boolean;
  /** A rich edit session's message id (Part of message actions); the plain edit's id otherwise. */
  richEditMessageId?: string | null;
  defaultModel?: string;
  children?: ReactNode;
}

/** The composer's state when this view has a composer (a read-only view has none). */
export function useOptionalMessageInputContext(): MessageInputContextValue | null {
  return useContext(MessageInputContext);
}

const EditingIdContext = createContext<string | null>(null);

export function MessageInputContextProvider({ draftScope, allowRichText = false, richEditMessageId = null, defaultModel, children }: MessageInputContextProviderProps) {
  const [selectedModel, setSelectedModelState] = useState<string>(defaultModel ?? DEFAULT_MODEL);
  // A choice of the scope's own (its draft, the user, a fallback) outranks the room's default arriving later.
  const modelChosen = useRef(false);
  const setSelectedModel = useCallback((model: string) => {
    modelChosen.current = true;
    setSelectedModelState(model);
  }, []);
  const offerDefaultModel = useCallback((model: string) => {
    if (!modelChosen.current) setSelectedModelState(model);
  }, []);
  const [selectedReasoningEffort, setSelectedReasoningEffort] = useState<string>(DEFAULT_REASONING_EFFORT);
  const [message, setMessage] = useState('');
  const [attachments, setAttachmentsState] = useState<AttachmentsMap>(EMPTY_ATTACHMENTS);
  const [richDraftAttachments, setRichDraftAttachments] = useState<AttachmentsMap>(EMPTY_ATTACHMENTS);
  const [editingMessage, setEditingState] = useState<Message | null>(null);
  const [isBroadcast, setIsBroadcast] = useState(false);
  const plainInputRef = useRef<ComposerInputHandle | null>(null);
  const richInputRef = useRef<ComposerInputHandle | null>(null);

  // Updates run against the newest map at once (uploads report between renders), and the too-many toast shows once.
  const current = useRef<AttachmentsMap>(EMPTY_ATTACHMENTS);
  const setAttachments = useCallback((next: AttachmentsMap | ((previous: AttachmentsMap) => AttachmentsMap)) => {
    const limited = limitAttachments(typeof next === 'function' ? next(current.current) : next);
    current.current = limited;
    setAttachmentsState(limited);
  }, []);

  const getAttachments = useCallback(() => current.current, []);

  const setEditingMessage = useCallback((next: Message | null) => {
    setEditingState(next);
    setMessage(next ? editableTextOf(next) : '');
    current.current = next ? existingAttachmentsOf(next) : EMPTY_ATTACHMENTS;
    setAttachmentsState(current.current);
    requestAnimationFrame(() => plainInputRef.current?.focus());
  }, []);

  const isRichMessageEditingEnabled = allowRichText && !editingMessage;
  const isRichTextPreviewActive = isRichMessageEditingEnabled && allAttachmentsUploaded(attachments);

  const focusInput = useCallback(() => {
    (richInputRef.current ?? plainInputRef.current)?.focus();
  }, []);

  const value = useMemo<MessageInputContextValue>(
    () => ({
      draftScope,
      selectedModel,
      setSelectedModel,
      offerDefaultModel,
      selectedReasoningEffort,
      setSelectedReasoningEffort,
      message,
      setMessage,
      attachments,
      getAttachments,
      setAttachments,
      richDraftAttachments,
      setRichDraftAttachments,
      editingMessage,
      setEditingMessage,
      isRichTextPreviewActive,
      isRichMessageEditingEnabled,
      isBroadcast,
      setIsBroadcast,
      plainInputRef,
      richInputRef,
      focusInput,
    }),
    [
      draftScope,
      selectedModel,
      setSelectedModel,
      offerDefaultModel,
      selectedReasoningEffort,
      message,
      attachments,
      getAttachments,
      setAttachments,
      richDraftAttachments,
      editingMessage,
      setEditingMessage,
      isRichTextPreviewActive,
      isRichMessageEditingEnabled,
      isBroadcast,
      focusInput,
    ],
  );
  return (
    <MessageInputContext.Provider value={value}>
      <EditingIdContext.Provider value={richEditMessageId}>{children}</EditingIdContext.Provider>
    </MessageInputContext.Provider>
  );
}

/** The message being edited: the rich edit session's, else the plain edit's. */
export function useEditingMessageId(): string | null {
  const rich = useContext(EditingIdContext);
  const context = useContext(MessageInputContext);
  return rich ?? context?.editingMessage?.id ?? null;
}
