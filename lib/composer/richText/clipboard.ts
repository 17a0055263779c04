import DOMPurify from 'dompurify';

import { parseMentionLink } from '@/lib/markdown';

import { getAllowedRichTextHref } from './hrefs';

// What the clipboard brings into the composer: the mention form copied from a composer, and formatted HTML from
// anywhere else written as markdown. Pasted HTML is sanitised first; links and images keep their target only when
// it is safe, else only their text.

export const MENTION_CLIPBOARD_MIME = 'application/x-corvessa-mention-rich-text';

export interface MentionClipboard {
  plainText: string;
  richText: string;
}

export function encodeMentionClipboard(value: MentionClipboard): string {
  return JSON.stringify({ version: 1, plainText: value.plainText, richText: value.richText });
}

/** The copied mention form, or null for anything of another version or shape. */
export function decodeMentionClipboard(raw: string | null | undefined): MentionClipboard | null {
  if (!raw) return null;
  try {
    const value = JSON.parse(raw) as unknown;
    if (!value || typeof value !== 'object') return null;
    const { version, plainText, richText } = value as Record<string, unknown>;
    if (version !== 1 || typeof plainText !== 'string' || typeof richText !== 'string') return null;
    return { plainText, richText };
  } catch {
    return null;
  }
}

// The last copy with mentions: some targets keep only the plain text, which still identifies it.
let rememberedCopy: MentionClipboard | null = null;

export function rememberMentionCopy(value: MentionClipboard | null): void {
  rememberedCopy = value;
}

/** The mention form to paste for this clipboard: its own, else the remembered copy whose plain text matches. */
export function mentionFormFromClipboard(data: Pick<DataTransfer, 'getData'>): MentionClipboard | null {
  const own = decodeMentionClipboard(safeGetData(data, MENTION_CLIPBOARD_MIME));
  if (own) return own;
  const text = safeGetData(data, 'text/plain');
  return rememberedCopy && text && rememberedCopy.plainText === text ? rememberedCopy : null;
}

function safeGetData(data: Pick<DataTransfer, 'getData'>, type: string): string {
  try {
    return data.getData(type) ?? '';
  } catch {
    return '';
  }
}

/** Whether the HTML has more than whitespace in it. */
export function hasHtmlContent(html: string | null | undefined): html is string {
  if (!html) return false;
  const body = html.replace(/<!--[\s\S]*?-->/g, '').replace(/<(head|script|style)\b[\s\S]*?<\/\1\s*>/gi, '');
  return /<(img|hr|br)\b/i.test(body) || body.replace(/<[^>]*>/g, '').replace(/&nbsp;|\s/gi, '') !== '';
}

export function getHtmlFromClipboard(data: Pick<DataTransfer, 'getData'> | null | undefined): string | null {
  if (!data) return null;
  const html = safeGetData(data, 'text/html');
  return hasHtmlContent(html) ? html : null;
}

const FORMATTING_SELECTOR = 'b,strong,i,em,s,strike,del,u,h1,h2,h3,h4,h5,h6,ul,ol,blockquote,code,pre,a[href],[data-mention-url]';

function parseHtml(html: string): Document {
  return new DOMParser().parseFromString(html, 'text/html');
}

function styleMarks(style: string): { bold: boolean; italic: boolean; strike: boolean } {
  const s = style.toLowerCase();
  const weight = /font-weight\s*:\s*(bold|bolder|[6-9]00)/.test(s);
  return { bold: weight, italic: /font-style\s*:\s*italic/.test(s), strike: /text-decoration[^;]*line-through/.test(s) };
}

/** Whether pasting the HTML as markdown keeps something plain text would lose. */
export function hasFormattingWorthPreserving(html: string | null | undefined): boolean {
  if (!hasHtmlContent(html)) return false;
  const doc = parseHtml(html);
  if (doc.body.querySelector(FORMATTING_SELECTOR)) return true;
  return Array.from(doc.body.querySelectorAll('[style]')).some((el) => {
    const marks = styleMarks(el.getAttribute('style') ?? '');
    return marks.bold || marks.italic || marks.strike;
  });
}

