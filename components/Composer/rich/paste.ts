import { parse, type HTMLElement as ParsedElement, type Node as ParsedNode } from 'node-html-parser';

import { escapeHtml, htmlToMarkdown, htmlToPlainText, markdownToHtml } from '@/lib/composer';
import { parseMentionLink } from '@/lib/markdown';

// Pasted content for the rich editor: what survives is only what the stored markdown can say.

export { pastedImageFile, pastedImageFiles, pastedImageName } from '@/lib/composer';

const RENAMES: Record<string, string> = { del: 's', strike: 's', em: 'i', strong: 'b', pre: 'codeblock', div: 'p' };
const UNWRAP = new Set(['body', 'span', 'html']);

export function textParagraph(text: string): string {
  return `<p>${text.split(/\r\n|\r|\n/).map(escapeHtml).join('<br>')}</p>`;
}

const isElement = (node: ParsedNode): node is ParsedElement => node.nodeType === 1;
const tagOf = (node: ParsedNode) => (isElement(node) ? (node.rawTagName ?? '').toLowerCase() : '');

function connectorChip(el: ParsedElement): string | null {
  const link = parseMentionLink(el.getAttribute('data-mention-url') ?? el.getAttribute('href') ?? '');
  const text = el.text.trim();
  if (!link || link.type !== 'connector' || !link.id || !text.startsWith('/') || el.getAttribute('aria-label') !== `Mention: ${text}`) return null;
  const shown = escapeHtml(text);
  return `<mention text="${shown}" indicator="/" data-mention-trigger="/" data-mention-kind="connector" data-mention-id="${escapeHtml(link.id)}">${shown}</mention>`;
}

function rewrite(node: ParsedElement, connectorMentions: boolean): void {
  for (const child of [...node.childNodes]) {
    if (!isElement(child)) continue;
    const tag = tagOf(child);
    if (tag === 'head' || tag === 'script' || tag === 'style' || tag === 'meta' || tag === 'link' || tag === 'title') {
      child.remove();
      continue;
    }
    if (connectorMentions && tag === 'span' && child.hasAttribute('data-mention-url')) {
      const chip = connectorChip(child);
      if (chip) {
        child.replaceWith(parse(chip));
        continue;
      }
    }
    rewrite(child, connectorMentions);
    // Another editor's checkbox list.
    if ((tag === 'ul' || tag === 'ol') && child.getAttribute('data-type') === 'checkboxList') {
      const items = child.childNodes.filter((c) => tagOf(c) === 'li') as ParsedElement[];
      const html = items.map((li) => `<li${li.getAttribute('data-checked') === 'true' ? ' checked' : ''}>${li.innerHTML}</li>`).join('');
      child.replaceWith(parse(`<ul data-type="checkbox">${html}</ul>`));
      continue;
    }
    if (UNWRAP.has(tag)) {
      child.replaceWith(...child.childNodes);
      continue;
    }
    const renamed = RENAMES[tag];
    if (renamed) child.tagName = renamed;
  }
}

/** The clipboard's HTML as the editor's own, before the trip through markdown. */
export function prepareClipboardHtml(html: string, connectorMentions = false): string {
  const root = parse(html, { lowerCaseTagName: true, comment: false, blockTextElements: { script: true, style: true } });
  rewrite(root, connectorMentions);
  return root.toString();
}

/** The clipboard's HTML (or else its text, read as markdown) as editor HTML. */
export function normalizePasteHtml(html: string, text: string, options: { connectorMentions?: boolean } = {}): string {
  if (!html && !text) return '';
  try {
    const markdown = html ? htmlToMarkdown(prepareClipboardHtml(html, !!options.connectorMentions)) : text;
    const out = markdownToHtml(markdown, { preserveSoftLineBreaks: true });
    return out || textParagraph(text);
  } catch {
    return textParagraph(text);
  }
}

/** What a paste into inline code or a code block inserts: the plain text, or the HTML's text. */
export function pastedCodeText(html: string, text: string): string {
  const raw = text || (html ? htmlToPlainText(html) : '');
  return raw.replace(/\r\n?/g, '\n');
}
