/*
 * RichMessageInput: the composer's rich editor (the "rich-preview" mode). It edits the same stored markdown as
 * the plain field, shown as formatted text.
 *
 * Props:
 *   draftScope        the composer scope it writes for; a new scope starts a fresh editor.
 *   initialMarkdown   the markdown to start with; give it only when `getDraftSeed` said "rich".
 *   placeholder, autoFocus, disabled
 *   submission        the rich send from `usePrepareSubmission`; without it Enter and submit() do nothing.
 *   onSave            edit mode: Enter (per the Enter-key behaviour) and submit() call this instead of sending.
 *   suggestion        the kind of the suggestion popover while it is open (Enter then selects in it).
 *   onSuggestionKey   Escape / arrows / Enter while the popover is open.
 *   onCaretText       the text of the caret's block before the caret (null for a selection or inside code), for
 *                     the suggestion triggers; atoms and line breaks count one character each.
 *   onChange          on creation and every change, with whether the editor is empty (cheap: for the send button).
 *   onMaxHeightReached whether the content reaches the maximum height (for the Expand / Collapse toggle).
 *   onChangeMarkdown  the markdown after changes settle (debounced: drafts).
 *   onTypingStarted / onTypingStopped   typing presence.
 *   onPasteFiles      pasted image files, named as the composer names them; they are attached, not inserted.
 *   onSent            a send reset the editor, with the sent markdown.
 *   initialRecovery   open on the recovery view (a draft still marked as being sent, or one the editor cannot hold).
 *   onRecoveryDiscard "Discard recovery content" was pressed (after the mark was cleared).
 *   pipelineUnhealthy the draft's HTML export overran its time: submit waits (typing does not).
 *   maxHeight         the field's height limit (default MAX_HEIGHT; the frame passes more when expanded).
 *
 * Handle: getMarkdown, replaceText, captureEmojiInsertion, captureTranscript, replaceBeforeCaret, submit, focus, blur.
 */
import { createNodeFromContent, type Editor } from '@tiptap/core';
import { Fragment } from '@tiptap/pm/model';
import { EditorContent, useEditor } from '@tiptap/react';
import React, { forwardRef, useCallback, useEffect, useImperativeHandle, useMemo, useRef, useState } from 'react';
import { View } from 'react-native';

import {
  countRichPlainLength,
  decideComposerKey,
  EDITOR_CONVERSION,
  escapeHtml,
  htmlToMarkdown,
  isImeComposing,
  isSupportedPocDraftMarkdown,
  markdownToHtml,
  markdownWithinLimit,
  maxHeightReached,
  MAX_HEIGHT,
  MIN_HEIGHT,
  RICH_TEXT_MAX_LENGTH,
  showRichTextTooLong,
  useEnterKeyBehavior,
  useRichFormattingPreference,
  useTypingPresence,
  type SuggestionKind,
} from '@/lib/composer';
import { useTheme } from '@/lib/theme';

import { recheckCustomEmoji } from './customEmoji';
import { editorCss } from './editorCss';
import { composerExtensions, editorHtmlToSchemaHtml } from './extensions';
import { FormattingToolbar } from './FormattingToolbar';
import { LinkDialog } from './LinkDialog';
import { handleRichCopy, handleRichPaste, parsePastedText, transformPastedHtml } from './pasteHandling';
import { RecoveryView, TranscriptFailureView, type RecoveryState } from './RecoveryView';
import { docToEditorHtml, docToRichBlocks } from './serialize';
import type { RichSubmissionController } from './usePrepareSubmission';
import { editorAutofocus, focusWhenFree, type OpeningFocus } from '../openingFocus';

export type RichSnapshot = { ok: true; markdown: string } | { ok: false; reason: 'empty' | 'too-long' | 'failed' };

