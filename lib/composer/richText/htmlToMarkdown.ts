import { NodeHtmlMarkdown, PostProcessResult, type TranslatorConfig, type TranslatorConfigFactory, type TranslatorConfigObject } from 'node-html-markdown';
import { isWhiteSpaceOnly, tagSurround } from 'node-html-markdown/dist/utilities';
import { defaultTranslators } from 'node-html-markdown/dist/config';
import { HTMLElement, NodeType, parse, TextNode, type Node } from 'node-html-parser';

import { getAllowedRichTextHref } from './hrefs';
import { escapeHtml } from './markdownToHtml';

// The rich editor's HTML back to the stored markdown. The editor's own elements are written as markdown; anything
// else becomes its text, escaped, so a crafted paste cannot smuggle markup into a message.

const EDITOR_ELEMENTS = new Set([
  'a', 'b', 'blockquote', 'br', 'code', 'codeblock', 'del', 'em', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'hr', 'html',
  'i', 'img', 'li', 'mention', 'ol', 'p', 'pre', 's', 'script', 'span', 'strike', 'strong', 'style', 'table', 'u', 'ul',
]);
const TABLE_PARTS = new Set(['thead', 'tbody', 'tfoot', 'tr', 'td', 'th', 'caption', 'colgroup', 'col']);
const MARKS = new Set(['b', 'strong', 'i', 'em', 's', 'del', 'strike']);
const CODE_ELEMENTS = new Set(['code', 'codeblock', 'pre']);
const BLOCKS = new Set(['p', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'li', 'blockquote', 'codeblock', 'pre']);
const NBSP = '\u00a0';
const PH_OPEN = '\uE000';
const PH_CLOSE = '\uE001';

const isElement = (node: Node): node is HTMLElement => node.nodeType === NodeType.ELEMENT_NODE;
const tagOf = (node: Node): string => (isElement(node) ? (node.rawTagName ?? '').toLowerCase() : '');

function textOf(node: Node): string {
  return isElement(node) ? node.childNodes.map(textOf).join('') : node.nodeType === NodeType.TEXT_NODE ? (node as TextNode).text : '';
}

function replaceWithText(node: HTMLElement, text: string): void {
  if (!node.parentNode) return;
  node.parentNode.exchangeChild(node, new TextNode(escapeHtml(text), node.parentNode));
}

// Rule: only the editor's elements (and table parts inside a table) survive as elements.
function keepEditorElements(node: HTMLElement, inTable: boolean): void {
  for (const child of [...node.childNodes]) {
    if (!isElement(child)) continue;
    const tag = tagOf(child);
    const allowed = EDITOR_ELEMENTS.has(tag) || (inTable && TABLE_PARTS.has(tag));
    if (!allowed) {
      replaceWithText(child, textOf(child));
      continue;
    }
    keepEditorElements(child, inTable || tag === 'table');
  }
}

function unwrap(node: HTMLElement): void {
  const parent = node.parentNode;
  if (!parent) return;
  const index = parent.childNodes.indexOf(node);
  for (const c of node.childNodes) c.parentNode = parent;
  parent.childNodes.splice(index, 1, ...node.childNodes);
}

const MARK_KIND: Record<string, string> = { b: 'b', strong: 'b', i: 'i', em: 'i', s: 's', del: 's', strike: 's' };

function joinAdjacentMarks(node: HTMLElement): void {
  const kept: Node[] = [];
  for (const child of node.childNodes) {
    const previous = kept[kept.length - 1];
    const kind = MARK_KIND[tagOf(child)];
    if (kind && previous && MARK_KIND[tagOf(previous)] === kind) {
      const target = previous as HTMLElement;
      for (const c of (child as HTMLElement).childNodes) {
        c.parentNode = target;
        target.childNodes.push(c);
      }
      joinAdjacentMarks(target);
      continue;
    }
    kept.push(child);
  }
  node.childNodes = kept;
}

