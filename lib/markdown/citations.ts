import { outsideMarkdownCode } from './code';
import {
  CITATION_LINK_HOST,
  CITATION_LINK_QUERY_KEY,
  CITATION_PREFIX,
  CITATION_URL_PARAM,
  GROUNDING_REDIRECT_HOST,
  GROUNDING_REDIRECT_PATH,
} from './constants';

export type CitationNumberMap = ReadonlyMap<string, number>;

export function isCitationUrl(url: string): boolean {
  if (!url.includes(CITATION_URL_PARAM) && !url.includes(GROUNDING_REDIRECT_PATH)) return false;
  try {
    const parsed = new URL(url);
    if (parsed.searchParams.has(CITATION_URL_PARAM)) return true;
    return parsed.hostname === GROUNDING_REDIRECT_HOST && parsed.pathname.startsWith(GROUNDING_REDIRECT_PATH);
  } catch {
    return url.includes(`${CITATION_URL_PARAM}=`);
  }
}

export function withCitationParam(url: string): string {
  try {
    const parsed = new URL(url);
    parsed.searchParams.set(CITATION_URL_PARAM, '1');
    return parsed.toString();
  } catch {
    return `${url}${url.includes('?') ? '&' : '?'}${CITATION_URL_PARAM}=1`;
  }
}

function stripParamTextually(url: string): string {
  const re = new RegExp(`([?&])${CITATION_URL_PARAM}=[^&#]*(&?)`);
  return url
    .replace(re, (_m, sep: string, amp: string) => (amp ? sep : ''))
    .replace('?&', '?')
    .replace(/[?&](#|$)/, '$1');
}

export function stripCitationParam(url: string): string {
  if (!url.includes(CITATION_URL_PARAM)) return url;
  try {
    const parsed = new URL(url);
    if (!parsed.searchParams.has(CITATION_URL_PARAM)) return url;
    parsed.searchParams.delete(CITATION_URL_PARAM);
    return parsed.toString();
  } catch {
    return stripParamTextually(url);
  }
}

export function normalizeCitationUrl(url: string): string {
  let out = url.toLowerCase();
  const hash = out.indexOf('#');
  if (hash >= 0) out = out.slice(0, hash);
  out = stripParamTextually(out).replace('?&', '?');
  if (out.endsWith('?')) out = out.slice(0, -1);
  return out;
}

export function buildCitationLink(target: string): string {
  return `${CITATION_PREFIX}${CITATION_LINK_HOST}?${CITATION_LINK_QUERY_KEY}=${encodeURIComponent(target)}`;
}

export interface MarkdownLinkMatch {
  start: number;
  end: number;
  text: string;
  url: string;
  image: boolean;
}

// Markdown links "[text](url)" with a text without nested brackets and a url without blanks or parentheses.
// Each "[" looks ahead at most to its "]" so the scan stays linear.
export function findMarkdownLinks(text: string): MarkdownLinkMatch[] {
  const found: MarkdownLinkMatch[] = [];
  let i = text.indexOf('[');
  while (i >= 0) {
    let j = i + 1;
    while (j < text.length && text[j] !== ']' && text[j] !== '[' && text[j] !== '\n') {
      if (text[j] === '\\' && text[j + 1] === ']') j += 1;
      j += 1;
    }
    if (text[j] === ']' && text[j + 1] === '(') {
      let k = j + 2;
      while (k < text.length && text[k] !== ')' && text[k] !== '(' && !/\s/.test(text[k])) k += 1;
      if (text[k] === ')') {
        const image = i > 0 && text[i - 1] === '!';
        found.push({ start: image ? i - 1 : i, end: k + 1, text: text.slice(i + 1, j), url: text.slice(j + 2, k), image });
        i = text.indexOf('[', k + 1);
        continue;
      }
    }
    i = text.indexOf('[', text[j] === '[' ? j : i + 1);
  }
  return found;
}

function replaceLinks(text: string, fn: (link: MarkdownLinkMatch) => string | undefined): string {
  const links = findMarkdownLinks(text);
  if (!links.length) return text;
  let out = '';
  let last = 0;
  for (const link of links) {
    const replacement = fn(link);
    if (replacement === undefined) continue;
    out += text.slice(last, link.start) + replacement;
    last = link.end;
  }
  return out + text.slice(last);
}

export function buildCitationNumberMap(segments: readonly { type: string; content: string }[]): Map<string, number> {
  const map = new Map<string, number>();
  for (const segment of segments) {
    if (segment.type === 'code') continue;
    for (const link of findMarkdownLinks(segment.content)) {
      if (link.image || !isCitationUrl(link.url)) continue;
      const key = normalizeCitationUrl(link.url);
      if (!map.has(key)) map.set(key, map.size + 1);
    }
  }
  return map;
}

export function preprocessCitations(text: string, map?: CitationNumberMap): string {
  if (!text.includes('](')) return text;
  const own = new Map<string, number>();
  return replaceLinks(text, (link) => {
    if (link.image || !isCitationUrl(link.url)) return undefined;
    const key = normalizeCitationUrl(link.url);
    let n = map ? map.get(key) : own.get(key);
    if (n === undefined) {
      if (map) return undefined;
      n = own.size + 1;
      own.set(key, n);
    }
    return `[\\[${n}\\]](${buildCitationLink(stripCitationParam(link.url))})`;
  });
}

export function stripCitationLinksFromMarkdownCode(text: string): string {
  return replaceLinks(text, (link) => (!link.image && isCitationUrl(link.url) ? '' : undefined));
}

const INTERNAL_ID = String.raw`src_(?:[0-9a-fA-F]{16}|\d+(?:\.\d+)+)`;
const INTERNAL_MARKER_RE = new RegExp(String.raw`\[${INTERNAL_ID}(?:\s*,\s*${INTERNAL_ID})*\]`, 'g');

export function stripInternalCitationMarkers(text: string): string {
  if (!text.includes('[src_')) return text;
  const stripped = text.replace(INTERNAL_MARKER_RE, '');
  // One pass over blank runs: dropped before punctuation, else collapsed to one space.
  let out = '';
  let i = 0;
  while (i < stripped.length) {
    const c = stripped[i];
    if (c !== ' ' && c !== '\t') {
      out += c;
      i += 1;
      continue;
    }
    let j = i;
    while (stripped[j] === ' ' || stripped[j] === '\t') j += 1;
    if (!'.,;:!?'.includes(stripped[j] ?? 'x')) out += j - i > 1 ? ' ' : c;
    i = j;
  }
  return out;
}

// "```[1](…)" or "``` [ref:x]" on a fence line: the fence, a newline, then the citations.
export function normalizeFenceClosingsWithTrailingCitations(text: string): string {
  if (!text.includes('``') && !text.includes('~~')) return text;
  return text
    .split('\n')
    .map((line) => {
      const m = /^(\s{0,3}(?:`{3,}|~{3,}))(.+)$/.exec(line);
      if (!m) return line;
      const rest = m[2].trim();
      if (/^[A-Za-z0-9_.#+-]+$/.test(rest)) return line;
      const links = findMarkdownLinks(rest);
      const onlyCitations =
        links.length > 0 &&
        links.every((l) => !l.image && (isCitationUrl(l.url) || l.url.startsWith(CITATION_PREFIX))) &&
        replaceLinks(rest, () => '').trim() === '';
      const onlyRefs = /^(?:\[ref:[^\]\n]*\]\s*)+$/.test(rest);
      return onlyCitations || onlyRefs ? `${m[1]}\n${rest}` : line;
    })
    .join('\n');
}

export { outsideMarkdownCode };