export interface RichMessageInputHandle {
  /** The editor's markdown; refused when over 64000 characters, or empty when content is required. */
  getMarkdown(options?: { requireContent?: boolean }): RichSnapshot;
  /** The editor's HTML as stored drafts keep it; null without an editor. */
  getHtml(): string | null;
  /** Replaces the whole text; refused (with the too-long toast) over 60000 plain or 64000 markdown characters. */
  replaceText(markdown: string): boolean;
  /** Remembers the selection now; the returned function inserts text there later (an emoji picker). */
  captureEmojiInsertion(): (text: string) => boolean;
  /** Adds a dictated text as a new paragraph; false (and the transcript kept on screen) when it cannot. */
  captureTranscript(text: string): boolean;
  /**
   * Replaces the caret's block from `index` (in the onCaretText text) to the caret with a mention chip or text,
   * followed by `after`.
   */
  replaceBeforeCaret(index: number, content: RichInsertion, after?: string): boolean;
  submit(): Promise<void>;
  focus(): void;
  blur(): void;
}

export type RichInsertion =
  | { type: 'mention'; trigger: string; kind: string; id: string; label: string }
  | { type: 'text'; text: string };

export interface RichMessageInputProps {
  draftScope: string;
  initialMarkdown?: string;
  placeholder?: string;
  autoFocus?: OpeningFocus;
  disabled?: boolean;
  submission?: RichSubmissionController | null;
  onSave?(): void;
  suggestion?: SuggestionKind | null;
  onSuggestionKey?(action: 'select' | 'close' | 'move-down' | 'move-up'): void;
  onCaretText?(text: string | null): void;
  onChange?(state: { isEmpty: boolean }): void;
  onMaxHeightReached?(reached: boolean): void;
  onChangeMarkdown?(markdown: string): void;
  onTypingStarted?(): void;
  onTypingStopped?(): void;
  onPasteFiles?(files: File[]): void;
  /** Pasted connector chips become connector mentions. */
  connectorMentions?: boolean;
  /** The workspace's custom emoji (shortcode -> image address): known shortcodes show as images. */
  customEmojis?: ReadonlyMap<string, string>;
  /** Shortcodes in the text that `customEmojis` lacks. */
  onUnknownShortcodes?(shortcodes: string[]): void;
  onSent?(markdown: string): void;
  initialRecovery?: RecoveryState | null;
  onRecoveryDiscard?(): void;
  pipelineUnhealthy?: boolean;
  maxHeight?: number;
  testID?: string;
}

// Writing markdown for a long formatted text takes tens of milliseconds: it waits for a pause in typing and then
// for an idle moment.
const MARKDOWN_SETTLE_MS = 400;
const MARKDOWN_IDLE_TIMEOUT_MS = 1000;

const nextFrame = () =>
  new Promise<void>((resolve) => {
    if (typeof requestAnimationFrame === 'function') requestAnimationFrame(() => resolve());
    else setTimeout(resolve, 0);
  });

function contentFor(markdown: string | undefined): string {
  return markdown ? editorHtmlToSchemaHtml(markdownToHtml(markdown, EDITOR_CONVERSION)) : '';
}

function plainLengthOf(editor: Editor, html: string): number {
  const content = createNodeFromContent(html, editor.schema);
  const fragment = content instanceof Fragment ? content : Fragment.from(content);
  return countRichPlainLength(docToRichBlocks(editor.schema.topNodeType.create(null, fragment)));
}

// Atoms (mention chips) and line breaks read as one character, so offsets in this text are editor positions.
const LEAF_TEXT = '\ufffc';
const NO_CUSTOM_EMOJI: ReadonlyMap<string, string> = new Map();

export function caretTextOf(editor: Editor): string | null {
  const { selection } = editor.state;
  if (!selection.empty) return null;
  const { $from } = selection;
  if ($from.parent.type.spec.code || editor.isActive('code')) return null;
  let text = '';
  $from.parent.forEach((child, offset) => {
    if (offset >= $from.parentOffset) return;
    if (child.isText) text += (child.text ?? '').slice(0, $from.parentOffset - offset);
    else text += LEAF_TEXT;
  });
  return text;
}

