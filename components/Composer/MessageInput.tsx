import React, { useCallback, useEffect, useImperativeHandle, useMemo, useRef, useState, type ReactNode, type Ref } from 'react';
import { View, useWindowDimensions } from 'react-native';

import type { ChatSendRequest, SendMessageResult } from '@/lib/chat';
import {
  EEnterKeyBehavior,
  MAX_HEIGHT,
  decideComposerKey,
  useUserMentions,
  editableTextOf,
  evaluateSendAdmission,
  expandedInputHeight,
  insertWithinLimit,
  useEnterKeyBehavior,
  useRichFormattingPreference,
  useTypingPresence,
} from '@/lib/composer';
import { useConnectivity } from '@/lib/connectivity';
import { emojiImagesByShortcode, requestUnknownShortcodes, useWorkspaceEmojis } from '@/lib/emoji';
import type { ContentItem } from '@/lib/messages';
import { ActiveWorkspaceIdStore, useStoreValue } from '@/lib/storage';
import { useMyWorkspaces } from '@/lib/workspaces';

import { AttachmentStrip, PlainAttachmentStrip } from './AttachmentStrip';
import { ChatBar } from './ChatBar';
import { BroadcastToggle, EditHeader } from './EditHeader';
import { useMessageInputContext } from './MessageInputContext';
import { PlainMessageField, type PlainFieldKeyEvent, type PlainMessageFieldHandle } from './PlainMessageField';
import { editChanged, useComposerSend } from './useComposerSend';
import { RichMessageInput, usePrepareSubmission, type RichMessageInputHandle } from './rich';
import { useComposerDraft } from './useComposerDraft';
import { useComposerUploads, useUploadMenuItems } from './useComposerUploads';
import { sessionAttachments, useInputMode } from './useInputMode';
import { useModeSwitch } from './useModeSwitch';
import { DictationBar, DictationButton, useComposerDictation } from './dictation';
import { EffortPicker, ModelPicker, useComposerModels } from './models';
import { MentionDialogs } from './MentionDialogs';
import { SuggestionPopover } from './suggestions';
import { useComposerFocusRequest, useComposerInputRefs } from './useComposerFocus';
import { useRestoredAttachments } from './useRestoredAttachments';
import { useSuggestionInsertion } from './useSuggestionInsertion';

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
  /** Focus the field as it opens, unless the user has meanwhile opened a menu or dialog or gone to another field. */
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
    suggestionsEnabled = true,
  } = props;
  const context = useMessageInputContext();
  const { draftScope, message, setMessage, attachments, editingMessage, setEditingMessage, isBroadcast, setIsBroadcast, plainInputRef, richInputRef } =
    context;
  const connectivity = useConnectivity();
  const [enterKeyBehavior] = useEnterKeyBehavior();
  const field = useRef<PlainMessageFieldHandle>(null);
  const [focused, setFocused] = useState(false);
  const [maxReached, setMaxReached] = useState(false);
  const [expanded, setExpanded] = useState(false);
  const [accessoriesHeight, setAccessoriesHeight] = useState(0);
  const window = useWindowDimensions();
  // A draft restored into the field is not the user typing: its first change announces nothing.
  const [openedWithText] = useState(() => message.trim() !== '');
  const typing = useTypingPresence({ enabled: !disabled, hasInitialContent: openedWithText, onTypingStarted, onTypingStopped });
  const draft = useComposerDraft({ getRichHtml: () => richHandle.current?.getHtml() ?? null, roomId, focusThreadRootId, pendingDraftScope: props.pendingDraftScope });
  const restored = useRestoredAttachments(roomId, attachments, draft.restoredPaths);
  // Restored attachments still unconfirmed keep the plain field, whose strip shows their state.
  const inputMode = useInputMode({ draftScope, richEligible: context.isRichTextPreviewActive && !restored.blocked, message });
  const rich = inputMode.mode === 'rich-preview';
  const [richEmpty, setRichEmpty] = useState(true);
  const [formattingOn, setFormattingOn] = useRichFormattingPreference();
  const uploads = useComposerUploads({ roomId, roomName, richSession: rich ? inputMode.session : null });
  const richHandle = useRef<RichMessageInputHandle>(null);
  const dictation = useComposerDictation(richHandle, rich);
  const dictationRunning = dictation.isRecordingAudio || dictation.isTranscribing;
  const models = useComposerModels({ roomId, roomDefault: props.defaultModel, onModelChosen: draft.selectModel, onEffortChosen: draft.selectReasoningEffort });
  const { handleSendMessage: sendToRoom } = props;
  const { runSelection } = models;
  // Every send carries the model and effort chosen (resolved against what the room offers now).
  const handleSendMessage = useCallback(
    (request: ChatSendRequest) => {
      const selection = runSelection();
      return sendToRoom({ ...request, mode: selection.mode, reasoningEffort: selection.reasoningEffort });
    },
    [runSelection, sendToRoom],
  );
  const sender = useComposerSend({
    roomId,
    focusThreadRootId,
    draft: draft.draftPort,
    handleSendMessage,
    onSendSettled: props.onSendSettled,
    checkNewUserMentions: (mentions) => void mentionCheckRef.current(mentions),
  });
  const mentionCheckRef = useRef<(mentions: { name: string; id: string }[]) => Promise<void>>(async () => undefined);

  // People mentioned in a send who are not in the room.
  const mentionCheck = useUserMentions(roomId);
  const room = mentionCheck.room;
  const activeWorkspaceId = useStoreValue(ActiveWorkspaceIdStore);
  const workspaceId = room?.workspaceId ?? activeWorkspaceId ?? null;
  const workspaces = useMyWorkspaces();
  const workspaceRole = workspaces.data?.workspaces.find((w) => w.id === workspaceId)?.role;
  const workspaceEmojis = useWorkspaceEmojis(workspaceId);
  const customEmojis = useMemo(() => emojiImagesByShortcode(workspaceEmojis), [workspaceEmojis]);
  const onUnknownShortcodes = useCallback((codes: string[]) => workspaceId && requestUnknownShortcodes(workspaceId, codes), [workspaceId]);

  const { suggestions, reportPlainCaret } = useSuggestionInsertion({ enabled: suggestionsEnabled && !disabled, message, setMessage, workspaceId, field, richHandle });
  const { setTextBeforeCaret } = suggestions;

  const container = useRef<View>(null);
  useComposerFocusRequest(draftScope, context.focusInput, container);
  useComposerInputRefs(rich, plainInputRef, richInputRef, field, richHandle);

  // The rich send: an attempt prepared from the scope's attachment session, dispatched with the editor's markdown.
  const richSnapshot = inputMode.snapshot;
  const submission = usePrepareSubmission({
    getEnvironment: () => ({
      draftScope,
      richEligible: rich,
      gatewayConnected: isConnected && connectivity === 'online',
      plainAttachmentsEmpty: attachments.size === 0,
      uploadFailed: richSnapshot.attachments.some((a) => a.status === 'error'),
      dictationRunning,
      editing: !!editingMessage,
      disabled,
      threadRootId: focusThreadRootId ?? null,
      isBroadcast,
    }),
    getSession: () => inputMode.session,
    draft: draft.richPort,
    handleSendMessage: (request) => handleSendMessage(request),
    clearBroadcast: () => setIsBroadcast(false),
    checkNewUserMentions: (mentions) => void mentionCheckRef.current(mentions),
  });
  useEffect(() => {
    mentionCheckRef.current = mentionCheck.checkNewUserMentions;
  }, [mentionCheck.checkNewUserMentions]);

  const switchMode = useModeSwitch({ rich, inputMode, richHandle, focusInput: context.focusInput });

  const uploadMenuItems = useUploadMenuItems(uploads.pickFiles, uploads.pickFolder);

  const admission = useMemo(
    () =>
      evaluateSendAdmission({
        roomOpen: !!roomId,
        text: rich ? (richEmpty ? '' : 'x') : message,
        attachmentCount: rich ? richSnapshot.attachments.length : attachments.size,
        remotePrompt: rich ? null : sender.remotePrompt(message),
        gatewayConnected: isConnected,
        connectivity,
        uploadRunning: rich ? richSnapshot.pendingUploads > 0 : uploads.isUploading,
        uploadFailed: rich ? richSnapshot.attachments.some((a) => a.status === 'error') : uploads.hasFailed,
        dictationRunning,
        attachmentsBlocked: !rich && restored.blocked,
        editChanged: editingMessage ? editChanged(editingMessage, message, attachments) : null,
        disabled,
        sendInFlight: sender.isSending,
      }),
    [roomId, rich, richEmpty, richSnapshot, message, attachments, sender, isConnected, connectivity, uploads.isUploading, uploads.hasFailed, dictationRunning, restored.blocked, editingMessage, disabled],
  );

  const submit = useCallback(() => {
    // The send button while the slash menu is open chooses its highlighted entry.
    if (suggestions.keyKind === 'slash' || suggestions.keyKind === 'connector') {
      suggestions.handleKey('select');
      return;
    }
    if (!admission.allowed) return;
    typing.stop();
    setExpanded(false);
    if (rich) void richHandle.current?.submit();
    else void sender.submit();
  }, [admission.allowed, sender, typing, rich, suggestions]);

  const onChangeText = useCallback(
    (text: string) => {
      setMessage(text);
      typing.onTextChange(text);
      reportPlainCaret(text);
    },
    [setMessage, typing, reportPlainCaret],
  );

  const onKeyDown = useCallback(
    (event: PlainFieldKeyEvent) => {
      const action = decideComposerKey(event, { enterKeyBehavior, suggestion: suggestions.keyKind });
      if (action === 'select' || action === 'close' || action === 'move-down' || action === 'move-up') {
        event.preventDefault();
        suggestions.handleKey(action);
      } else if (action === 'send') {
        event.preventDefault();
        submit();
      } else if (action === 'newline' && enterKeyBehavior === EEnterKeyBehavior.Send) {
        // Shift+Enter: the field's own new line.
      } else if (event.key === 'Escape' && editingMessage) {
        event.preventDefault();
        setEditingMessage(null);
      }
    },
    [enterKeyBehavior, submit, editingMessage, setEditingMessage, suggestions],
  );

  useImperativeHandle(
    composerRef,
    () => ({
      focus: () => (richHandle.current ?? field.current)?.focus(),
      collapse: () => setExpanded(false),
      replaceText: (text: string) => {
        if (richHandle.current) return richHandle.current.replaceText(text);
        setMessage(insertWithinLimit('', text).text);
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
      <DictationBar dictation={dictation} />
      {rich ? (
        <AttachmentStrip attachments={sessionAttachments(richSnapshot)} onRemove={(path) => inputMode.session.remove(path)} onClear={() => inputMode.session.reset()} />
      ) : (
        <PlainAttachmentStrip availability={restored} uploadRunning={uploads.isUploading} />
      )}
    </View>
  );

  return (
    <View ref={container} testID="message-input" {...({ dataSet: { sendRefusal: admission.allowed ? '' : admission.reason } } as object)}>
      {uploads.dropTarget}
      <MentionDialogs roomId={roomId} mentionCheck={mentionCheck} workspaceRole={workspaceRole} />
      <ChatBar
        input={
          rich ? (
            <RichMessageInput
              key={`${draftScope}#${draft.loadCount}`}
              ref={richHandle}
              draftScope={draftScope}
              initialMarkdown={message}
              placeholder={placeholder}
              autoFocus={focused || (autoFocus ? 'when-free' : false)}
              disabled={disabled}
              submission={submission}
              maxHeight={maxHeight}
              onChange={({ isEmpty }) => {
                setRichEmpty(isEmpty);
                draft.richChanged();
              }}
              initialRecovery={draft.initialRecovery}
              pipelineUnhealthy={!draft.richExportHealthy}
              onChangeMarkdown={setMessage}
              onTypingStarted={onTypingStarted}
              onTypingStopped={onTypingStopped}
              onPasteFiles={uploads.upload}
              customEmojis={customEmojis}
              onUnknownShortcodes={onUnknownShortcodes}
              suggestion={suggestions.keyKind}
              onSuggestionKey={suggestions.handleKey}
              onCaretText={setTextBeforeCaret}
              testID="composer-rich-input"
            />
          ) : (
            <PlainMessageField
              ref={field}
              value={message}
              onChangeText={onChangeText}
              placeholder={placeholder}
              disabled={disabled}
              autoFocus={focused || (autoFocus ? 'when-free' : false)}
              maxHeight={maxHeight}
              onMaxHeightReached={setMaxReached}
              onKeyDown={onKeyDown}
              onPasteFiles={uploads.upload}
              onFocus={() => {
                setFocused(true);
                reportPlainCaret(message);
              }}
              onBlur={() => {
                setFocused(false);
                typing.stop();
                setTextBeforeCaret(null);
              }}
              onSelectionChange={(selection) => reportPlainCaret(field.current?.text() ?? message, selection)}
              customEmojis={customEmojis}
              onUnknownShortcodes={onUnknownShortcodes}
            />
          )
        }
        accessories={accessories}
        suggestionPopover={
          suggestions.active ? <SuggestionPopover state={suggestions} roomId={roomId} workspaceId={workspaceId} /> : renderSuggestionPopover?.()
        }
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
        uploadMenuItems={uploadMenuItems}
        attachDisabled={!uploads.canAttach}
        expand={showExpand && !rich ? { expanded, onToggle: () => setExpanded((on) => !on) } : null}
        formatting={rich ? { on: formattingOn, onToggle: () => setFormattingOn(!formattingOn) } : null}
        mode={
          context.isRichMessageEditingEnabled
            ? {
                rich,
                // A recording keeps the mode it started in.
                canSwitch: !dictationRunning && (rich ? inputMode.snapshot.pendingUploads === 0 : inputMode.canSwitchToRich && context.isRichTextPreviewActive),
                onSwitch: switchMode,
              }
            : null
        }
        pickers={
          editingMessage ? null : (
            <>
              <ModelPicker options={models.options} value={models.model} onChange={models.chooseModel} restriction={models.modelRestriction} />
              <EffortPicker levels={models.levels} value={models.effort} onChange={models.chooseEffort} restriction={models.effortRestriction} />
            </>
          )
        }
        dictation={dictation.isDictationAvailable ? <DictationButton dictation={dictation} disabled={disabled} /> : null}
        focused={focused}
        disabled={disabled}
      />
    </View>
  );
}
