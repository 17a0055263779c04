import { outsideInlineCode, outsideMarkdownCode } from './code';
import { CITATION_URL_PARAM } from './constants';
import { HTML_ELEMENT_SET } from './htmlElements';

const LONG_WHITESPACE_RUN = 50;
const MIDDLE_DOT_JOIN = ' \u00B7 ';
const EMPTY_PARAGRAPH = '\n\n\u200B\n\n';

function isInlineSpace(code: number): boolean {
  // Whitespace other than line breaks.
  return (
    code === 32 || code === 9 || code === 11 || code === 12 || code === 0xa0 || code === 0x1680 ||
    (code >= 0x2000 && code <= 0x200a) || code === 0x202f || code === 0x205f || code === 0x3000 || code === 0xfeff
  );
}

export function collapseLongWhitespaceRuns(text: string): string {
  let out = '';
  let last = 0;
  let i = 0;
  while (i < text.length) {
    if (!isInlineSpace(text.charCodeAt(i))) {
      i += 1;
      continue;
    }
    let j = i;
    while (j < text.length && isInlineSpace(text.charCodeAt(j))) j += 1;
    if (j - i >= LONG_WHITESPACE_RUN) {
      out += `${text.slice(last, i)} `;
      last = j;
    }
    i = j;
  }
  return last === 0 ? text : out + text.slice(last);
}

function lineStartsWithPipe(out: string): boolean {
  const start = out.lastIndexOf('\n') + 1;
  return out[start] === '|';
}

// "<br>", "<br/>" and "<br />" with the blanks around them and one following newline.
function replaceLineBreakTags(text: string): string {
  if (!/<br/i.test(text)) return text;
  let out = '';
  let i = 0;
  while (i < text.length) {
    const lt = text.indexOf('<', i);
    if (lt < 0) break;
    const m = /^<br\s*\/?>/i.exec(text.slice(lt, lt + 12));
    if (!m) {
      out += text.slice(i, lt + 1);
      i = lt + 1;
      continue;
    }
    let before = text.slice(i, lt);
    let k = before.length;
    while (k > 0 && (before[k - 1] === ' ' || before[k - 1] === '\t')) k -= 1;
    before = before.slice(0, k);
    out += before;
    let j = lt + m[0].length;
    while (j < text.length && (text[j] === ' ' || text[j] === '\t')) j += 1;
    let tookNewline = false;
    if (text[j] === '\n') {
      tookNewline = true;
      j += 1;
    }
    out += lineStartsWithPipe(out) ? MIDDLE_DOT_JOIN + (tookNewline ? '\n' : '') : '\n\n';
    i = j;
  }
  return out + text.slice(i);
}

// Whether buf[lt..] (ending with ">") is an opening, closing or self-closing tag of a standard element.
function isStandardTag(buf: string[], lt: number): boolean {
  let p = lt + 1;
  if (buf[p] === '/') p += 1;
  let name = '';
  while (p < buf.length && /[A-Za-z0-9]/.test(buf[p]) && name.length <= 10) {
    name += buf[p];
    p += 1;
  }
  if (!name || !HTML_ELEMENT_SET.has(name.toLowerCase())) return false;
  const next = buf[p];
  return next === '>' || next === '/' || next === ' ' || next === '\t' || next === '\n' || next === '\r';
}

// Removes standard element tags until none is left, in one pass: the output works as a stack, so a tag that only
// forms once an inner one is removed ("<di<b>v>") goes as well, without rescanning the text.
export function stripHtmlTags(text: string): string {
  if (!text.includes('<')) return text;
  const buf: string[] = [];
  const openers: number[] = [];
  for (const ch of text) {
    if (ch === '<') {
      openers.push(buf.length);
      buf.push(ch);
      continue;
    }
    buf.push(ch);
    if (ch !== '>' || !openers.length) continue;
    // A "<" whose first ">" closes no tag can never start one: nothing between them is removable any more.
    const lt = openers.pop() as number;
    if (isStandardTag(buf, lt)) buf.length = lt;
  }
  return buf.join('');
}

function collapseNewlineRuns(text: string): string {
  let out = '';
  let last = 0;
  let i = 0;
  while (i < text.length) {
    const nl = text.indexOf('\n', i);
    if (nl < 0) break;
    let j = nl;
    while (text[j] === '\n') j += 1;
    if (j - nl >= 3) {
      out += text.slice(last, nl) + EMPTY_PARAGRAPH;
      last = j;
    }
    i = j;
  }
  return last === 0 ? text : out + text.slice(last);
}

// Removes blanks between a citation link's closing ")" and a following "[", so adjacent citations touch.
function joinAdjacentCitations(text: string): string {
  if (!text.includes(CITATION_URL_PARAM)) return text;
  let out = '';
  let last = 0;
  let i = 0;
  while (i < text.length) {
    const close = text.indexOf(')', i);
    if (close < 0) break;
    let j = close + 1;
    while (text[j] === ' ' || text[j] === '\t') j += 1;
    if (j > close + 1 && text[j] === '[') {
      // The URL runs back to the "(" without blanks or another ")".
      let k = close - 1;
      while (k >= last && text[k] !== '(' && text[k] !== ')' && !/\s/.test(text[k])) k -= 1;
      if (k >= last && text[k] === '(' && text.slice(k, close).includes(`${CITATION_URL_PARAM}=1`)) {
        out += text.slice(last, close + 1);
        last = j;
      }
    }
    i = j > close + 1 ? j : close + 1;
  }
  return last === 0 ? text : out + text.slice(last);
}

export function cleanseMessage(text: string): string {
  if (!text) return text;
  let result = text
    .split('\n')
    .map(collapseLongWhitespaceRuns)
    .join('\n');
  result = outsideMarkdownCode(result, (part) => {
    const tagsGone = outsideInlineCode(part, (plain) => stripHtmlTags(replaceLineBreakTags(plain)));
    return collapseNewlineRuns(tagsGone);
  });
  return joinAdjacentCitations(result);
}

// With images off, "![alt](url)" becomes an escaped "!" and a plain link.
export function renderImagesAsText(text: string): string {
  return outsideMarkdownCode(text, (part) =>
    outsideInlineCode(part, (plain) => {
      let out = '';
      let last = 0;
      for (let i = plain.indexOf('!['); i >= 0; i = plain.indexOf('![', i + 2)) {
        let k = i;
        while (k > 0 && plain[k - 1] === '\\') k -= 1;
        const slashes = i - k;
        if (slashes % 2 === 1) {
          out += `${plain.slice(last, i - 1)}&#33;`;
        } else {
          out += `${plain.slice(last, i)}&#33;`;
        }
        last = i + 1;
      }
      return out + plain.slice(last);
    }),
  );
}