export function snapshotOf(editor: Editor | null, requireContent = false): RichSnapshot {
  if (!editor) return { ok: false, reason: 'failed' };
  let markdown: string;
  try {
    markdown = htmlToMarkdown(docToEditorHtml(editor.state.doc));
  } catch {
    return { ok: false, reason: 'failed' };
  }
  if (!markdownWithinLimit(markdown)) return { ok: false, reason: 'too-long' };
  if (requireContent && !markdown.trim()) return { ok: false, reason: 'empty' };
  return { ok: true, markdown };
}

export const RichMessageInput = forwardRef<RichMessageInputHandle, RichMessageInputProps>(function RichMessageInput(props, ref) {
  const { draftScope, initialMarkdown, placeholder, autoFocus, disabled = false, initialRecovery, pipelineUnhealthy, maxHeight = MAX_HEIGHT, testID } = props;
  const theme = useTheme();
  const [enterKeyBehavior] = useEnterKeyBehavior();
  const [showFormatting] = useRichFormattingPreference();
  const latest = useRef(props);
  latest.current = props;
  const behaviour = useRef(enterKeyBehavior);
  behaviour.current = enterKeyBehavior;

  const [linkDialog, setLinkDialog] = useState<{ href: string; canRemove: boolean } | null>(null);
  const [recovery, setRecovery] = useState<RecoveryState | null>(initialRecovery ?? null);
  const [transcript, setTranscript] = useState<string | null>(null);
  // Another operation (a snapshot for a send, a replacement, a paste) holds the editor.
  const busy = useRef(0);
  const generation = useRef(0);
  const blocked = useRef(false);
  blocked.current = !!recovery || !!linkDialog || transcript !== null || !!pipelineUnhealthy;
  // A draft the editor opened with is not the user typing: its first change announces nothing.
  const [openedWithText] = useState(() => !!initialMarkdown?.trim());
  const typing = useTypingPresence({ enabled: !disabled, hasInitialContent: openedWithText, onTypingStarted: props.onTypingStarted, onTypingStopped: props.onTypingStopped });
  const settle = useRef<ReturnType<typeof setTimeout> | null>(null);
  const openLink = useRef<() => void>(() => {});
  const submitRef = useRef<() => Promise<void>>(async () => {});

  const stopTyping = typing.stop;
  const onTypingText = typing.onTextChange;

  const extensions = useMemo(
    () =>
      composerExtensions({
        onLink: () => openLink.current(),
        limit: { limit: RICH_TEXT_MAX_LENGTH, onRefused: showRichTextTooLong },
        placeholder,
        customEmoji: {
          images: () => latest.current.customEmojis ?? NO_CUSTOM_EMOJI,
          onUnknown: (codes) => latest.current.onUnknownShortcodes?.(codes),
        },
      }),
    [placeholder],
  );

  const editor: Editor | null = useEditor(
    {
      extensions,
      content: contentFor(initialMarkdown),
      editable: !disabled,
      autofocus: editorAutofocus(autoFocus),
      immediatelyRender: true,
      shouldRerenderOnTransaction: false,
      enableInputRules: false,
      enablePasteRules: false,
      editorProps: {
        attributes: { 'data-testid': 'rich-message-input', role: 'textbox', 'aria-multiline': 'true', ...(placeholder ? { 'aria-label': placeholder } : {}) },
        handleKeyDown: (view, event): boolean => {
          // An input method holds the key until it commits: never send or select meanwhile.
          if (isImeComposing(event) || view.composing) return false;
          const action = decideComposerKey(event, { enterKeyBehavior: behaviour.current, suggestion: latest.current.suggestion ?? null });
          if (action === 'send') {
            event.preventDefault();
            void submitRef.current();
            return true;
          }
          if (action === 'newline') {
            if (!event.shiftKey) return false;
            // Shift+Enter: the editor's own Enter (new paragraph or list item), never a send.
            event.preventDefault();
            const current: Editor | null = editorRef.current;
            if (!current) return false;
            return current.commands.first(({ commands: c }) => [
              () => c.newlineInCode(),
              () => c.splitListItem('listItem'),
              () => c.splitListItem('taskItem'),
              () => c.createParagraphNear(),
              () => c.liftEmptyBlock(),
              () => c.splitBlock(),
            ]);
          }
          if (action) {
            event.preventDefault();
            latest.current.onSuggestionKey?.(action);
            return true;
          }
          return false;
        },
        handlePaste: (view, event) =>
          handleRichPaste(view, event, { editor: editorRef.current, busy: busy.current > 0, onPasteFiles: latest.current.onPasteFiles, connectorMentions: latest.current.connectorMentions }),
        handleDOMEvents: { copy: (view, event) => handleRichCopy(view, event), cut: (view, event) => handleRichCopy(view, event) },
        // Pasted HTML keeps only what the stored markdown can say.
        transformPastedHTML: (html) => transformPastedHtml(html, !!latest.current.connectorMentions),
        // Pasted plain text is read as markdown (inside code the editor keeps it as text).
        clipboardTextParser: (text, $context) => parsePastedText(editorRef.current, text, $context),
      },
      onCreate: ({ editor: e }) => {
        focusWhenFree(e, autoFocus);
        latest.current.onChange?.({ isEmpty: e.isEmpty });
      },
      onSelectionUpdate: ({ editor: e }) => latest.current.onCaretText?.(caretTextOf(e)),
      onBlur: () => latest.current.onCaretText?.(null),
      onFocus: ({ editor: e }) => latest.current.onCaretText?.(caretTextOf(e)),
      onUpdate: ({ editor: e }) => {
        latest.current.onChange?.({ isEmpty: e.isEmpty });
        latest.current.onCaretText?.(caretTextOf(e));
        onTypingText(e.getText());
        if (latest.current.onChangeMarkdown) {
          if (settle.current) clearTimeout(settle.current);
          settle.current = setTimeout(() => {
            const write = () => {
              if (e.isDestroyed) return;
              const snap = snapshotOf(e);
              if (snap.ok) latest.current.onChangeMarkdown?.(snap.markdown);
            };
            if (typeof requestIdleCallback === 'function') requestIdleCallback(write, { timeout: MARKDOWN_IDLE_TIMEOUT_MS });
            else write();
          }, MARKDOWN_SETTLE_MS);
        }
      },
    },
    [draftScope, extensions],
  );
  const editorRef: React.MutableRefObject<Editor | null> = useRef<Editor | null>(editor);
  editorRef.current = editor;

  useEffect(() => {
    generation.current += 1;
  }, [editor]);

  useEffect(
    () => () => {
      if (settle.current) clearTimeout(settle.current);
      stopTyping();
    },
    [stopTyping],
  );

  // The content's own height, for the Expand / Collapse toggle. The editor's view exists only once it is mounted
  // (reading it earlier throws), so the observer is attached then.
  useEffect(() => {
    if (!editor || typeof ResizeObserver === 'undefined') return undefined;
    let detach: (() => void) | undefined;
    const attach = () => {
      if (detach || editor.isDestroyed) return;
      let dom: HTMLElement;
      try {
        dom = editor.view.dom as HTMLElement;
      } catch {
        return;
      }
      let last: boolean | null = null;
      const measure = () => {
        const reached = maxHeightReached(dom.scrollHeight);
        if (reached === last) return;
        last = reached;
        latest.current.onMaxHeightReached?.(reached);
      };
      const observer = new ResizeObserver(measure);
      observer.observe(dom);
      editor.on('update', measure);
      detach = () => {
        observer.disconnect();
        editor.off('update', measure);
      };
    };
    attach();
    editor.on('create', attach);
    editor.on('mount', attach);
    return () => {
      editor.off('create', attach);
      editor.off('mount', attach);
      detach?.();
    };
  }, [editor]);

  // A new catalogue (or a new editor) brings the shortcodes in line with it.
  const { customEmojis } = props;
  useEffect(() => {
    if (!editor || editor.isDestroyed) return;
    try {
      recheckCustomEmoji(editor.view);
    } catch {
      // The view is not mounted yet; its first change checks the shortcodes.
    }
  }, [editor, customEmojis]);

  useEffect(() => {
    editor?.setEditable(!disabled && !linkDialog);
  }, [editor, disabled, linkDialog]);

  openLink.current = () => {
    if (!editor || busy.current > 0 || recovery) return;
    const href = String(editor.getAttributes('link').href ?? '');
    setLinkDialog({ href, canRemove: editor.isActive('link') });
  };

  const closeLink = () => {
    setLinkDialog(null);
    setTimeout(() => editor?.commands.focus(), 0);
  };

  const saveLink = (href: string) => {
    if (editor) {
      if (editor.state.selection.empty && !editor.isActive('link')) {
        editor.chain().focus().insertContent({ type: 'text', text: href, marks: [{ type: 'link', attrs: { href } }] }).run();
      } else {
        editor.chain().focus().extendMarkRange('link').setLink({ href }).run();
      }
    }
    closeLink();
  };

  const clearEditor = useCallback(() => {
    if (!editor) return;
    editor.commands.setContent('', { emitUpdate: true });
    editor.commands.unsetAllMarks();
    generation.current += 1;
  }, [editor]);

  const replaceText = useCallback(
    (markdown: string): boolean => {
      if (!editor || busy.current > 0) return false;
      const html = contentFor(markdown);
      if (!markdownWithinLimit(markdown) || plainLengthOf(editor, html) > RICH_TEXT_MAX_LENGTH) {
        showRichTextTooLong();
        return false;
      }
      busy.current += 1;
      try {
        editor.commands.setContent(html, { emitUpdate: true });
        editor.commands.focus('end');
        return true;
      } finally {
        busy.current -= 1;
      }
    },
    [editor],
  );

  const submit = useCallback(async () => {
    const p = latest.current;
    if (!editor || busy.current > 0 || blocked.current) return;
    if (p.onSave) {
      p.onSave();
      return;
    }
    const submission = p.submission;
    if (!submission) return;
    const attempt = submission.prepare();
    if (!attempt) return;
    if (attempt.draftScope !== p.draftScope) {
      submission.abandon(attempt);
      return;
    }
    const started = generation.current;
    busy.current += 1;
    stopTyping();
    editor.setEditable(false);
    let dispatched = false;
    try {
      await nextFrame();
      if (started !== generation.current) return;
      const snap = snapshotOf(editor, true);
      let markdown: string;
      if (snap.ok) markdown = snap.markdown;
      else if (snap.reason === 'empty' && attempt.allowEmpty) markdown = '';
      else {
        if (snap.reason === 'too-long') showRichTextTooLong();
        return;
      }
      dispatched = true;
      const result = await submission.dispatch(attempt, markdown);
      const draft = submission.draft;
      if (result.status === 'refused') return;
      if (result.status === 'indeterminate') {
        let checked = true;
        try {
          draft.isDispatching(attempt.attemptId, markdown);
        } catch {
          checked = false;
        }
        setRecovery({ reason: checked ? 'maybe-sent' : 'safety-failure', markdown });
        return;
      }
      if (result.disposition === 'preserve') {
        try {
          if (draft.isDispatching(attempt.attemptId, markdown)) {
            if (!draft.retireDispatching(attempt.attemptId)) setRecovery({ reason: 'safety-failure', markdown });
          } else {
            setRecovery({ reason: 'maybe-sent', markdown });
          }
        } catch {
          setRecovery({ reason: 'safety-failure', markdown });
        }
        return;
      }
      let cleared = false;
      try {
        cleared = draft.clearDispatching(attempt.attemptId);
      } catch {
        cleared = false;
      }
      if (!cleared) {
        setRecovery({ reason: 'safety-failure', markdown });
        return;
      }
      busy.current -= 1;
      clearEditor();
      busy.current += 1;
      try {
        draft.discard(markdown);
      } catch (error) {
        console.error('Rich composer post-dispatch cleanup failed:', error);
      }
      p.onSent?.(markdown);
      setTimeout(() => editorRef.current?.commands.focus(), 0);
    } finally {
      if (!dispatched) submission.abandon(attempt);
      busy.current -= 1;
      if (!editor.isDestroyed) editor.setEditable(!latest.current.disabled);
    }
  }, [editor, stopTyping, clearEditor]);
  submitRef.current = submit;

  const captureTranscript = useCallback(
    (text: string): boolean => {
      const fail = () => {
        setTranscript(text);
        return false;
      };
      const current = snapshotOf(editor);
      if (!current.ok) return fail();
      const lines = text.split(/\r\n|\r|\n/).map(escapeHtml);
      const addition = htmlToMarkdown(`<p>${lines.join('<br>')}</p>`);
      const base = current.markdown.trimEnd();
      const next = base ? `${base}\n\n${addition}` : addition;
      if (!markdownWithinLimit(next) || !isSupportedPocDraftMarkdown(next)) return fail();
      return replaceText(next) || fail();
    },
    [editor, replaceText],
  );

  useImperativeHandle(
    ref,
    () => ({
      getMarkdown: (options) => snapshotOf(editor, options?.requireContent),
      getHtml: () => (editor && !editor.isDestroyed ? docToEditorHtml(editor.state.doc) : null),
      replaceText,
      captureEmojiInsertion: () => {
        const { from, to } = editor?.state.selection ?? { from: 0, to: 0 };
        return (text: string) => {
          if (!editor || busy.current > 0) return false;
          const before = editor.state.doc;
          editor.chain().focus().insertContentAt({ from, to }, text).run();
          // The length rule may have refused the change.
          return editor.state.doc !== before;
        };
      },
      captureTranscript,
      replaceBeforeCaret: (index, content, after = '') => {
        if (!editor || busy.current > 0 || !editor.state.selection.empty) return false;
        const { $from } = editor.state.selection;
        const from = $from.start() + index;
        if (index < 0 || from > $from.pos) return false;
        const nodes: Record<string, unknown>[] = [
          content.type === 'mention'
            ? { type: 'mention', attrs: { trigger: content.trigger, kind: content.kind, id: content.id, label: content.label } }
            : { type: 'text', text: content.text },
        ];
        if (after) nodes.push({ type: 'text', text: after });
        const before = editor.state.doc;
        editor.chain().focus().insertContentAt({ from, to: $from.pos }, nodes).run();
        return editor.state.doc !== before;
      },
      submit,
      focus: () => editor?.commands.focus(),
      blur: () => editor?.commands.blur(),
    }),
    [editor, replaceText, captureTranscript, submit],
  );

  const css = useMemo(() => editorCss(theme, MIN_HEIGHT, maxHeight), [theme, maxHeight]);

  if (recovery) {
    return (
      <RecoveryView
        state={recovery}
        onDiscard={() => {
          let cleared = true;
          try {
            cleared = latest.current.submission?.draft.clearDispatching(null) ?? true;
          } catch {
            cleared = false;
          }
          if (!cleared) {
            setRecovery({ reason: 'safety-failure', markdown: recovery.markdown });
            return;
          }
          setRecovery(null);
          clearEditor();
          latest.current.onRecoveryDiscard?.();
          setTimeout(() => editorRef.current?.commands.focus(), 0);
        }}
      />
    );
  }

  return (
    <View testID={testID} style={{ flex: 1, minWidth: 0 }}>
      <style>{css}</style>
      {transcript !== null ? <TranscriptFailureView transcript={transcript} onDismiss={() => setTranscript(null)} /> : null}
      {showFormatting && editor ? <FormattingToolbar editor={editor} disabled={disabled} onLink={() => openLink.current()} /> : null}
      <EditorContent editor={editor} className="corvessa-rich-editor" />
      {linkDialog ? <LinkDialog initialHref={linkDialog.href} canRemove={linkDialog.canRemove} onSave={saveLink} onRemove={() => {
        editor?.chain().focus().extendMarkRange('link').unsetLink().run();
        closeLink();
      }} onCancel={closeLink} /> : null}
    </View>
  );
});
