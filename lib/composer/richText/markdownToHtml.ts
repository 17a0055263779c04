import { Marked, type Token, type Tokens, type TokenizerAndRendererExtension } from 'marked';

import { TRIGGER_CHAR_TO_TYPE } from '@/lib/markdown';

import { getSupportedMarkdownLinkHref } from './hrefs';

// Markdown (with stored mentions) to the rich editor's HTML. Only what the editor can hold is written as
// elements; the rest becomes text, so nothing from a message turns into live markup.

export interface MarkdownToHtmlOptions {
  /** Single newlines inside a paragraph become line breaks. */
  preserveSoftLineBreaks?: boolean;
}

interface MentionToken extends Tokens.Generic {
  type: 'corvessaMention';
  trigger: string;
  label: string;
  id: string;
}

const MENTION_START_RE = /\{[@+/#]\}\[/;
const MENTION_TOKEN_RE = /^\{([@+/#])\}\[([^[\]\n]*)\]\(([^()\s]+)\)/;

const mentionExtension: TokenizerAndRendererExtension = {
  name: 'corvessaMention',
  level: 'inline',
  start(src: string) {
    const m = MENTION_START_RE.exec(src);
    return m ? m.index : undefined;
  },
  tokenizer(src: string) {
    const m = MENTION_TOKEN_RE.exec(src);
    if (!m) return undefined;
    return { type: 'corvessaMention', raw: m[0], trigger: m[1], label: m[2], id: m[3] } as MentionToken;
  },
  renderer: () => '',
};

const lexers = new Map<boolean, Marked>();
function lexerFor(breaks: boolean): Marked {
  let m = lexers.get(breaks);
  if (!m) {
    m = new Marked({ gfm: true, breaks, extensions: [mentionExtension] });
    lexers.set(breaks, m);
  }
  return m;
}

export function escapeHtml(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

// marked hands text tokens over with entities already decoded in `text`, except for the few it escapes itself.
function decodeEntities(text: string): string {
  return text.replace(/&(amp|lt|gt|quot|#39);/g, (_m, name: string) =>
    name === 'amp' ? '&' : name === 'lt' ? '<' : name === 'gt' ? '>' : name === 'quot' ? '"' : "'",
  );
}

export function mentionHtml(trigger: string, label: string, id: string): string {
  const kind = TRIGGER_CHAR_TO_TYPE[trigger] ?? 'file';
  const text = escapeHtml(trigger + label);
  return (
    `<mention text="${text}" indicator="${escapeHtml(trigger)}" data-mention-trigger="${escapeHtml(trigger)}"` +
    ` data-mention-kind="${kind}" data-mention-id="${escapeHtml(id)}">${text}</mention>`
  );
}

function inline(tokens: Token[] | undefined): string {
  if (!tokens) return '';
  return tokens.map(inlineToken).join('');
}

function linkTarget(raw: string): string {
  const m = /\]\(\s*<?([^\s>)]*)/.exec(raw);
  return m ? m[1] : '';
}

function inlineToken(token: Token): string {
  switch (token.type) {
    case 'corvessaMention': {
      const m = token as MentionToken;
      return mentionHtml(m.trigger, m.label, m.id);
    }
    case 'text':
      return 'tokens' in token && token.tokens?.length ? inline(token.tokens) : escapeHtml(decodeEntities(token.text));
    case 'escape':
      return escapeHtml(decodeEntities(token.text));
    case 'strong':
      return `<b>${inline(token.tokens)}</b>`;
    case 'em':
      return `<i>${inline(token.tokens)}</i>`;
    case 'del':
      return `<s>${inline(token.tokens)}</s>`;
    case 'codespan':
      return `<code>${escapeHtml(decodeEntities(token.text))}</code>`;
    case 'br':
      return '<br>';
    case 'link': {
      const link = token as Tokens.Link;
      const inner = inline(link.tokens);
      const isAutolink = !/^\[/.test(link.raw);
      const href = isAutolink ? getSupportedMarkdownLinkHref(link.href, link.href) : getSupportedMarkdownLinkHref(linkTarget(link.raw), link.href);
      return href ? `<a href="${escapeHtml(href)}">${inner}</a>` : inner;
    }
    case 'image':
      return escapeHtml((token as Tokens.Image).text);
    case 'html':
      return escapeHtml(token.raw);
    case 'checkbox':
      return '';
    default:
      return 'tokens' in token && token.tokens ? inline(token.tokens) : escapeHtml(token.raw ?? '');
  }
}

function listItem(item: Tokens.ListItem, checkbox: boolean): string {
  const body = (item.tokens ?? [])
    .filter((t) => t.type !== 'checkbox')
    .map((t) => (t.type === 'text' ? `${inlineToken(t)}` : block(t)))
    .join('');
  const checked = checkbox && item.checked ? ' checked' : '';
  return `<li${checked}>${body}</li>`;
}

function block(token: Token): string {
  switch (token.type) {
    case 'space':
    case 'hr':
    case 'def':
      return '';
    case 'paragraph':
      return `<p>${inline(token.tokens)}</p>`;
    case 'text':
      return `<p>${inlineToken(token)}</p>`;
    case 'heading':
      return `<h${token.depth}>${inline(token.tokens)}</h${token.depth}>`;
    case 'blockquote':
      return `<blockquote>${(token.tokens ?? []).map(block).join('')}</blockquote>`;
    case 'code': {
      const lines = (token as Tokens.Code).text.split('\n');
      return `<codeblock>${lines.map((l) => `<p>${escapeHtml(l)}</p>`).join('')}</codeblock>`;
    }
    case 'list': {
      const list = token as Tokens.List;
      if (!list.ordered && list.items.length > 0 && list.items.every((i) => i.task)) {
        return `<ul data-type="checkbox">${list.items.map((i) => listItem(i, true)).join('')}</ul>`;
      }
      const tag = list.ordered ? 'ol' : 'ul';
      return `<${tag}>${list.items.map((i) => listItem(i, false)).join('')}</${tag}>`;
    }
    case 'table': {
      const table = token as Tokens.Table;
      const rows = [table.header, ...table.rows];
      return rows.map((cells) => `<p>${cells.map((c) => inline(c.tokens)).join(' ')}</p>`).join('');
    }
    case 'html':
      return `<p>${escapeHtml(token.raw.replace(/\n+$/, ''))}</p>`;
    default:
      return 'tokens' in token && token.tokens ? `<p>${inline(token.tokens)}</p>` : '';
  }
}

export function markdownToHtml(markdown: string, options: MarkdownToHtmlOptions = {}): string {
  const tokens = lexerFor(!!options.preserveSoftLineBreaks).lexer(markdown);
  return tokens.map(block).join('');
}

/** The lexer's tokens, for the support checks. */
export function lexMarkdown(markdown: string): Token[] {
  return lexerFor(false).lexer(markdown);
}
