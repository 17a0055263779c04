import { Extension, Node, type AnyExtension } from '@tiptap/core';
import { Document } from '@tiptap/extension-document';
import { HardBreak } from '@tiptap/extension-hard-break';
import { Paragraph } from '@tiptap/extension-paragraph';
import { Text } from '@tiptap/extension-text';
import { Placeholder, UndoRedo } from '@tiptap/extensions';
import { Plugin, PluginKey, type Transaction } from '@tiptap/pm/state';

import { MAX_LENGTH } from '@/lib/composer';

import { CustomEmojiNode, type CustomEmojiSource } from '../rich/customEmoji';
import { MentionNode } from '../rich/extensions';

import { plainDocLength, storedMentionText } from './plainDoc';

// The plain field's schema: one paragraph of text with mention chips and custom emoji, no marks. Line breaks are
// "\n" characters in the text (the paragraph keeps its whitespace), so the document's text is the stored markdown.

/** Marks a transaction that sets the field from outside (a draft, an edit, a reset): it may hold an over-long text. */
export const EXTERNAL_META = 'plainFieldExternal';

const PlainDocument = Document.extend({ content: 'paragraph' });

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

/** Refuses a change that would make the text longer than the limit and longer than it was. */
function plainFieldRules(limit: number): AnyExtension {
  return Extension.create({
    name: 'plainFieldRules',
    addProseMirrorPlugins() {
      return [
        new Plugin({
          key: new PluginKey('plainFieldRules'),
          filterTransaction: (tr, state) => {
            if (!tr.docChanged || tr.getMeta(EXTERNAL_META)) return true;
            const after = plainDocLength(tr.doc);
            return after <= limit || after <= plainDocLength(state.doc);
          },
          appendTransaction: (transactions, _old, state) => {
            const tr = normalizeReturns(transactions, state.tr);
            return tr ? tr.setMeta('addToHistory', false) : null;
          },
        }),
      ];
    },
  });
}

export function plainFieldExtensions(options: { placeholder?: string; customEmoji: CustomEmojiSource; limit?: number }): AnyExtension[] {
  return [
    PlainDocument,
    PlainParagraph,
    Text,
    PlainHardBreak,
    PlainMention as Node,
    CustomEmojiNode.configure({ source: options.customEmoji }),
    UndoRedo,
    Placeholder.configure({ placeholder: options.placeholder ?? '' }),
    plainFieldRules(options.limit ?? MAX_LENGTH),
  ];
}
