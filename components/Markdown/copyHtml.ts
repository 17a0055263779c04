import type { Token, Tokens } from 'marked';

import { isAllowedImageUrl, isAllowedLinkUrl, parseMentionLink, prepareMessageMarkdown, TRANSPARENT_PIXEL_GIF } from '@/lib/markdown';

import { lexMarkdown } from './lexer';
import { sanitizeHtml } from './sanitize';

// A message as the clipboard takes it: HTML written from the same tokens and link rules the screen draws with (raw
// HTML in the markdown stays text, links and images only where the screen would follow them), sanitised once more,
// and plain text without markdown syntax, mentions as their label.

export interface CopiedMarkdown {
  html: string;
  plainText: string;
}

const ENTITY: Record<string, string> = { amp: '&', lt: '<', gt: '>', quot: '"', '#39': "'", '#33': '!' };
const decode = (text: string) => (text.includes('&') ? text.replace(/&(amp|lt|gt|quot|#39|#33);/g, (_m, name: string) => ENTITY[name]) : text);
const escape = (text: string) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;').replace(/'/g, '&#39;');

interface Out {
  html: string;
  text: string;
}

function inline(tokens: Token[] | undefined): Out {
  let html = '';
  let text = '';
  for (const token of tokens ?? []) {
    const part = inlineToken(token);
    html += part.html;
    text += part.text;
  }
  return { html, text };
}

function wrap(tag: string, inner: Out): Out {
  return { html: `<${tag}>${inner.html}</${tag}>`, text: inner.text };
}

function inlineToken(token: Token): Out {
  switch (token.type) {
    case 'strong':
      return wrap('strong', inline(token.tokens));
    case 'em':
      return wrap('em', inline(token.tokens));
    case 'del':
      return wrap('del', inline(token.tokens));
    case 'codespan': {
      const code = decode((token as Tokens.Codespan).text);
      return { html: `<code>${escape(code)}</code>`, text: code };
    }
    case 'br':
      return { html: '<br>', text: '\n' };
    case 'link': {
      const link = token as Tokens.Link;
      const label = inline(link.tokens);
      // A mention is a label for the reader, not a place to go outside this app.
      if (parseMentionLink(link.href) || !isAllowedLinkUrl(link.href) || !/^(https?|mailto|tel):/i.test(link.href)) return label;
      return { html: `<a href="${escape(link.href)}">${label.html}</a>`, text: label.text };
    }
    case 'image': {
      const image = token as Tokens.Image;
      if (!isAllowedImageUrl(image.href, TRANSPARENT_PIXEL_GIF) || image.href === TRANSPARENT_PIXEL_GIF) return { html: escape(image.text), text: image.text };
      return { html: `<img src="${escape(image.href)}" alt="${escape(image.text)}">`, text: image.text };
    }
    case 'inlineMath': {
      const tex = (token as unknown as { text: string }).text;
      return { html: `<code>${escape(tex)}</code>`, text: tex };
    }
    case 'escape':
    case 'text': {
      const t = token as Tokens.Text;
      if (t.tokens?.length) return inline(t.tokens);
      const value = decode(t.text);
      return { html: escape(value), text: value };
    }
    default:
      // Raw HTML and anything unknown: its source as text, as on screen.
      return { html: escape(token.raw), text: token.raw };
  }
}

function blocks(tokens: Token[]): Out[] {
  const out: Out[] = [];
  for (const token of tokens) {
    const part = block(token);
    if (part) out.push(part);
  }
  return out;
}

const joinBlocks = (parts: Out[], separator = '\n\n'): Out => ({ html: parts.map((p) => p.html).join(''), text: parts.map((p) => p.text).join(separator) });

function block(token: Token): Out | null {
  switch (token.type) {
    case 'space':
      return null;
    case 'paragraph':
      return wrap('p', inline((token as Tokens.Paragraph).tokens));
    case 'text': {
      const t = token as Tokens.Text;
      return t.tokens ? inline(t.tokens) : { html: escape(decode(t.text)), text: decode(t.text) };
    }
    case 'heading': {
      const h = token as Tokens.Heading;
      return wrap(`h${Math.min(Math.max(h.depth, 1), 6)}`, inline(h.tokens));
    }
    case 'hr':
      return { html: '<hr>', text: '' };
    case 'blockquote':
      return wrap('blockquote', joinBlocks(blocks((token as Tokens.Blockquote).tokens)));
    case 'list': {
      const list = token as Tokens.List;
      const start = typeof list.start === 'number' ? list.start : 1;
      const items = list.items.map((item, index) => {
        const inner = joinBlocks(blocks(item.tokens.filter((t) => t.type !== 'checkbox')), '\n');
        const box = item.task ? (item.checked ? '\u2611 ' : '\u2610 ') : '';
        const marker = list.ordered ? `${start + index}. ` : '\u2022 ';
        return { html: `<li>${escape(box)}${inner.html}</li>`, text: `${item.task ? box : marker}${inner.text}` };
      });
      const tag = list.ordered ? 'ol' : 'ul';
      const startAttr = list.ordered && start !== 1 ? ` start="${start}"` : '';
      return { html: `<${tag}${startAttr}>${items.map((i) => i.html).join('')}</${tag}>`, text: items.map((i) => i.text).join('\n') };
    }
    case 'code': {
      const code = token as Tokens.Code;
      return codeBlock(code.text, (code.lang ?? '').split(/\s+/)[0]);
    }
    case 'table': {
      const table = token as Tokens.Table;
      const cell = (c: Tokens.TableCell, tag: 'th' | 'td') => {
        const inner = inline(c.tokens);
        return { html: `<${tag}>${inner.html}</${tag}>`, text: inner.text };
      };
      const head = table.header.map((c) => cell(c, 'th'));
      const rows = table.rows.map((row) => row.map((c) => cell(c, 'td')));
      const html = `<table><thead><tr>${head.map((c) => c.html).join('')}</tr></thead><tbody>${rows.map((r) => `<tr>${r.map((c) => c.html).join('')}</tr>`).join('')}</tbody></table>`;
      return { html, text: [head, ...rows].map((r) => r.map((c) => c.text).join('\t')).join('\n') };
    }
    case 'blockMath': {
      const tex = (token as unknown as { text: string }).text;
      return { html: `<pre><code>${escape(tex)}</code></pre>`, text: tex };
    }
    default:
      return { html: `<p>${escape(token.raw.trim())}</p>`, text: token.raw.trim() };
  }
}

function codeBlock(code: string, language: string): Out {
  const lang = /^[\w+#.-]+$/.test(language) ? ` class="language-${language}"` : '';
  return { html: `<pre><code${lang}>${escape(code)}</code></pre>`, text: code };
}

export function markdownForClipboard(markdown: string): CopiedMarkdown {
  const prepared = prepareMessageMarkdown(markdown);
  const parts: Out[] = [];
  for (const segment of prepared.segments) {
    if (segment.type === 'code') parts.push(codeBlock(segment.content, segment.language));
    else parts.push(...blocks(lexMarkdown(segment.content)));
  }
  const joined = joinBlocks(parts);
  return { html: sanitizeHtml(joined.html), plainText: joined.text.replace(/\n{3,}/g, '\n\n').trim() };
}