// Marks inside code and marks that are a mention's only child move outside it.
function normaliseMarks(node: HTMLElement): void {
  joinAdjacentMarks(node);
  for (const child of [...node.childNodes]) {
    if (!isElement(child)) continue;
    normaliseMarks(child);
    const tag = tagOf(child);
    if (tag === 'code' || tag === 'mention') {
      const only = child.childNodes.length === 1 ? child.childNodes[0] : undefined;
      if (only && isElement(only) && MARKS.has(tagOf(only))) {
        // swap: <code><b>x</b></code> -> <b><code>x</code></b>
        const mark = only;
        child.childNodes = mark.childNodes;
        for (const c of child.childNodes) c.parentNode = child;
        node.exchangeChild(child, mark);
        mark.childNodes = [child];
        child.parentNode = mark;
      } else if (tag === 'code') {
        for (const inner of [...child.querySelectorAll('*')]) if (MARKS.has(tagOf(inner))) unwrap(inner);
      }
    }
  }
}

// Marks nested over the same text are written italic outside bold outside strike: "***x***" then reads back as
// the same nesting.
const MARK_RANK: Record<string, number> = { i: 0, b: 1, s: 2 };
const MARK_TAG: Record<string, string> = { i: 'i', b: 'b', s: 's' };

function orderNestedMarks(node: HTMLElement): void {
  for (const child of node.childNodes) if (isElement(child)) orderNestedMarks(child);
  if (!MARK_KIND[tagOf(node)]) return;
  const chain: HTMLElement[] = [node];
  let inner = node;
  while (inner.childNodes.length === 1 && isElement(inner.childNodes[0]) && MARK_KIND[tagOf(inner.childNodes[0])]) {
    inner = inner.childNodes[0] as HTMLElement;
    chain.push(inner);
  }
  if (chain.length < 2) return;
  const kinds = [...new Set(chain.map((el) => MARK_KIND[tagOf(el)]))].sort((a, b) => MARK_RANK[a] - MARK_RANK[b]);
  const content = inner.childNodes;
  // The outermost element stays in its parent; the chain below it is rebuilt in order.
  node.tagName = MARK_TAG[kinds[0]];
  let parent = node;
  for (const kind of kinds.slice(1)) {
    const el = parse(`<${MARK_TAG[kind]}></${MARK_TAG[kind]}>`).firstChild as HTMLElement;
    parent.childNodes = [el];
    el.parentNode = parent;
    parent = el;
  }
  parent.childNodes = content;
  for (const c of content) c.parentNode = parent;
}

const WORD_CHAR_RE = /[\p{L}\p{N}]/u;
const STAR_MARKS = new Set(['b', 'i']);

function edgeChar(node: Node | undefined, end: 'first' | 'last'): string {
  if (!node || isElement(node)) return '';
  const text = (node as TextNode).text;
  return (end === 'first' ? text.charAt(0) : text.charAt(text.length - 1)) ?? '';
}

// "_" works only where it is not inside a word.
function canUseUnderscore(siblings: Node[], index: number): boolean {
  return !WORD_CHAR_RE.test(edgeChar(siblings[index - 1], 'last')) && !WORD_CHAR_RE.test(edgeChar(siblings[index + 1], 'first'));
}

const delimiterOf = (el: HTMLElement) => el.getAttribute('data-md-delimiter') ?? '*';
const writeWithUnderscore = (el: HTMLElement) => el.setAttribute('data-md-delimiter', '_');

function underscoreFits(el: HTMLElement): boolean {
  const siblings = el.parentNode?.childNodes ?? [];
  return canUseUnderscore(siblings, siblings.indexOf(el));
}

/**
 * Where "*" delimiters would be ambiguous, "_" is used instead (where "_" can stand, outside a word): bold inside
 * italic (its "**" would run into the italic's "*"), and every other one of bold and italic runs that touch each
 * other.
 */
