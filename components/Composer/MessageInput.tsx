import React, { useCallback, useEffect, useImperativeHandle, useMemo, useRef, useState, type ReactNode, type Ref } from 'react';
import { View, useWindowDimensions } from 'react-native';

import type { ChatSendRequest, SendMessageResult } from '@/lib/chat';
import {
  EEnterKeyBehavior,
  MAX_HEIGHT,
  decideComposerKey,
  evaluateSendAdmission,
  expandedInputHeight,
  editableTextOf,
  insertWithinLimit,
  useEnterKeyBehavior,
} from '@/lib/composer';
import { useConnectivity } from '@/lib/connectivity';
import type { ContentItem } from '@/lib/messages';

import { AttachmentStrip } from './AttachmentStrip';
import { ChatBar } from './ChatBar';
import { BroadcastToggle, EditHeader } from './EditHeader';
import { useMessageInputContext } from './MessageInputContext';
import { PlainMessageField, type PlainFieldKeyEvent, type PlainMessageFieldHandle } from './PlainMessageField';
import { editChanged, useComposerSend } from './useComposerSend';
import { useComposerUploads } from './useComposerUploads';

// The composer under a conversation: the plain field (or the rich editor) in the chat bar, the edit header and the
// attachment strip above it, and in a thread the broadcast toggle under it. Sending, editing and uploads go through
// lib/composer; this file turns them into the bar's state.

export interface MessageInputHandle {
  focus(): void;
  /** Leaves the expanded height. */
  collapse(): void;
  /** Replaces the text (cut at the length limit); false when nothing could be replaced. */
  replaceText(text: string): boolean;
}

export interface MessageInputRenderSlots {
  /** Floats above the bar: mention and slash suggestions. */
  renderSuggestionPopover?: () => ReactNode;
  /** Above the field inside the bar (a skill chip, a dictation bar …). */
  renderAccessories?: () => ReactNode;
  /** Under the bar. */
  renderFooter?: () => ReactNode;
}

export interface MessageInputProps extends MessageInputRenderSlots {
  autoFocus?: boolean;
  composerRef?: Ref<MessageInputHandle>;
  isConnected: boolean;
  disabled?: boolean;
  isLoading?: boolean;
  handleSendMessage: (request: ChatSendRequest) => SendMessageResult | Promise<SendMessageResult>;
  handleEditMessage?: (id: string, content: ContentItem[], editedAt: string) => void;
  onSendSettled?: (result: SendMessageResult) => void;
  roomId: string;
  /** The room's name, for the drop target and the broadcast toggle. */
  roomName?: string;
  pendingDraftScope?: string | null;
  /** The open thread: sends go to it, with the broadcast toggle. */
  focusThreadRootId?: string | null;
  suggestionsEnabled?: boolean;
  placeholder?: string;
  showMentionActions?: boolean;
  onTypingStarted?: () => void;
  onTypingStopped?: () => void;
  defaultModel?: string;
}

const TYPING_IDLE_MS = 3000;

function useTyping(onStarted?: () => void, onStopped?: () => void) {
  const typing = useRef(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const stop = useCallback(() => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    if (!typing.current) return;
    typing.current = false;
    onStopped?.();
  }, [onStopped]);
  const touch = useCallback(
    (text: string) => {
      if (!text.trim()) {
        stop();
        return;
      }
      if (!typing.current) {
        typing.current = true;
        onStarted?.();
      }
      if (timer.current) clearTimeout(timer.current);
      timer.current = setTimeout(stop, TYPING_IDLE_MS);
    },
    [onStarted, stop],
  );
  useEffect(() => stop, [stop]);
  return { touch, stop };
}

