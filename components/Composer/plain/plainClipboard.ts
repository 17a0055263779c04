import { TextSelection } from '@tiptap/pm/state';
import type { EditorView } from '@tiptap/pm/view';

import {
  encodeMentionClipboard,
  getHtmlFromClipboard,
  insertWithinLimit,
  MENTION_CLIPBOARD_MIME,
  mentionFormFromClipboard,
  normalizeLineBreaks,
  pastedImageFiles,
  plainFieldCopy,
  plainPaste,
  rememberMentionCopy,
} from '@/lib/composer';

import { offsetOfPos, plainDocText, plainInlineContent, posOfOffset } from './plainDoc';

// Clipboard of the plain field: paste goes through the plain paste rules and the length limit on the field's
// text (the stored markdown), copy writes that text and adds the mention form when the range holds a whole mention.

export interface PlainClipboardHooks {
  /** Pasted image files, already named; they are attached, not inserted. */
  onPasteFiles?(files: File[]): void;
}

/**
 * Inserts text (stored mentions become chips) over `range` or the selection, cut to what fits under the length
 * limit, as one undoable step with the caret after it.
 */
export function insertPlainText(view: EditorView, text: string, range?: { from: number; to: number }): void {
  const { state } = view;
  const doc = state.doc;
  const from = range?.from ?? state.selection.from;
  const to = range?.to ?? state.selection.to;
  const value = plainDocText(doc);
  const start = offsetOfPos(doc, from);
  const end = offsetOfPos(doc, to);
  const result = insertWithinLimit(value, normalizeLineBreaks(text), start, end);
  replaceOffsets(view, start, end, result.text.slice(start, result.caret));
}

/** Replaces [start, end) of the field's text with `insertion` (already within the limit). */
function replaceOffsets(view: EditorView, start: number, end: number, insertion: string): void {
  const { state } = view;
  const doc = state.doc;
  const from = posOfOffset(doc, start, 'before');
  const to = posOfOffset(doc, end, 'after');
  if (!insertion && from === to) return;
  const nodes = plainInlineContent(insertion).map((json) => state.schema.nodeFromJSON(json));
  const tr = state.tr.replaceWith(from, to, nodes);
  const caret = tr.mapping.map(to);
  view.dispatch(tr.setSelection(TextSelection.create(tr.doc, caret)).scrollIntoView());
}

export function plainClipboardHandlers(hooks: PlainClipboardHooks) {
  const paste = (view: EditorView, event: ClipboardEvent): boolean => {
    const data = event.clipboardData;
    if (!data) return false;
    event.preventDefault();
    const files = Array.from(data.files ?? []);
    if (files.length) {
      const images = pastedImageFiles(files);
      if (images.length) hooks.onPasteFiles?.(images);
      return true;
    }
    const doc = view.state.doc;
    const value = plainDocText(doc);
    const from = offsetOfPos(doc, view.state.selection.from);
    const to = offsetOfPos(doc, view.state.selection.to);
    const result = plainPaste(value, from, to, { text: data.getData('text/plain'), html: getHtmlFromClipboard(data), mention: mentionFormFromClipboard(data) });
    if (!result || result.text === value) return true;
    replaceOffsets(view, from, to, result.text.slice(from, result.caret));
    return true;
  };

  const copy = (view: EditorView, event: ClipboardEvent): boolean => {
    const data = event.clipboardData;
    const { from, to, empty } = view.state.selection;
    if (!data || empty) return false;
    const doc = view.state.doc;
    const start = offsetOfPos(doc, from);
    const end = offsetOfPos(doc, to);
    const result = plainFieldCopy(plainDocText(doc), start, end);
    rememberMentionCopy(result.mention);
    event.preventDefault();
    data.clearData();
    data.setData('text/plain', result.plainText);
    if (result.mention) data.setData(MENTION_CLIPBOARD_MIME, encodeMentionClipboard(result.mention));
    if (event.type === 'cut') view.dispatch(view.state.tr.deleteSelection().scrollIntoView());
    return true;
  };

  return { paste, copy, cut: copy };
}
