import { Editor, EditorContent, useEditor } from '@tiptap/react';
import React, { forwardRef, useImperativeHandle, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { View } from 'react-native';

import { MAX_HEIGHT, MAX_LENGTH, maxHeightReached } from '@/lib/composer';
import { useTheme } from '@/lib/theme';

import { EXTERNAL_META, plainFieldExtensions } from './plain/extensions';
import { plainEditorCss } from './plain/plainEditorCss';
import { insertPlainText, plainClipboardHandlers } from './plain/plainClipboard';
import { CONTENT_START, offsetOfPos, plainDocContent, plainDocLength, plainDocText, plainInlineContent, plainTextChange, posOfOffset } from './plain/plainDoc';
import { editorAutofocus, focusWhenFree, type OpeningFocus } from './openingFocus';
import { recheckCustomEmoji } from './rich/customEmoji';

// The plain field: the stored markdown as text with mention chips and custom emoji, in a one-paragraph editor
// that grows with its content from MIN_HEIGHT to its maximum and scrolls beyond. Every insertion is cut at
// MAX_LENGTH; any other change that would pass it and grow the text is refused, so text set from outside (an edit,
// a draft) that is already over the cap can only shrink. Offsets given and reported are offsets in the text.

export interface PlainFieldKeyEvent {
  key: string;
  shiftKey: boolean;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  isComposing: boolean;
  keyCode: number;
  preventDefault(): void;
}

export interface PlainMessageFieldProps {
  value: string;
  onChangeText: (text: string) => void;
  placeholder?: string;
  disabled?: boolean;
  autoFocus?: OpeningFocus;
  /** The most the field grows to before it scrolls (the expanded height when expanded). */
  maxHeight?: number;
  /** Whether the content has reached the normal maximum height. */
  onMaxHeightReached?: (reached: boolean) => void;
  onKeyDown?: (event: PlainFieldKeyEvent) => void;
  /** Pasted image files (named as the composer names them): attached instead of pasted. */
  onPasteFiles?: (files: File[]) => void;
  onFocus?: () => void;
  onBlur?: () => void;
  /** The caret or selection after every change of it (text offsets). */
  onSelectionChange?: (selection: { start: number; end: number }) => void;
  /** Shortcode (":name:") -> image address of the workspace's custom emoji. */
  customEmojis?: ReadonlyMap<string, string>;
  /** Shortcodes in the text that `customEmojis` lacks. */
  onUnknownShortcodes?: (shortcodes: string[]) => void;
  testID?: string;
}

export interface PlainMessageFieldHandle {
  focus(): void;
  blur(): void;
  isFocused(): boolean;
  /** The text the field holds now. */
  text(): string;
  /** The selection as text offsets. */
  selection(): { start: number; end: number } | null;
  /** Puts the caret at `offset` once the field shows the text it was given last. */
  setCaret(offset: number): void;
  /** Selects [start, end) of the text. */
  select(start: number, end: number): void;
}

const NO_EMOJI: ReadonlyMap<string, string> = new Map();

function selectionOf(editor: Editor): { start: number; end: number } {
  const { from, to } = editor.state.selection;
  const doc = editor.state.doc;
  return { start: offsetOfPos(doc, from), end: offsetOfPos(doc, to) };
}

function setSelection(editor: Editor, start: number, end: number): void {
  const doc = editor.state.doc;
  const from = posOfOffset(doc, start, 'before');
  const to = start === end ? from : posOfOffset(doc, end, 'after');
  editor.commands.setTextSelection({ from, to });
}

export const PlainMessageField = forwardRef<PlainMessageFieldHandle, PlainMessageFieldProps>(function PlainMessageField(
  { value, onChangeText, placeholder, disabled, autoFocus, maxHeight = MAX_HEIGHT, onMaxHeightReached, onKeyDown, onPasteFiles, onFocus, onBlur, onSelectionChange, customEmojis, onUnknownShortcodes, testID },
  ref,
) {
  const theme = useTheme();
  const latest = useRef({ onChangeText, onKeyDown, onPasteFiles, onFocus, onBlur, onSelectionChange, customEmojis, onUnknownShortcodes, placeholder });
  latest.current = { onChangeText, onKeyDown, onPasteFiles, onFocus, onBlur, onSelectionChange, customEmojis, onUnknownShortcodes, placeholder };
  // The text the editor holds; a `value` equal to it is the field's own change coming back.
  const text = useRef(value);
  const pendingCaret = useRef<number | null>(null);
  const lastSelection = useRef({ start: -1, end: -1 });

  // One editor for the field's life: what changes (the placeholder, the catalogue, the handlers) is read through
  // `latest`, so the editor never has to be made again with a stale text.
  const extensions = useMemo(
    () =>
      plainFieldExtensions({
        placeholder: () => latest.current.placeholder ?? '',
        customEmoji: {
          images: () => latest.current.customEmojis ?? NO_EMOJI,
          onUnknown: (codes) => latest.current.onUnknownShortcodes?.(codes),
        },
      }),
    [],
  );

  const reportSelection = (editor: Editor) => {
    const selection = selectionOf(editor);
    if (selection.start === lastSelection.current.start && selection.end === lastSelection.current.end) return;
    lastSelection.current = selection;
    latest.current.onSelectionChange?.(selection);
  };

  const clipboard = useMemo(() => plainClipboardHandlers({ onPasteFiles: (files) => latest.current.onPasteFiles?.(files) }), []);

  // Read once: later texts go in through the change below, never by parsing the whole text again per key.
  const [initialContent] = useState(() => plainDocContent(value));
  const editor = useEditor(
    {
      extensions,
      content: initialContent,
      editable: !disabled,
      autofocus: editorAutofocus(autoFocus),
      onCreate: ({ editor: e }) => focusWhenFree(e, autoFocus),
      immediatelyRender: true,
      shouldRerenderOnTransaction: false,
      enableInputRules: false,
      enablePasteRules: false,
      editorProps: {
        // Read again on every update, so a new placeholder names the field too.
        attributes: (): Record<string, string> => ({
          'data-testid': testID ?? 'composer-input',
          role: 'textbox',
          'aria-multiline': 'true',
          ...(latest.current.placeholder ? { 'aria-label': latest.current.placeholder } : {}),
        }),
        handleKeyDown: (view, event) => {
          latest.current.onKeyDown?.({
            key: event.key,
            shiftKey: event.shiftKey,
            ctrlKey: event.ctrlKey,
            metaKey: event.metaKey,
            altKey: event.altKey,
            isComposing: event.isComposing || view.composing,
            keyCode: event.keyCode,
            preventDefault: () => event.preventDefault(),
          });
          if (event.defaultPrevented) return true;
          if (event.key !== 'Enter') return false;
          // An Enter that an input method takes never reaches the text (nor splits the paragraph).
          if (event.isComposing || view.composing || event.keyCode === 229) return true;
          // An Enter the composer left alone is a new line; with Ctrl or Cmd it does nothing, as in a text field.
          if (!event.ctrlKey && !event.metaKey) insertPlainText(view, '\n');
          return true;
        },
        handleTextInput: (view, from, to, typed) => {
          // Typed text goes in cut to what fits; nothing when the field is full.
          const doc = view.state.doc;
          const room = MAX_LENGTH - (plainDocLength(doc) - (offsetOfPos(doc, to) - offsetOfPos(doc, from)));
          if (typed.length <= room && !/\r/.test(typed)) return false;
          insertPlainText(view, typed, { from, to });
          return true;
        },
        handleDOMEvents: {
          // Paste and copy: mentions, images, links over a selection, formatted HTML, and the length limit.
          ...clipboard,
          // Line breaks typed or inserted in one go (a dictation, a test's fill) reach the text as "\n".
          beforeinput: (view, event) => {
            const input = event as InputEvent;
            if (input.isComposing) return false;
            if (input.inputType === 'insertLineBreak' || input.inputType === 'insertParagraph') {
              event.preventDefault();
              insertPlainText(view, '\n');
              return true;
            }
            if ((input.inputType === 'insertText' || input.inputType === 'insertReplacementText') && input.data && /[\r\n]/.test(input.data)) {
              event.preventDefault();
              insertPlainText(view, input.data);
              return true;
            }
            return false;
          },
          focus: () => {
            latest.current.onFocus?.();
            return false;
          },
          blur: () => {
            latest.current.onBlur?.();
            return false;
          },
        },
        handleDrop: (view, event, _slice, moved) => {
          if (moved) return false;
          const dropped = event.dataTransfer?.getData('text/plain') ?? '';
          if (!dropped) return false;
          const at = view.posAtCoords({ left: event.clientX, top: event.clientY });
          if (!at) return false;
          event.preventDefault();
          insertPlainText(view, dropped, { from: at.pos, to: at.pos });
          return true;
        },
      },
      onUpdate: ({ editor: current }) => {
        const next = plainDocText(current.state.doc);
        if (next !== text.current) {
          text.current = next;
          latest.current.onChangeText(next);
        }
        reportSelection(current);
      },
      onSelectionUpdate: ({ editor: current }) => reportSelection(current),
    },
    [extensions],
  );

  useLayoutEffect(() => {
    editor?.setEditable(!disabled);
  }, [editor, disabled]);

  useLayoutEffect(() => {
    if (!editor || editor.isDestroyed) return;
    // The placeholder is a decoration and the field's label an attribute: an empty step draws both again.
    editor.view.dispatch(editor.state.tr.setMeta('addToHistory', false));
  }, [editor, placeholder]);

  // A text set from outside goes in as the smallest change, so the chips around it and the caret stay put.
  useLayoutEffect(() => {
    if (!editor || editor.isDestroyed) return;
    if (value !== text.current) {
      const doc = editor.state.doc;
      const change = plainTextChange(doc, plainDocText(doc), value);
      text.current = value;
      if (change) {
        const from = posOfOffset(doc, change.from, 'before');
        const to = posOfOffset(doc, change.to, 'after');
        const tr = editor.state.tr.setMeta(EXTERNAL_META, true);
        const inline = plainInlineContent(change.insert).map((node) => editor.schema.nodeFromJSON(node));
        tr.replaceWith(from, to, inline);
        // A whole new text (a draft, a reset after a send) is not an edit to undo.
        if (from === CONTENT_START && to === doc.content.size - 1) tr.setMeta('addToHistory', false);
        editor.view.dispatch(tr);
      }
    }
    if (pendingCaret.current !== null) {
      const offset = Math.min(pendingCaret.current, value.length);
      pendingCaret.current = null;
      setSelection(editor, offset, offset);
      reportSelection(editor);
    }
  });

  useLayoutEffect(() => {
    if (editor && !editor.isDestroyed) recheckCustomEmoji(editor.view);
  }, [editor, customEmojis]);

  // The content's height decides when the expand toggle shows; it is measured only when it changes.
  const reported = useRef<boolean | null>(null);
  useLayoutEffect(() => {
    if (!editor || typeof ResizeObserver === 'undefined') return;
    let observer: ResizeObserver | undefined;
    const observe = () => {
      const dom = editor.view.dom as HTMLElement;
      observer?.disconnect();
      observer = new ResizeObserver(() => {
        const reached = maxHeightReached(dom.scrollHeight);
        if (reported.current !== reached) {
          reported.current = reached;
          onMaxHeightReached?.(reached);
        }
      });
      observer.observe(dom);
    };
    // An editor made again (its extensions changed) has no view until its content mounts it.
    try {
      observe();
    } catch {
      observer = undefined;
    }
    editor.on('mount', observe);
    return () => {
      editor.off('mount', observe);
      observer?.disconnect();
    };
  }, [editor, onMaxHeightReached]);

  useImperativeHandle(
    ref,
    () => ({
      focus: () => editor?.commands.focus(),
      blur: () => editor?.commands.blur(),
      isFocused: () => !!editor?.isFocused,
      text: () => text.current,
      selection: () => (editor ? selectionOf(editor) : null),
      setCaret: (offset: number) => {
        pendingCaret.current = offset;
      },
      select: (start: number, end: number) => {
        if (!editor) return;
        editor.commands.focus();
        setSelection(editor, start, end);
      },
    }),
    [editor],
  );

  const css = useMemo(() => plainEditorCss(theme, maxHeight), [theme, maxHeight]);
  return (
    <View style={{ width: '100%', minWidth: 0 }}>
      <style>{css}</style>
      <EditorContent editor={editor} className="corvessa-plain-editor" />
    </View>
  );
});