export function MessageInput(props: MessageInputProps) {
  const {
    autoFocus,
    composerRef,
    isConnected,
    disabled = false,
    roomId,
    roomName = '',
    focusThreadRootId,
    placeholder,
    onTypingStarted,
    onTypingStopped,
    renderSuggestionPopover,
    renderAccessories,
    renderFooter,
  } = props;
  const context = useMessageInputContext();
  const { message, setMessage, attachments, editingMessage, setEditingMessage, isBroadcast, setIsBroadcast, plainInputRef } = context;
  const connectivity = useConnectivity();
  const [enterKeyBehavior] = useEnterKeyBehavior();
  const field = useRef<PlainMessageFieldHandle>(null);
  const [focused, setFocused] = useState(false);
  const [maxReached, setMaxReached] = useState(false);
  const [expanded, setExpanded] = useState(false);
  const [accessoriesHeight, setAccessoriesHeight] = useState(0);
  const window = useWindowDimensions();
  const typing = useTyping(onTypingStarted, onTypingStopped);
  const uploads = useComposerUploads({ roomId, roomName });
  const sender = useComposerSend({
    roomId,
    focusThreadRootId,
    handleSendMessage: props.handleSendMessage,
    onSendSettled: props.onSendSettled,
  });

  useEffect(() => {
    plainInputRef.current = { focus: () => field.current?.focus(), blur: () => field.current?.blur() };
    return () => {
      plainInputRef.current = null;
    };
  }, [plainInputRef]);

  const admission = useMemo(
    () =>
      evaluateSendAdmission({
        roomOpen: !!roomId,
        text: message,
        attachmentCount: Object.keys(attachments).length,
        remotePrompt: sender.remotePrompt(message),
        gatewayConnected: isConnected,
        connectivity,
        uploadRunning: uploads.isUploading,
        uploadFailed: uploads.hasFailed,
        dictationRunning: false,
        attachmentsBlocked: false,
        editChanged: editingMessage ? editChanged(editingMessage, message, attachments) : null,
        disabled,
        sendInFlight: sender.isSending,
      }),
    [roomId, message, attachments, sender, isConnected, connectivity, uploads.isUploading, uploads.hasFailed, editingMessage, disabled],
  );

  const submit = useCallback(() => {
    if (!admission.allowed) return;
    typing.stop();
    setExpanded(false);
    void sender.submit();
  }, [admission.allowed, sender, typing]);

  const onChangeText = useCallback(
    (text: string) => {
      setMessage(text);
      typing.touch(text);
    },
    [setMessage, typing],
  );

  const onKeyDown = useCallback(
    (event: PlainFieldKeyEvent) => {
      const action = decideComposerKey(event, { enterKeyBehavior, suggestion: null });
      if (action === 'send') {
        event.preventDefault();
        submit();
      } else if (action === 'newline' && enterKeyBehavior === EEnterKeyBehavior.Send) {
        // Shift+Enter: the field's own new line.
      } else if (event.key === 'Escape' && editingMessage) {
        event.preventDefault();
        setEditingMessage(null);
      }
    },
    [enterKeyBehavior, submit, editingMessage, setEditingMessage],
  );

  useImperativeHandle(
    composerRef,
    () => ({
      focus: () => field.current?.focus(),
      collapse: () => setExpanded(false),
      replaceText: (text: string) => {
        const next = insertWithinLimit('', text).text;
        setMessage(next);
        return true;
      },
    }),
    [setMessage],
  );

  const maxHeight = expanded ? Math.max(MAX_HEIGHT, expandedInputHeight(window.height, accessoriesHeight)) : MAX_HEIGHT;
  const showExpand = maxReached || expanded;

  const accessories = (
    <View onLayout={(event) => setAccessoriesHeight(event.nativeEvent.layout.height)}>
      {editingMessage ? <EditHeader preview={editableTextOf(editingMessage)} onCancel={() => setEditingMessage(null)} /> : null}
      {renderAccessories?.()}
      <AttachmentStrip />
    </View>
  );

  return (
    <View testID="message-input" {...({ dataSet: { sendRefusal: admission.allowed ? '' : admission.reason } } as object)}>
      {uploads.dropTarget}
      <ChatBar
        input={
          <PlainMessageField
            ref={field}
            value={message}
            onChangeText={onChangeText}
            placeholder={placeholder}
            disabled={disabled}
            autoFocus={autoFocus}
            maxHeight={maxHeight}
            onMaxHeightReached={setMaxReached}
            onKeyDown={onKeyDown}
            onPaste={uploads.onPaste}
            onFocus={() => setFocused(true)}
            onBlur={() => {
              setFocused(false);
              typing.stop();
            }}
          />
        }
        accessories={accessories}
        suggestionPopover={renderSuggestionPopover?.()}
        footer={
          <>
            {focusThreadRootId ? <BroadcastToggle channelName={roomName} value={isBroadcast} onChange={setIsBroadcast} /> : null}
            {renderFooter?.()}
          </>
        }
        onSend={submit}
        canSend={admission.allowed}
        isSending={sender.isSending}
        isEditing={!!editingMessage}
        onAttach={uploads.pickFiles}
        attachDisabled={!uploads.canAttach}
        expand={showExpand ? { expanded, onToggle: () => setExpanded((on) => !on) } : null}
        focused={focused}
        disabled={disabled}
      />
    </View>
  );
}
