import { Extension, Node, type AnyExtension } from '@tiptap/core';
import { Document } from '@tiptap/extension-document';
import { HardBreak } from '@tiptap/extension-hard-break';
import { Paragraph } from '@tiptap/extension-paragraph';
import { Text } from '@tiptap/extension-text';
import { Placeholder, UndoRedo } from '@tiptap/extensions';
import type { Node as PMNode } from '@tiptap/pm/model';
import { Plugin, PluginKey, TextSelection, type EditorState, type Transaction } from '@tiptap/pm/state';

import { MAX_LENGTH } from '@/lib/composer';

import { CustomEmojiNode, type CustomEmojiSource } from '../rich/customEmoji';
import { MentionNode } from '../rich/extensions';

import { offsetInBlocks, offsetOfPos, plainDocLength, posOfOffset, storedMentionText } from './plainDoc';

// The plain field's schema: one paragraph of text with mention chips and custom emoji, no marks. Line breaks are
// "\n" characters in the text (the paragraph keeps its whitespace), so the document's text is the stored markdown.

/** Marks a transaction that sets the field from outside (a draft, an edit, a reset): it may hold an over-long text. */
export const EXTERNAL_META = 'plainFieldExternal';

// Several paragraphs exist only for a moment: a browser's own insertion of lines (the document's insertText
// command) makes them, and they are joined into one at once.
const PlainDocument = Document.extend({ content: 'paragraph+' });

const PlainParagraph = Paragraph.extend({
  whitespace: 'pre',
  marks: '',
  addKeyboardShortcuts: () => ({}),
});

const PlainHardBreak = HardBreak.extend({
  renderText: () => '\n',
  addKeyboardShortcuts: () => ({}),
});

const PlainMention = MentionNode.extend({
  renderText({ node }) {
    return storedMentionText(node.attrs);
  },
});

/** A carriage return, alone or before a line feed, becomes a line feed in whatever a change put in. */
function normalizeReturns(transactions: readonly Transaction[], tr: Transaction): Transaction | null {
  const ranges: [number, number][] = [];
  for (const t of transactions) {
    if (!t.docChanged) continue;
    t.mapping.maps.forEach((map, index) => {
      const rest = t.mapping.slice(index + 1);
      map.forEach((_a, _b, start, end) => ranges.push([rest.map(start, -1), rest.map(end, 1)]));
    });
  }
  if (!ranges.length) return null;
  const doc = tr.doc;
  const hits: { from: number; to: number }[] = [];
  for (const [rawFrom, rawTo] of ranges) {
    // One character either side: a return typed just before an existing line feed joins it.
    const from = Math.max(1, rawFrom - 1);
    const to = Math.min(doc.content.size - 1, rawTo + 1);
    if (to <= from) continue;
    doc.nodesBetween(from, to, (node, pos) => {
      if (!node.isText) return true;
      const text = node.text ?? '';
      for (const m of text.matchAll(/\r\n?/g)) hits.push({ from: pos + (m.index ?? 0), to: pos + (m.index ?? 0) + m[0].length });
      return false;
    });
  }
  if (!hits.length) return null;
  const seen = new Set<number>();
  for (const hit of hits.sort((a, b) => b.from - a.from)) {
    if (seen.has(hit.from)) continue;
    seen.add(hit.from);
    tr.insertText('\n', hit.from, hit.to);
  }
  return tr;
}

/**
 * One paragraph again, lines joined with "\n", and what the insertion added beyond the limit cut off before the
 * caret (where the inserted text ends).
 */
function joinParagraphs(state: EditorState, before: number, limit: number): Transaction | null {
  const { doc } = state;
  if (doc.childCount <= 1) return null;
  const caret = offsetInBlocks(doc, state.selection.head);
  const inline: PMNode[] = [];
  doc.forEach((block, _offset, index) => {
    if (index > 0) inline.push(state.schema.text('\n'));
    block.forEach((child) => inline.push(child));
  });
  const tr = state.tr.replaceWith(0, doc.content.size, state.schema.nodes.paragraph.create(null, inline));
  let at = caret;
  const excess = plainDocLength(tr.doc) - Math.max(limit, before);
  if (excess > 0) {
    const end = posOfOffset(tr.doc, caret, 'before');
    const start = posOfOffset(tr.doc, Math.max(0, caret - excess), 'before');
    tr.delete(start, end);
    at = offsetOfPos(tr.doc, start);
  }
  return tr.setSelection(TextSelection.create(tr.doc, posOfOffset(tr.doc, at)));
}

/** Refuses a change that would make the text longer than the limit and longer than it was. */
function plainFieldRules(limit: number): AnyExtension {
  return Extension.create({
    name: 'plainFieldRules',
    addProseMirrorPlugins() {
      return [
        new Plugin({
          key: new PluginKey('plainFieldRules'),
          filterTransaction: (tr, state) => {
            // Lines the browser inserted itself are joined and cut below instead.
            if (!tr.docChanged || tr.getMeta(EXTERNAL_META) || tr.doc.childCount > 1) return true;
            const after = plainDocLength(tr.doc);
            return after <= limit || after <= plainDocLength(state.doc);
          },
          appendTransaction: (transactions, old, state) => {
            const joined = joinParagraphs(state, plainDocLength(old.doc), limit);
            if (joined) return joined;
            const tr = normalizeReturns(transactions, state.tr);
            return tr ? tr.setMeta('addToHistory', false) : null;
          },
        }),
      ];
    },
  });
}

export function plainFieldExtensions(options: { placeholder?: () => string; customEmoji: CustomEmojiSource; limit?: number }): AnyExtension[] {
  return [
    PlainDocument,
    PlainParagraph,
    Text,
    PlainHardBreak,
    PlainMention as Node,
    CustomEmojiNode.configure({ source: options.customEmoji }),
    UndoRedo,
    Placeholder.configure({ placeholder: () => options.placeholder?.() ?? '' }),
    plainFieldRules(options.limit ?? MAX_LENGTH),
  ];
}
