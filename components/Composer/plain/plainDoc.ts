import type { JSONContent } from '@tiptap/core';
import type { Node as PMNode } from '@tiptap/pm/model';

import { MENTION_RE } from '@/lib/markdown';

// The plain field's document is one paragraph of text (line breaks as "\n"), mention chips and custom emoji. Its
// text is the stored markdown: a mention in its stored form, an emoji as its shortcode. Offsets in that text and
// positions in the document are mapped through the paragraph's children, which stay few (one text run between
// two chips), so every lookup is cheap even for a long message.

/** Where the paragraph's content starts in the document. */
export const CONTENT_START = 1;

export const storedMentionText = (attrs: Record<string, unknown>) => `{${String(attrs.trigger ?? '')}}[${String(attrs.label ?? '')}](${String(attrs.id ?? '')})`;

/** The text one inline node stands for. */
export function leafText(node: PMNode): string {
  if (node.isText) return node.text ?? '';
  switch (node.type.name) {
    case 'mention':
      return storedMentionText(node.attrs);
    case 'customEmoji':
      return String(node.attrs.shortcode ?? '');
    case 'hardBreak':
      return '\n';
    default:
      return '';
  }
}

const leafLength = (node: PMNode) => (node.isText ? (node.text?.length ?? 0) : leafText(node).length);

/** The stored markdown the document stands for. */
export function plainDocText(doc: PMNode): string {
  let out = '';
  doc.forEach((block, _offset, index) => {
    if (index > 0) out += '\n';
    block.forEach((child) => (out += leafText(child)));
  });
  return out;
}

export function plainDocLength(doc: PMNode): number {
  let length = Math.max(0, doc.childCount - 1);
  doc.forEach((block) => block.forEach((child) => (length += leafLength(child))));
  return length;
}

/** The text offset of a position in a document of several paragraphs (the one paragraph's offsets otherwise). */
export function offsetInBlocks(doc: PMNode, pos: number): number {
  let offset = 0;
  let start = 0;
  for (let i = 0; i < doc.childCount; i += 1) {
    const block = doc.child(i);
    const end = start + block.nodeSize;
    if (pos < end || i === doc.childCount - 1) {
      return offset + offsetOfPos(doc.type.schema.node(doc.type, null, [block]), pos - start);
    }
    offset += plainDocLength(doc.type.schema.node(doc.type, null, [block])) + 1;
    start = end;
  }
  return offset;
}

/** The text offset of a document position (a position inside nothing but a leaf boundary counts as that boundary). */
export function offsetOfPos(doc: PMNode, pos: number): number {
  const para = doc.firstChild;
  if (!para) return 0;
  const target = Math.max(0, Math.min(pos - CONTENT_START, para.content.size));
  let offset = 0;
  let at = 0;
  for (let i = 0; i < para.childCount && at < target; i += 1) {
    const child = para.child(i);
    if (child.isText) {
      const take = Math.min(child.nodeSize, target - at);
      offset += take;
      at += take;
    } else {
      offset += leafLength(child);
      at += child.nodeSize;
    }
  }
  return offset;
}

/**
 * The document position of a text offset. An offset inside a chip's stored form goes to the chip's start
 * (`bias` "before") or end ("after").
 */
export function posOfOffset(doc: PMNode, offset: number, bias: 'before' | 'after' = 'after'): number {
  const para = doc.firstChild;
  if (!para) return CONTENT_START;
  let text = 0;
  let pos = CONTENT_START;
  for (let i = 0; i < para.childCount; i += 1) {
    const child = para.child(i);
    const length = leafLength(child);
    if (offset <= text) return pos;
    if (child.isText) {
      if (offset <= text + length) return pos + (offset - text);
    } else if (offset < text + length) {
      return bias === 'before' ? pos : pos + child.nodeSize;
    }
    text += length;
    pos += child.nodeSize;
  }
  return pos;
}

/** The inline content of a stored markdown text: mentions as chips, the rest as text (custom emoji come later). */
export function plainInlineContent(text: string): JSONContent[] {
  const out: JSONContent[] = [];
  let cursor = 0;
  for (const m of text.matchAll(new RegExp(MENTION_RE.source, 'g'))) {
    const at = m.index ?? 0;
    // A stored form with an empty id is only text, as the message shows it.
    if (!m[3]) continue;
    if (at > cursor) out.push({ type: 'text', text: text.slice(cursor, at) });
    out.push({ type: 'mention', attrs: { trigger: m[1], kind: mentionKind(m[1]), id: m[3], label: m[2] } });
    cursor = at + m[0].length;
  }
  if (cursor < text.length) out.push({ type: 'text', text: text.slice(cursor) });
  return out;
}

export function plainDocContent(text: string): JSONContent {
  const inline = plainInlineContent(text);
  return { type: 'doc', content: [{ type: 'paragraph', content: inline.length ? inline : undefined }] };
}

function mentionKind(trigger: string): string {
  switch (trigger) {
    case '+':
      return 'file';
    case '/':
      return 'connector';
    case '#':
      return 'channel';
    default:
      return 'user';
  }
}

/**
 * The smallest change that turns `before` into `after`, widened so it never cuts through a chip of `doc` (whose
 * text is `before`): the replaced range of `before` and the text that goes in.
 */
export function plainTextChange(doc: PMNode, before: string, after: string): { from: number; to: number; insert: string } | null {
  if (before === after) return null;
  const max = Math.min(before.length, after.length);
  let prefix = 0;
  while (prefix < max && before.charCodeAt(prefix) === after.charCodeAt(prefix)) prefix += 1;
  let suffix = 0;
  while (suffix < max - prefix && before.charCodeAt(before.length - 1 - suffix) === after.charCodeAt(after.length - 1 - suffix)) suffix += 1;
  let from = prefix;
  let to = before.length - suffix;
  // Widen to whole chips: a chip is either kept or replaced, never split.
  const startPos = posOfOffset(doc, from, 'before');
  const endPos = posOfOffset(doc, to, 'after');
  from = offsetOfPos(doc, startPos);
  to = offsetOfPos(doc, endPos);
  const insert = after.slice(from, after.length - (before.length - to));
  return { from, to, insert };
}
