import type { Token, Tokens } from 'marked';
import { NodeType, parse, type HTMLElement, type Node } from 'node-html-parser';

import { getAllowedRichTextHref, getSupportedMarkdownLinkHref } from './hrefs';
import { hasOnlyRestorableMentions, htmlToMarkdown } from './htmlToMarkdown';
import { lexMarkdown, markdownToHtml } from './markdownToHtml';

// Which markdown the rich editor can hold without losing anything; the rest stays in the plain field.

// A single newline in the plain field is a line break for the person who typed it; the editor keeps it as one.
export const EDITOR_CONVERSION = { preserveSoftLineBreaks: true } as const;

export type RichSeed = { mode: 'rich'; markdown: string } | { mode: 'source'; markdown: string };

interface SubsetOptions {
  /** Drafts may also hold hard line breaks written as two spaces and a newline. */
  draft?: boolean;
}

const INLINE_OK = new Set(['text', 'escape', 'strong', 'em', 'del', 'codespan', 'link', 'corvessaMention', 'br', 'checkbox']);

function inlineSupported(tokens: Token[] | undefined, options: SubsetOptions, inLink: boolean): boolean {
  for (const token of tokens ?? []) {
    if (!INLINE_OK.has(token.type)) return false;
    if (token.type === 'br' && !(options.draft && /^ {2}\n$/.test(token.raw))) return false;
    if (token.type === 'codespan' && inLink) return false;
    if (token.type === 'link') {
      const link = token as Tokens.Link;
      if (inLink || link.title) return false;
      if (!/^\[/.test(link.raw)) return false; // bare autolinks are rewritten as markdown links
      const raw = /\]\(\s*<?([^\s>)]*)/.exec(link.raw)?.[1] ?? '';
      if (!getSupportedMarkdownLinkHref(raw, link.href)) return false;
      if (!inlineSupported(link.tokens, options, true)) return false;
      continue;
    }
    if ('tokens' in token && token.tokens && !inlineSupported(token.tokens, options, inLink)) return false;
  }
  return true;
}

function listSupported(list: Tokens.List, options: SubsetOptions): boolean {
  if (list.loose) return false;
  if (list.ordered && list.start !== 1) return false;
  const tasks = list.items.filter((i) => i.task).length;
  if (tasks !== 0 && (list.ordered || tasks !== list.items.length)) return false;
  return list.items.every((item) =>
    (item.tokens ?? []).every((t) => (t.type === 'text' || t.type === 'checkbox' ? inlineSupported('tokens' in t ? t.tokens : [], options, false) : false)),
  );
}

function blockSupported(token: Token, options: SubsetOptions, topLevel: boolean): boolean {
  switch (token.type) {
    case 'space':
      return true;
    case 'paragraph':
      return inlineSupported(token.tokens, options, false);
    case 'heading':
      return topLevel && inlineSupported(token.tokens, options, false);
    case 'blockquote':
      return topLevel && (token.tokens ?? []).every((t) => t.type === 'space' || (t.type === 'paragraph' && inlineSupported(t.tokens, options, false)));
    case 'code': {
      const code = token as Tokens.Code;
      return code.codeBlockStyle !== 'indented' && !code.lang;
    }
    case 'list':
      return listSupported(token as Tokens.List, options);
    default:
      return false;
  }
}

export function isSupportedMarkdown(markdown: string, options: SubsetOptions = {}): boolean {
  if (markdown.includes('\u0000')) return false;
  return lexMarkdown(markdown).every((t) => blockSupported(t, options, true));
}

function listsNest(tokens: Token[]): boolean {
  return tokens.some((t) => {
    if (t.type === 'list') return (t as Tokens.List).items.some((i) => (i.tokens ?? []).some((c) => c.type === 'list') || listsNest(i.tokens ?? []));
    return t.type === 'blockquote' ? listsNest(t.tokens ?? []) : false;
  });
}

export function hasNestedMarkdownLists(markdown: string): boolean {
  return listsNest(lexMarkdown(markdown));
}

