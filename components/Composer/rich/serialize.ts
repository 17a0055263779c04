import type { Fragment, Mark, Node as PMNode } from '@tiptap/pm/model';

import type { RichBlock, RichLeaf } from '@/lib/composer';

// The editor document in the two forms the composer needs: the editor HTML that the markdown conversion reads,
// and the leaf description that the length rule counts.

const esc = (text: string) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

// Outermost first: link, italic, bold, strike, code.
const MARK_ORDER = ['link', 'italic', 'bold', 'strike', 'code'];
const MARK_TAG: Record<string, string> = { italic: 'i', bold: 'b', strike: 's', code: 'code' };

function sortedMarks(marks: readonly Mark[]): Mark[] {
  return [...marks].filter((m) => MARK_ORDER.includes(m.type.name)).sort((a, b) => MARK_ORDER.indexOf(a.type.name) - MARK_ORDER.indexOf(b.type.name));
}

function open(mark: Mark): string {
  if (mark.type.name === 'link') return `<a href="${esc(String(mark.attrs.href ?? ''))}">`;
  return `<${MARK_TAG[mark.type.name]}>`;
}

function close(mark: Mark): string {
  return mark.type.name === 'link' ? '</a>' : `</${MARK_TAG[mark.type.name]}>`;
}

export function mentionElement(attrs: Record<string, unknown>): string {
  const trigger = String(attrs.trigger ?? '');
  const label = String(attrs.label ?? '');
  const text = esc(trigger + label);
  return (
    `<mention text="${text}" indicator="${esc(trigger)}" data-mention-trigger="${esc(trigger)}"` +
    ` data-mention-kind="${esc(String(attrs.kind ?? ''))}" data-mention-id="${esc(String(attrs.id ?? ''))}">${text}</mention>`
  );
}

function leafHtml(node: PMNode): string {
  if (node.isText) return esc(node.text ?? '');
  if (node.type.name === 'hardBreak') return '<br>';
  if (node.type.name === 'mention') return mentionElement(node.attrs);
  if (node.type.name === 'customEmoji') return esc(String(node.attrs.shortcode ?? ''));
  return '';
}

// Marks are opened and closed as a stack, so runs sharing a mark stay inside one element.
function inlineHtml(parent: PMNode): string {
  let out = '';
  let stack: Mark[] = [];
  parent.forEach((child) => {
    const marks = sortedMarks(child.marks);
    let keep = 0;
    while (keep < stack.length && keep < marks.length && stack[keep].eq(marks[keep])) keep += 1;
    for (let i = stack.length - 1; i >= keep; i -= 1) out += close(stack[i]);
    stack = stack.slice(0, keep);
    for (let i = keep; i < marks.length; i += 1) {
      out += open(marks[i]);
      stack.push(marks[i]);
    }
    out += leafHtml(child);
  });
  for (let i = stack.length - 1; i >= 0; i -= 1) out += close(stack[i]);
  return out;
}

function listItemHtml(item: PMNode, checkbox: boolean): string {
  const parts: string[] = [];
  const children: PMNode[] = [];
  item.forEach((c) => children.push(c));
  const single = children.length === 1 && children[0].type.name === 'paragraph';
  for (const child of children) parts.push(single ? inlineHtml(child) : blockHtml(child));
  const checked = checkbox && item.attrs.checked ? ' checked' : '';
  return `<li${checked}>${parts.join('')}</li>`;
}

function blockHtml(node: PMNode): string {
  const children: PMNode[] = [];
  node.forEach((c) => children.push(c));
  switch (node.type.name) {
    case 'paragraph':
      return `<p>${inlineHtml(node)}</p>`;
    case 'heading':
      return `<h${node.attrs.level}>${inlineHtml(node)}</h${node.attrs.level}>`;
    case 'blockquote':
      return `<blockquote>${children.map(blockHtml).join('')}</blockquote>`;
    case 'codeBlock':
      return `<codeblock>${node.textContent.split('\n').map((line) => `<p>${esc(line)}</p>`).join('')}</codeblock>`;
    case 'bulletList':
      return `<ul>${children.map((c) => listItemHtml(c, false)).join('')}</ul>`;
    case 'orderedList':
      return `<ol>${children.map((c) => listItemHtml(c, false)).join('')}</ol>`;
    case 'taskList':
      return `<ul data-type="checkbox">${children.map((c) => listItemHtml(c, true)).join('')}</ul>`;
    default:
      return children.map(blockHtml).join('');
  }
}

export function docToEditorHtml(doc: PMNode): string {
  const blocks: string[] = [];
  doc.forEach((c) => blocks.push(blockHtml(c)));
  return blocks.join('');
}

/** A copied range as editor HTML (its blocks; a range inside one block is that block's inline content). */
export function fragmentToEditorHtml(fragment: Fragment): string {
  const blocks: string[] = [];
  let inline = true;
  fragment.forEach((c) => {
    if (!c.isInline) inline = false;
  });
  if (inline) return `<p>${inlineHtml({ forEach: (fn: (child: PMNode) => void) => fragment.forEach(fn) } as unknown as PMNode)}</p>`;
  fragment.forEach((c) => blocks.push(blockHtml(c)));
  return blocks.join('');
}

/** The text blocks of the document with their leaves, in order. */
export function docToRichBlocks(doc: PMNode): RichBlock[] {
  const blocks: RichBlock[] = [];
  doc.descendants((node) => {
    if (!node.isTextblock) return true;
    const leaves: RichLeaf[] = [];
    node.forEach((child) => {
      if (child.isText) leaves.push({ kind: 'text', text: child.text ?? '' });
      else if (child.type.name === 'customEmoji') leaves.push({ kind: 'emoji', shortcode: String(child.attrs.shortcode ?? '') });
      else leaves.push({ kind: 'other' });
    });
    blocks.push({ leaves });
    return false;
  });
  return blocks;
}