function chooseMarkDelimiters(node: HTMLElement, starAncestor: HTMLElement | null = null): void {
  const siblings = node.childNodes;
  let run: number[] = [];
  const flush = () => {
    for (let k = 1; k < run.length; k += 2) {
      const el = siblings[run[k]] as HTMLElement;
      const previous = siblings[run[k - 1]] as HTMLElement;
      if (delimiterOf(el) === '_' || delimiterOf(previous) === '_') continue;
      if (canUseUnderscore(siblings, run[k])) writeWithUnderscore(el);
      else if (canUseUnderscore(siblings, run[k - 1]) && (k < 2 || delimiterOf(siblings[run[k - 2]] as HTMLElement) !== '_')) writeWithUnderscore(previous);
    }
    run = [];
  };
  siblings.forEach((child, index) => {
    const kind = isElement(child) ? MARK_KIND[tagOf(child)] : undefined;
    if (kind === 'b' && starAncestor && MARK_KIND[tagOf(starAncestor)] === 'i' && delimiterOf(starAncestor) === '*') {
      if (canUseUnderscore(siblings, index)) writeWithUnderscore(child as HTMLElement);
      else if (underscoreFits(starAncestor)) writeWithUnderscore(starAncestor);
    }
    if (kind && STAR_MARKS.has(kind)) run.push(index);
    else flush();
  });
  flush();
  for (const child of siblings) {
    if (!isElement(child)) continue;
    const star = STAR_MARKS.has(MARK_KIND[tagOf(child)] ?? '');
    chooseMarkDelimiters(child, star ? child : starAncestor);
  }
}

function topLevelBreaks(root: HTMLElement): void {
  for (const child of [...root.childNodes]) {
    if (tagOf(child) === 'br') root.exchangeChild(child, parse('<p></p>').firstChild as HTMLElement);
  }
}

interface Placeholders {
  token(kind: 'n' | 's' | 'u', index: number): string;
  restore(markdown: string): string;
}

function placeholdersFor(html: string): Placeholders {
  // A suffix that never occurs in the text keeps the placeholders unambiguous.
  let salt = '';
  while (['n', 's', 'u'].some((kind) => html.includes(`${PH_OPEN}${kind}${salt}`))) salt += 'x';
  // "u" stands for a character written as a character reference (a tab, a letter glued to a mark), by its code.
  const lost = new RegExp(`${PH_OPEN}u${salt}(\\d+)${PH_CLOSE}`, 'g');
  return {
    token: (kind, index) => `${PH_OPEN}${kind}${salt}${kind === 'u' ? index : 0}${PH_CLOSE}`,
    restore(markdown) {
      const s = `${PH_OPEN}s${salt}0${PH_CLOSE}`;
      const n = `${PH_OPEN}n${salt}0${PH_CLOSE}`;
      return markdown
        .split('\n')
        .map((line) => {
          // A space at either end of a line is written as a character reference, or markdown would drop it.
          let out = line.replace(new RegExp(`^((?:${s})+)`), (run) => '&#32;'.repeat(run.length / s.length));
          out = out.replace(new RegExp(`((?:${s})+)$`), (run) => '&#32;'.repeat(run.length / s.length));
          return out.split(s).join(' ').split(n).join(NBSP).replace(lost, (_m, code: string) => `&#${code};`);
        })
        .join('\n');
    },
  };
}

const PUNCTUATION_END_RE = /[\p{P}\p{S}]$/u;
const PUNCTUATION_START_RE = /^[\p{P}\p{S}]/u;
const WORD_START_RE = /^[\p{L}\p{N}]/u;
const WORD_END_RE = /[\p{L}\p{N}]$/u;

/**
 * A mark ending in punctuation right before a letter (or starting with it right after one) would not close (or
 * open): the neighbouring letter is written as a character reference, which keeps the delimiter flanking.
 */