const ALLOWED_TAGS = [
  'a', 'b', 'strong', 'i', 'em', 's', 'strike', 'del', 'u', 'code', 'pre', 'p', 'div', 'span', 'br', 'hr',
  'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'ul', 'ol', 'li', 'blockquote', 'img', 'table', 'thead', 'tbody', 'tfoot', 'tr',
  'th', 'td',
];
const ALLOWED_ATTR = ['href', 'src', 'alt', 'style', 'data-mention-url', 'aria-label'];

const BLOCK_TAGS = new Set(['p', 'div', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'ul', 'ol', 'li', 'blockquote', 'pre', 'table', 'tr', 'hr']);

function fence(text: string, min: number): string {
  const longest = Math.max(0, ...(text.match(/`+/g) ?? []).map((r) => r.length));
  return '`'.repeat(Math.max(min, longest + 1));
}

function inlineCode(text: string): string {
  const ticks = fence(text, 1);
  const pad = /^[`\s]|[`\s]$/.test(text) ? ' ' : '';
  return `${ticks}${pad}${text}${pad}${ticks}`;
}

function isWebImage(src: string | null): src is string {
  if (!src) return false;
  try {
    const url = new URL(src);
    return url.protocol === 'http:' || url.protocol === 'https:';
  } catch {
    return false;
  }
}

const encodeTarget = (href: string) => href.replace(/[ ()"']/g, (c) => `%${c.charCodeAt(0).toString(16).toUpperCase().padStart(2, '0')}`);

function mentionChip(el: Element): string | null {
  const url = el.getAttribute('data-mention-url');
  const text = (el.textContent ?? '').trim();
  if (!url || el.getAttribute('aria-label') !== `Mention: ${text}` || text.length < 2) return null;
  const link = parseMentionLink(url);
  if (!link || !link.id) return null;
  const label = text.slice(1);
  if (/[[\]\n]/.test(label) || /[()\s]/.test(link.id)) return null;
  return `{${text[0]}}[${label}](${link.id})`;
}

interface Walk {
  listDepth: number;
}

function children(node: Node, walk: Walk): string {
  return Array.from(node.childNodes).map((c) => toMarkdown(c, walk)).join('');
}

function wrapMark(inner: string, delimiter: string): string {
  const m = /^(\s*)([\s\S]*?)(\s*)$/.exec(inner);
  if (!m || !m[2]) return inner;
  return `${m[1]}${delimiter}${m[2]}${delimiter}${m[3]}`;
}

function listItems(list: Element, walk: Walk, ordered: boolean): string {
  const indent = '  '.repeat(walk.listDepth);
  let n = 0;
  const lines: string[] = [];
  for (const child of Array.from(list.children)) {
    if (child.tagName.toLowerCase() !== 'li') continue;
    n += 1;
    const marker = ordered ? `${n}. ` : '- ';
    const body = children(child, { listDepth: walk.listDepth + 1 }).replace(/^\n+|\n+$/g, '');
    const [first, ...rest] = body.split('\n');
    lines.push(`${indent}${marker}${first}`, ...rest.filter((l) => l.trim()).map((l) => (/^\s*([-*]|\d+\.) /.test(l) ? l : `${indent}  ${l}`)));
  }
  return `\n${lines.join('\n')}\n${walk.listDepth === 0 ? '\n' : ''}`;
}

function tableRows(table: Element): string {
  const rows = Array.from(table.querySelectorAll('tr')).map((tr) => {
    const cells = Array.from(tr.children).map((c) => (c.textContent ?? '').replace(/\s+/g, ' ').trim().replace(/\|/g, '\\|'));
    return `| ${cells.join(' | ')} |`;
  });
  if (rows.length === 0) return '';
  const width = table.querySelector('tr')?.children.length ?? 1;
  rows.splice(1, 0, `|${' --- |'.repeat(width)}`);
  return `\n\n${rows.join('\n')}\n\n`;
}

function toMarkdown(node: Node, walk: Walk): string {
  if (node.nodeType === Node.TEXT_NODE) return (node.textContent ?? '').replace(/\u00a0/g, ' ').replace(/[\r\n]+/g, ' ');
  if (node.nodeType !== Node.ELEMENT_NODE) return '';
  const el = node as Element;
  const tag = el.tagName.toLowerCase();
  const chip = el.hasAttribute('data-mention-url') ? mentionChip(el) : null;
  if (chip) return chip;
  const heading = /^h([1-6])$/.exec(tag);
  if (heading) return `\n\n${'#'.repeat(Number(heading[1]))} ${children(el, walk).trim()}\n\n`;
  switch (tag) {
    case 'br':
      return '\n';
    case 'hr':
      return '\n\n---\n\n';
    case 'code':
      return inlineCode(el.textContent ?? '');
    case 'pre': {
      const text = (el.textContent ?? '').replace(/\n$/, '');
      const ticks = fence(text, 3);
      return `\n\n${ticks}\n${text}\n${ticks}\n\n`;
    }
    case 'a': {
      const inner = children(el, walk);
      const href = getAllowedRichTextHref(el.getAttribute('href'));
      return href && inner.trim() ? `[${inner}](${encodeTarget(href)})` : inner;
    }
    case 'img': {
      const alt = el.getAttribute('alt') ?? '';
      const src = el.getAttribute('src');
      return isWebImage(src) ? `![${alt}](${encodeTarget(src)})` : alt;
    }
    case 'ul':
    case 'ol':
      return listItems(el, walk, tag === 'ol');
    case 'blockquote': {
      const body = children(el, walk).trim().replace(/\n{3,}/g, '\n\n');
      return `\n\n${body.split('\n').map((l) => (l ? `> ${l}` : '>')).join('\n')}\n\n`;
    }
    case 'table':
      return tableRows(el);
    default:
      break;
  }
  let inner = children(el, walk);
  const marks = styleMarks(el.getAttribute('style') ?? '');
  if (tag === 's' || tag === 'strike' || tag === 'del' || marks.strike) inner = wrapMark(inner, '~~');
  if (tag === 'b' || tag === 'strong' || marks.bold) inner = wrapMark(inner, '**');
  if (tag === 'i' || tag === 'em' || marks.italic) inner = wrapMark(inner, '*');
  if (BLOCK_TAGS.has(tag)) return `\n\n${inner.trim()}\n\n`;
  return inner;
}

/** Clipboard HTML (from any page) as markdown for the plain field. */
export function clipboardHtmlToMarkdown(html: string): string {
  const clean = DOMPurify.sanitize(html, { ALLOWED_TAGS, ALLOWED_ATTR, RETURN_DOM: true, KEEP_CONTENT: true }) as unknown as HTMLElement;
  return toMarkdown(clean, { listDepth: 0 })
    .split('\n')
    .map((line) => line.replace(/[ \t]+$/, ''))
    .join('\n')
    .replace(/\n{3,}/g, '\n\n')
    .replace(/^\n+|\n+$/g, '');
}

/** The HTML's text: a line break between block elements and for each br; head, script and style left out. */
export function htmlToPlainText(html: string): string {
  const doc = parseHtml(html);
  for (const el of Array.from(doc.querySelectorAll('head,script,style'))) el.remove();
  const out: string[] = [];
  const visit = (node: Node) => {
    if (node.nodeType === Node.TEXT_NODE) {
      out.push((node.textContent ?? '').replace(/[\r\n]+/g, ' '));
      return;
    }
    if (node.nodeType !== Node.ELEMENT_NODE) return;
    const tag = (node as Element).tagName.toLowerCase();
    if (tag === 'br') {
      out.push('\n');
      return;
    }
    const block = BLOCK_TAGS.has(tag) || tag === 'td' || tag === 'th';
    if (block && out.length && !out[out.length - 1].endsWith('\n')) out.push('\n');
    node.childNodes.forEach(visit);
    if (block && out.length && !out[out.length - 1].endsWith('\n')) out.push('\n');
  };
  visit(doc.body);
  return out.join('').replace(/\n+$/, '').replace(/\u00a0/g, ' ');
}
