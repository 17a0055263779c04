import type { Editor } from '@tiptap/core';
import { DOMParser as PMDOMParser, Fragment, Slice, type ResolvedPos } from '@tiptap/pm/model';
import type { EditorView } from '@tiptap/pm/view';

import { encodeMentionClipboard, getAllowedRichTextHref, htmlToMarkdown, MENTION_CLIPBOARD_MIME, mentionFormFromClipboard, rememberMentionCopy } from '@/lib/composer';

import { editorHtmlToSchemaHtml } from './extensions';
import { normalizePasteHtml, pastedCodeText, pastedImageFiles } from './paste';
import { fragmentToEditorHtml } from './serialize';

// Paste and copy of the rich editor. Pasted HTML and text go through the markdown conversion, so only what the
// editor can hold survives; inside code everything is text.

export interface RichPasteContext {
  editor: Editor | null;
  /** Another editor operation holds the editor: the paste inserts nothing. */
  busy: boolean;
  onPasteFiles?(files: File[]): void;
  connectorMentions?: boolean;
}

function inCode($from: ResolvedPos, editor: Editor): 'block' | 'inline' | null {
  if ($from.parent.type.spec.code) return 'block';
  return editor.isActive('code') ? 'inline' : null;
}

function insertCodeText(view: EditorView, kind: 'block' | 'inline', text: string): void {
  const { state } = view;
  if (kind === 'block') {
    view.dispatch(state.tr.insertText(text).scrollIntoView());
    return;
  }
  const code = state.schema.marks.code?.create();
  const hardBreak = state.schema.nodes.hardBreak;
  const nodes = text.split('\n').flatMap((line, i) => {
    const parts = [];
    if (i > 0 && hardBreak) parts.push(hardBreak.create());
    if (line) parts.push(state.schema.text(line, code ? [code] : []));
    return parts;
  });
  view.dispatch(state.tr.replaceSelection(new Slice(Fragment.from(nodes), 0, 0)).scrollIntoView());
}

/** The editor's paste handler: true when the paste was handled here (or refused). */
export function handleRichPaste(view: EditorView, event: ClipboardEvent, ctx: RichPasteContext): boolean {
  const { editor } = ctx;
  if (ctx.busy) return true;
  const data = event.clipboardData;
  if (!data || !editor) return false;
  const files = Array.from(data.files ?? []);
  if (files.length) {
    const images = pastedImageFiles(files);
    if (images.length) ctx.onPasteFiles?.(images);
    return true;
  }
  const text = data.getData('text/plain');
  const html = data.getData('text/html');
  if (!text && !html) return true;
  const { selection } = view.state;
  const code = inCode(selection.$from, editor);
  if (code) {
    const plain = pastedCodeText(html, text);
    if (plain) insertCodeText(view, code, plain);
    return true;
  }
  const value = text.trim();
  const href = /^https?:\/\/\S+$/i.test(value) ? getAllowedRichTextHref(value) : null;
  if (href && !selection.empty) {
    editor.chain().setLink({ href }).run();
    return true;
  }
  if (href && !html) {
    // With no selection a URL is pasted as the text it is.
    view.dispatch(view.state.tr.insertText(value).scrollIntoView());
    return true;
  }
  // A copy from a composer with mentions keeps them.
  const form = html ? null : mentionFormFromClipboard(data);
  if (form) {
    editor.commands.insertContent(editorHtmlToSchemaHtml(normalizePasteHtml('', form.richText)));
    return true;
  }
  // Everything else goes the editor's own way, through the converters below, so a pasted paragraph joins the one
  // at the caret.
  return false;
}

export function transformPastedHtml(html: string, connectorMentions = false): string {
  return editorHtmlToSchemaHtml(normalizePasteHtml(html, '', { connectorMentions }));
}

export function parsePastedText(editor: Editor | null, text: string, $context: ResolvedPos): Slice {
  if (!editor || $context.parent.type.spec.code) return null as unknown as Slice;
  const dom = document.createElement('div');
  dom.innerHTML = editorHtmlToSchemaHtml(normalizePasteHtml('', text));
  return PMDOMParser.fromSchema(editor.schema).parseSlice(dom, { preserveWhitespace: true, context: $context });
}

/**
 * Copying (or cutting) a selection that holds a mention also puts the mention form on the clipboard, beside the
 * editor's own HTML and text. True when the copy was written here.
 */
export function handleRichCopy(view: EditorView, event: ClipboardEvent): boolean {
  const data = event.clipboardData;
  const { selection } = view.state;
  if (!data || selection.empty) return false;
  const slice = selection.content();
  let mentions = 0;
  slice.content.descendants((node) => {
    if (node.type.name === 'mention') mentions += 1;
  });
  if (mentions === 0) {
    rememberMentionCopy(null);
    return false;
  }
  const plainText = slice.content.textBetween(0, slice.content.size, '\n\n', (leaf) =>
    leaf.type.name === 'mention' ? `${leaf.attrs.trigger}${leaf.attrs.label}` : leaf.type.name === 'hardBreak' ? '\n' : leaf.type.name === 'customEmoji' ? String(leaf.attrs.shortcode) : '',
  );
  const form = { plainText, richText: htmlToMarkdown(fragmentToEditorHtml(slice.content)) };
  rememberMentionCopy(form);
  const { dom } = view.serializeForClipboard(slice);
  event.preventDefault();
  data.clearData();
  data.setData('text/html', dom.innerHTML);
  data.setData('text/plain', plainText);
  data.setData(MENTION_CLIPBOARD_MIME, encodeMentionClipboard(form));
  if (event.type === 'cut') view.dispatch(view.state.tr.deleteSelection().scrollIntoView().setMeta('uiEvent', 'cut'));
  return true;
}