/** In the draft subset: supported, not ending in a hard break, and unchanged by a trip through the editor. */
export function isSupportedPocDraftMarkdown(markdown: string): boolean {
  if (!isSupportedMarkdown(markdown, { draft: true })) return false;
  if (/ {2}$/.test(markdown)) return false;
  return htmlToMarkdown(markdownToHtml(markdown, EDITOR_CONVERSION)) === markdown;
}

const INLINE_TAGS = new Set(['b', 'i', 's', 'code', 'a', 'mention', 'br']);
const ATTRIBUTES: Record<string, readonly string[]> = {
  a: ['href'],
  mention: ['text', 'indicator', 'data-mention-trigger', 'data-mention-kind', 'data-mention-id'],
  ul: ['data-type'],
  li: ['checked'],
};

const tagOf = (node: Node): string => (node.nodeType === NodeType.ELEMENT_NODE ? ((node as HTMLElement).rawTagName ?? '').toLowerCase() : '#text');

function attributesOk(el: HTMLElement, tag: string): boolean {
  const allowed = ATTRIBUTES[tag] ?? [];
  return Object.keys(el.attributes).every((name) => allowed.includes(name.toLowerCase()));
}

function inlineHtmlOk(el: HTMLElement): boolean {
  return el.childNodes.every((child) => {
    const tag = tagOf(child);
    if (tag === '#text') return true;
    const c = child as HTMLElement;
    if (!INLINE_TAGS.has(tag) || !attributesOk(c, tag)) return false;
    if (tag === 'a' && !getAllowedRichTextHref(c.getAttribute('href'))) return false;
    if (tag === 'mention') return true;
    return inlineHtmlOk(c);
  });
}

function blockHtmlOk(el: HTMLElement, topLevel: boolean): boolean {
  const tag = tagOf(el);
  if (!attributesOk(el, tag)) return false;
  if (/^h[1-6]$/.test(tag)) return topLevel && inlineHtmlOk(el);
  if (tag === 'p') return inlineHtmlOk(el);
  if (tag === 'blockquote') return topLevel && el.childNodes.every((c) => tagOf(c) === 'p' && blockHtmlOk(c as HTMLElement, false));
  if (tag === 'codeblock') return el.childNodes.every((c) => tagOf(c) === 'p' && (c as HTMLElement).childNodes.every((t) => tagOf(t) === '#text'));
  if (tag === 'ul' || tag === 'ol') {
    if (tag === 'ol' && el.getAttribute('data-type')) return false;
    if (tag === 'ul' && el.hasAttribute('data-type') && el.getAttribute('data-type') !== 'checkbox') return false;
    return el.childNodes.every((li) => tagOf(li) === 'li' && attributesOk(li as HTMLElement, 'li') && inlineHtmlOk(li as HTMLElement));
  }
  return false;
}

export function isSupportedPocDraftHtml(html: string): boolean {
  const root = parse(html, { lowerCaseTagName: true, comment: true });
  if (!hasOnlyRestorableMentions(html)) return false;
  return root.childNodes.every((c) => c.nodeType === NodeType.ELEMENT_NODE && blockHtmlOk(c as HTMLElement, true));
}

function seed(markdown: string, options: SubsetOptions): RichSeed {
  const source: RichSeed = { mode: 'source', markdown };
  try {
    if (!markdown.trim()) return { mode: 'rich', markdown: '' };
    if (!isSupportedMarkdown(markdown, options)) return source;
    const html = markdownToHtml(markdown, EDITOR_CONVERSION);
    if (!isSupportedPocDraftHtml(html)) return source;
    const normalised = htmlToMarkdown(html);
    if (!isSupportedPocDraftMarkdown(normalised)) return source;
    if (markdownToHtml(normalised, EDITOR_CONVERSION) !== html) return source;
    return { mode: 'rich', markdown: normalised };
  } catch {
    return source;
  }
}

/** Seed for a sent message opened for editing. */
export function getMessageEditSeed(markdown: string): RichSeed {
  return seed(markdown, {});
}

/** Seed for a stored draft (or the plain field's text) opened in the rich editor. */
export function getDraftSeed(markdown: string): RichSeed {
  return seed(markdown, { draft: true });
}