function guardMarkEdges(node: HTMLElement, ph: Placeholders): void {
  const siblings = node.childNodes;
  siblings.forEach((child, i) => {
    if (!isElement(child)) return;
    if (MARK_KIND[tagOf(child)]) {
      const text = textOf(child);
      const next = siblings[i + 1];
      if (PUNCTUATION_END_RE.test(text) && next && next.nodeType === NodeType.TEXT_NODE && WORD_START_RE.test((next as TextNode).text)) {
        const t = next as TextNode;
        const first = String.fromCodePoint(t.text.codePointAt(0) ?? 0);
        t.rawText = ph.token('u', first.codePointAt(0) ?? 0) + escapeHtml(t.text.slice(first.length));
      }
      const previous = siblings[i - 1];
      if (PUNCTUATION_START_RE.test(text) && previous && previous.nodeType === NodeType.TEXT_NODE && WORD_END_RE.test((previous as TextNode).text)) {
        const t = previous as TextNode;
        const chars = Array.from(t.text);
        const last = chars.pop() ?? '';
        t.rawText = escapeHtml(chars.join('')) + ph.token('u', last.codePointAt(0) ?? 0);
      }
    }
    if (!CODE_ELEMENTS.has(tagOf(child))) guardMarkEdges(child, ph);
  });
}

