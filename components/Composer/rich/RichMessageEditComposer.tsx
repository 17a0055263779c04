/*
 * RichMessageEditComposer: editing a sent message while a rich edit session is held.
 *
 * Props:
 *   message           the message being edited.
 *   roomId, storeId   where the edit is written (the edit writer's target).
 *   requestKey        the rich edit session's request key; the draft scope is "edit:" + requestKey.
 *   preferPlain       the user prefers the plain composer: the markdown is edited as source.
 *   disabled
 *   onClose           the editor closed (saved, unchanged or cancelled); the caller ends its session if it
 *                     still holds this request.
 *   renderAttachments draws the edit's attachments (default: a small list of names with remove buttons).
 *   writeEdit         the edit writer (default `writeMessageEdit`), for tests.
 *
 * Handle: save, addAttachments (a file chosen from the "+" suggestions), focus.
 */
import React, { forwardRef, useCallback, useEffect, useImperativeHandle, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { TextInput as RNTextInput, View } from 'react-native';

import { Caption, Error as ErrorText, SButton, Text } from '@/components/kit';
import { Tooltip } from '@/components/overlays';
import {
  attachmentSetsDiffer,
  createRichAttachmentSession,
  decideComposerKey,
  editableTextOf,
  existingAttachmentsOf,
  getMessageEditSeed,
  isImeComposing,
  MAX_LENGTH,
  MAX_MESSAGE_ATTACHMENT_COUNT,
  notifyComposer,
  tooManyAttachmentsToast,
  useEnterKeyBehavior,
  useRichFormattingPreference,
  writeMessageEdit,
  type AttachmentsMap,
  type ComposerAttachment,
  type EditWriterInput,
  type RichAttachmentInput,
  type RichAttachmentSnapshot,
} from '@/lib/composer';
import { t } from '@/lib/i18n';
import type { Message } from '@/lib/messages';
import { space, useTheme } from '@/lib/theme';

import { RichMessageInput, type RichMessageInputHandle } from './RichMessageInput';

export interface RichMessageEditComposerProps {
  message: Message;
  roomId: string;
  storeId: string;
  requestKey: string;
  preferPlain?: boolean;
  disabled?: boolean;
  onClose(): void;
  renderAttachments?(props: { attachments: RichAttachmentSnapshot['attachments']; remove(path: string): void }): React.ReactNode;
  writeEdit?(input: EditWriterInput): Promise<unknown>;
}

export interface RichMessageEditComposerHandle {
  save(): void;
  addAttachments(items: readonly RichAttachmentInput[]): void;
  focus(): void;
}

function DefaultAttachments({ attachments, remove }: { attachments: RichAttachmentSnapshot['attachments']; remove(path: string): void }) {
  if (!attachments.length) return null;
  return (
    <View style={{ flexDirection: 'row', flexWrap: 'wrap', gap: space(1) }}>
      {attachments.map((a) => (
        <View key={a.path} style={{ flexDirection: 'row', alignItems: 'center', gap: space(1) }}>
          <Text numberOfLines={1}>{a.fileName}</Text>
          <SButton
            size="xxsmall"
            variant="ghost"
            leftIcon="x"
            accessibilityLabel={t('chats:removeAttachment', 'Remove {{label}}', { label: a.fileName })}
            onPress={() => remove(a.path)}
          />
        </View>
      ))}
    </View>
  );
}

export const RichMessageEditComposer = forwardRef<RichMessageEditComposerHandle, RichMessageEditComposerProps>(function RichMessageEditComposer(
  { message, roomId, storeId, requestKey, preferPlain = false, disabled = false, onClose, renderAttachments, writeEdit = writeMessageEdit },
  ref,
) {
  const theme = useTheme();
  const draftScope = `edit:${requestKey}`;
  const original = useMemo(() => editableTextOf(message), [message]);
  const seed = useMemo(() => getMessageEditSeed(original), [original]);
  const asSource = preferPlain || seed.mode === 'source';
  const originalAttachments = useMemo(() => existingAttachmentsOf(message), [message]);

  const session = useMemo(() => createRichAttachmentSession(draftScope), [draftScope]);
  useEffect(() => {
    session.add([...originalAttachments.values()].map((a) => ({ path: a.path, fileName: a.fileName, kind: a.kind, mimeType: a.mimeType })));
    return () => session.dispose();
  }, [session, originalAttachments]);
  const snapshot = useSyncExternalStore(session.subscribe, session.getSnapshot, session.getSnapshot);

  const [text, setText] = useState(asSource ? original : seed.markdown);
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const editorRef = useRef<RichMessageInputHandle>(null);
  const plainRef = useRef<RNTextInput>(null);
  const [enterKeyBehavior] = useEnterKeyBehavior();
  const [showFormatting, setShowFormatting] = useRichFormattingPreference();

  const failed = () => setError(t('chats:failedToEditMessage', 'Failed to edit message'));

  const save = useCallback(() => {
    if (disabled || saving) return;
    const submission = session.beginSubmission();
    if (!submission) return;
    let markdown: string;
    if (asSource) markdown = text;
    else {
      const snap = editorRef.current?.getMarkdown() ?? { ok: false as const, reason: 'failed' as const };
      if (snap.ok) markdown = snap.markdown;
      else if (snap.reason === 'empty') markdown = '';
      else {
        submission.finish(false);
        failed();
        return;
      }
    }
    const trimmed = markdown.trim();
    if (markdown.length > MAX_LENGTH || (!trimmed && submission.paths.length === 0)) {
      submission.finish(false);
      failed();
      return;
    }
    const attachmentsChanged = attachmentSetsDiffer(submission.paths, originalAttachments.keys());
    if (trimmed === original.trim() && !attachmentsChanged) {
      submission.finish(false);
      onClose();
      return;
    }
    setSaving(true);
    const attachments: AttachmentsMap = new Map(
      session
        .getSnapshot()
        .attachments.map((a): [string, ComposerAttachment] => [a.path, { path: a.path, fileName: a.fileName, kind: a.kind, mimeType: a.mimeType, existing: originalAttachments.has(a.path) }]),
    );
    void writeEdit({ roomId, storeId, message, text: trimmed, attachments });
    submission.finish(true);
    onClose();
  }, [disabled, saving, session, asSource, text, original, originalAttachments, writeEdit, roomId, storeId, message, onClose]);

  useImperativeHandle(
    ref,
    () => ({
      save,
      addAttachments: (items) => {
        const { rejected } = session.add(items);
        if (rejected.length && session.getSnapshot().attachments.length >= MAX_MESSAGE_ATTACHMENT_COUNT) notifyComposer().toast({ type: 'error', ...tooManyAttachmentsToast() });
      },
      focus: () => (asSource ? plainRef.current?.focus() : editorRef.current?.focus()),
    }),
    [save, session, asSource],
  );

  const attachments = (renderAttachments ?? ((p) => <DefaultAttachments {...p} />))({ attachments: snapshot.attachments, remove: (path) => session.remove(path) });

  return (
    <View testID="rich-edit-composer" style={{ gap: space(2) }}>
      {seed.mode === 'source' ? <Caption>{t('chats:messageRequiresMarkdownEditing', 'This message uses formatting that requires Markdown editing.')}</Caption> : null}
      {attachments}
      {asSource ? (
        <RNTextInput
          ref={plainRef}
          testID="rich-edit-markdown"
          multiline
          autoFocus
          value={text}
          maxLength={MAX_LENGTH}
          editable={!disabled}
          placeholder={t('chats:editMarkdown', 'Edit Markdown')}
          placeholderTextColor={theme.color.gray[50]}
          onChangeText={(value) => {
            setText(value);
            setError(null);
          }}
          onKeyPress={(e) => {
            const native = e.nativeEvent as unknown as KeyboardEvent;
            if (isImeComposing(native)) return;
            if (decideComposerKey(native, { enterKeyBehavior }) === 'send') {
              (e as unknown as { preventDefault(): void }).preventDefault();
              save();
            }
          }}
          style={{ minHeight: 36, maxHeight: 132, padding: space(2), color: theme.text, borderWidth: 1, borderColor: theme.color.gray[10], borderRadius: 8, fontFamily: 'monospace' }}
        />
      ) : (
        <RichMessageInput
          ref={editorRef}
          draftScope={draftScope}
          initialMarkdown={seed.markdown}
          autoFocus
          disabled={disabled}
          onSave={save}
          onChange={() => setError(null)}
        />
      )}
      {error ? <ErrorText testID="rich-edit-error">{error}</ErrorText> : null}
      <View style={{ flexDirection: 'row', justifyContent: 'space-between', alignItems: 'center' }}>
        {!asSource ? (
          <Tooltip content={t('chats:textFormatting', 'Text formatting')}>
            <SButton
              size="xsmall"
              variant="ghost"
              leftIcon="rich-text-formatting"
              label={showFormatting ? t('chats:hideFormatting', 'Hide formatting') : t('chats:showFormatting', 'Show formatting')}
              onPress={() => setShowFormatting(!showFormatting)}
            />
          </Tooltip>
        ) : (
          <View />
        )}
        <View style={{ flexDirection: 'row', gap: space(2) }}>
          <SButton size="xsmall" variant="ghost" label={t('chats:cancel', 'Cancel')} onPress={onClose} />
          <SButton testID="rich-edit-save" size="xsmall" intent="primary" label={t('chats:save', 'Save')} disabled={disabled || saving} onPress={save} />
        </View>
      </View>
    </View>
  );
});
