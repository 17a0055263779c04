import { outsideIndentedCode } from './code';

const MAX_DESTINATION_SCAN = 512;
const TRAILING_PUNCTUATION = new Set(['.', ',', ';', ':', '!', '?', '"', "'", '*', '_', '~']);

function isUrlChar(ch: string): boolean {
  return ch > ' ' && ch !== '<' && ch !== '>' && ch !== '`' && ch !== '"' && ch.charCodeAt(0) !== 0x7f;
}

function trimUrlEnd(url: string): string {
  let end = url.length;
  for (;;) {
    const ch = url[end - 1];
    if (TRAILING_PUNCTUATION.has(ch)) {
      end -= 1;
      continue;
    }
    if (ch === ')' || ch === ']') {
      const open = ch === ')' ? '(' : '[';
      let balance = 0;
      for (let i = 0; i < end; i += 1) {
        if (url[i] === open) balance += 1;
        else if (url[i] === ch) balance -= 1;
      }
      if (balance < 0) {
        end -= 1;
        continue;
      }
    }
    break;
  }
  return url.slice(0, end);
}

function startsUrl(text: string, i: number): boolean {
  const head = text.slice(i, i + 8).toLowerCase();
  return head.startsWith('http://') || head.startsWith('https://');
}

// Skips a markdown link or image starting at "[" (returns the index after it), else -1.
function skipLink(text: string, i: number): number {
  let j = i + 1;
  while (j < text.length && text[j] !== ']' && text[j] !== '[' && !(text[j] === '\n' && text[j + 1] === '\n')) {
    if (text[j] === '\\' && text[j + 1] === ']') j += 1;
    j += 1;
  }
  if (text[j] !== ']') return -1;
  if (text[j + 1] !== '(') return j + 1;
  let k = j + 2;
  let depth = 0;
  // A destination is short; the bound keeps a run of unclosed links from rescanning the line.
  const limit = Math.min(text.length, k + MAX_DESTINATION_SCAN);
  while (k < limit && text[k] !== '\n') {
    if (text[k] === '(') depth += 1;
    else if (text[k] === ')') {
      if (depth === 0) return k + 1;
      depth -= 1;
    }
    k += 1;
  }
  return j + 1;
}

function linkifyPlain(text: string): string {
  let out = '';
  let last = 0;
  let i = 0;
  while (i < text.length) {
    const ch = text[i];
    if (ch === '`') {
      let n = 0;
      while (text[i + n] === '`') n += 1;
      if (n <= 3) {
        const fence = '`'.repeat(n);
        let j = i + n;
        let close = -1;
        while (j < text.length) {
          if (text[j] === '\n' && /^\n[ \t]*\n/.test(text.slice(j, j + 40))) break;
          if (text.startsWith(fence, j) && text[j + n] !== '`' && text[j - 1] !== '`') {
            close = j + n;
            break;
          }
          j += 1;
        }
        i = close > 0 ? close : i + n;
      } else i += n;
      continue;
    }
    if (ch === '[') {
      const after = skipLink(text, i);
      i = after > 0 ? after : i + 1;
      continue;
    }
    if (ch === '<') {
      const close = text.indexOf('>', i);
      if (close > 0 && startsUrl(text, i + 1) && !/\s/.test(text.slice(i + 1, close))) {
        i = close + 1;
        continue;
      }
      i += 1;
      continue;
    }
    if ((ch === 'h' || ch === 'H') && startsUrl(text, i) && !/[A-Za-z0-9]/.test(text[i - 1] ?? ' ') && text[i - 1] !== '(' ) {
      let j = i;
      while (j < text.length && isUrlChar(text[j])) j += 1;
      const url = trimUrlEnd(text.slice(i, j));
      if (/^https?:\/\/[^/?#\s]/i.test(url)) {
        out += `${text.slice(last, i)}<${url}>`;
        last = i + url.length;
        i = last;
        continue;
      }
      i = j;
      continue;
    }
    i += 1;
  }
  return last === 0 ? text : out + text.slice(last);
}

export function linkifyBareUrls(text: string): string {
  if (!/https?:\/\//i.test(text)) return text;
  return outsideIndentedCode(text, linkifyPlain);
}