// Spaces a markdown writer would collapse become placeholders, restored after conversion.
function protectSpaces(node: HTMLElement, ph: Placeholders, inCode: boolean): void {
  for (const child of node.childNodes) {
    if (isElement(child)) {
      protectSpaces(child, ph, inCode || CODE_ELEMENTS.has(tagOf(child)));
      continue;
    }
    if (inCode || child.nodeType !== NodeType.TEXT_NODE) continue;
    const text = child as TextNode;
    const raw = text.rawText.replace(/&nbsp;|&#160;|&#xa0;/gi, NBSP);
    let out = raw.replace(/\u00a0/g, ph.token('n', 0)).replace(/\t/g, ph.token('u', 9));
    out = out.replace(/ {2,}/g, (run) => ' ' + ph.token('s', 0).repeat(run.length - 1));
    const parentTag = tagOf(node);
    if (BLOCKS.has(parentTag)) {
      if (node.firstChild === child) out = out.replace(/^ /, ph.token('s', 0));
      if (node.lastChild === child) out = out.replace(/ $/, ph.token('s', 0));
    }
    text.rawText = out;
  }
}

function backtickFence(text: string): string {
  const longest = Math.max(0, ...(text.match(/`+/g) ?? []).map((r) => r.length));
  return '`'.repeat(Math.max(3, longest + 1));
}

function encodeHref(href: string): string {
  return href.replace(/[ ()"']/g, (c) => `%${c.charCodeAt(0).toString(16).toUpperCase().padStart(2, '0')}`);
}

function mentionMarkdown(node: HTMLElement): string | null {
  const trigger = node.getAttribute('data-mention-trigger') ?? '';
  const indicator = node.getAttribute('indicator') ?? trigger;
  const kind = node.getAttribute('data-mention-kind') ?? '';
  const id = node.getAttribute('data-mention-id') ?? '';
  const text = node.getAttribute('text') ?? '';
  const visible = textOf(node);
  const kinds: Record<string, string> = { '@': 'user', '+': 'file', '/': 'connector', '#': 'channel' };
  if (!trigger || kinds[trigger] !== kind || indicator !== trigger || !id) return null;
  let depth = 0;
  for (const c of id) {
    if (c === '(') depth += 1;
    if (c === ')' && --depth < 0) return null;
  }
  if (depth !== 0 || /\s/.test(id)) return null;
  if (!text.startsWith(trigger) || visible !== text) return null;
  const label = text.slice(trigger.length);
  if (label.includes(']') || label.includes('[') || label.includes('\n')) return null;
  return `{${trigger}}[${label}](${id})`;
}

// Adjacent bullet lists alternate "-" and "*", or markdown would read them as one list.
function bulletFor(list: HTMLElement | null): string {
  let index = 0;
  let node = list;
  while (node) {
    const siblings = node.parentNode?.childNodes ?? [];
    let i = siblings.indexOf(node) - 1;
    while (i >= 0 && !isElement(siblings[i]) && !(siblings[i] as TextNode).text.trim()) i -= 1;
    const previous = i >= 0 ? siblings[i] : undefined;
    if (!previous || tagOf(previous) !== 'ul') break;
    index += 1;
    node = previous as HTMLElement;
  }
  return index % 2 === 0 ? '-' : '*';
}

function isCheckboxListElement(node: HTMLElement | null | undefined): boolean {
  return !!node && tagOf(node) === 'ul' && node.getAttribute('data-type') === 'checkbox';
}

// Adjacent runs of one mark are joined first, so a mark's delimiters never need a space to stay apart.
const markTranslator = (delimiter: 'strongDelimiter' | 'emDelimiter' | 'strikeDelimiter'): TranslatorConfig => ({
  spaceIfRepeatingChar: false,
  postprocess: ({ content, options, node }) => {
    if (isWhiteSpaceOnly(content)) return PostProcessResult.RemoveNode;
    const own = delimiter === 'strikeDelimiter' ? null : node.getAttribute('data-md-delimiter');
    return tagSurround(content, own ? own.repeat(delimiter === 'strongDelimiter' ? 2 : 1) : String(options[delimiter]));
  },
});

const translators: TranslatorConfigObject = {
  'strong,b': markTranslator('strongDelimiter'),
  'em,i': markTranslator('emDelimiter'),
  'del,s,strike': markTranslator('strikeDelimiter'),
  // A heading's own trailing "#" run would be read as its closing sequence.
  'h1,h2,h3,h4,h5,h6': ({ node }) => ({
    prefix: `${'#'.repeat(+node.tagName.charAt(1))} `,
    postprocess: ({ content }) => content.replace(/(^|\s)(#+)(\s*)$/, '$1\\$2$3'),
  }),
  mention: ({ node }) => {
    const md = mentionMarkdown(node as unknown as HTMLElement);
    return md ? { content: md, noEscape: true, recurse: false } : {};
  },
  codeblock: ({ node }) => {
    const el = node as unknown as HTMLElement;
    const lines = el.childNodes.filter(isElement).length ? el.childNodes.map((c) => textOf(c)) : textOf(el).split('\n');
    const body = lines.join('\n').replace(/\u00a0/g, ' ');
    const fence = backtickFence(body);
    return { content: `${fence}\n${body}\n${fence}`, noEscape: true, recurse: false, surroundingNewlines: 2 };
  },
  a: ({ node }) => {
    const href = getAllowedRichTextHref(node.getAttribute('href'));
    if (!href) return {};
    return { prefix: '[', postfix: `](${encodeHref(href)})` };
  },
  u: {},
  img: ({ node }) => ({ content: escapeMarkdownText(node.getAttribute('alt') ?? ''), noEscape: true, recurse: false }),
  hr: { ignore: true },
  table: ({ node }) => {
    const el = node as unknown as HTMLElement;
    const rows = el.querySelectorAll('tr').map((tr) => tr.childNodes.filter(isElement).map((c) => textOf(c).trim()).join(' '));
    return { content: rows.map(escapeMarkdownText).join('\n\n'), noEscape: true, recurse: false, surroundingNewlines: 2 };
  },
  li: (ctx) => {
    const base = (defaultTranslators.li as TranslatorConfigFactory)(ctx);
    const { indentLevel, listKind, listItemNumber, options } = ctx;
    const parent = ctx.node.parentNode as unknown as HTMLElement | null;
    const level = +(indentLevel ?? 0);
    const checkbox = isCheckboxListElement(parent);
    const checked = (ctx.node as unknown as HTMLElement).hasAttribute('checked');
    const marker = listKind === 'OL' && listItemNumber !== undefined ? `${listItemNumber}. ` : `${bulletFor(parent)} `;
    return {
      ...base,
      prefix: options.indent.repeat(level) + marker + (checkbox ? (checked ? '[x] ' : '[ ] ') : ''),
    };
  },
};

export function escapeMarkdownText(text: string): string {
  return text.replace(/[\\`*_~[\]<>|]/g, '\\$&');
}

const converter = new NodeHtmlMarkdown(
  {
    bulletMarker: '-',
    emDelimiter: '*',
    strongDelimiter: '**',
    strikeDelimiter: '~~',
    codeFence: '```',
    maxConsecutiveNewlines: 2,
    useInlineLinks: false,
    globalEscape: [/[\\`*_~[\]<>|]|&(?=#?[A-Za-z0-9]+;)/g, '\\$&'],
    lineStartEscape: [/^(\s*?)(\+(?=\s)|#{1,6}(?=\s|$)|=|>|-)/gm, '$1\\$2'],
    textReplace: [
      [/^(\s*\d+)([.)])(?=\s|$)/gm, '$1\\$2'],
      [/:(?=\/\/)/g, '\\:'],
      [/\bwww\./gi, (m: string) => `${m.slice(0, 3)}\\.`] as unknown as readonly [RegExp, string],
      [/@(?=[A-Za-z0-9-]+\.[A-Za-z]{2,})/g, '\\@'],
    ],
  },
  translators,
);

/** Editor HTML -> stored markdown. */
export function htmlToMarkdown(html: string): string {
  const root = parse(html, { lowerCaseTagName: true, comment: false, blockTextElements: { script: true, style: true } });
  keepEditorElements(root, false);
  orderNestedMarks(root);
  normaliseMarks(root);
  chooseMarkDelimiters(root);
  topLevelBreaks(root);
  // Paragraphs of only no-break spaces are kept as empty lines.
  const onlyNbsp = root.childNodes.every((c) => tagOf(c) === 'p' && /^[\u00a0\s]*$/.test(textOf(c).replace(/&nbsp;/g, NBSP)));
  if (onlyNbsp) {
    const paragraphs = root.childNodes.length;
    return paragraphs <= 1 ? '' : '\n'.repeat(paragraphs - 1);
  }
  const ph = placeholdersFor(html);
  guardMarkEdges(root, ph);
  protectSpaces(root, ph, false);
  let md = converter.translate(root.toString());
  md = ph.restore(md);
  return guardIndentedCode(md);
}

// Outside fenced blocks, leading tabs and four spaces would read as indented code.
function guardIndentedCode(markdown: string): string {
  let fence: string | null = null;
  return markdown
    .split('\n')
    .map((line) => {
      const f = /^(`{3,})/.exec(line);
      if (f) {
        if (fence === null) fence = f[1];
        else if (line.startsWith(fence) && line.trim() === line.trim().replace(/[^`]/g, '')) fence = null;
        return line;
      }
      if (fence !== null) return line;
      return line.replace(/^( {0,3})\t/, '$1&#9;').replace(/^ {4}/, '&#32;   ');
    })
    .join('\n');
}

export function hasOnlyRestorableMentions(html: string): boolean {
  const root = parse(html, { lowerCaseTagName: true });
  return root.querySelectorAll('mention').every((m) => mentionMarkdown(m) !== null);
}

export function hasOnlyRestorableLinks(html: string): boolean {
  const root = parse(html, { lowerCaseTagName: true });
  return root.querySelectorAll('a').every((a) => getAllowedRichTextHref(a.getAttribute('href')) !== null);
}

export function isCheckboxList(html: string): boolean {
  const root = parse(html, { lowerCaseTagName: true });
  const first = root.childNodes.find(isElement);
  return isCheckboxListElement(first);
}
