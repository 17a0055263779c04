import { withCitationParam } from './citations';
import { MAX_LINKS_PER_POSITION } from './constants';

export interface GroundingSource {
  id?: string;
  url?: string;
  type?: string;
  title?: string;
  label?: string;
  filename?: string;
}

export interface GroundingCitation {
  sourceIds?: string[];
  startIndex?: number;
  endIndex?: number;
  offsetUnit?: string;
  text?: string;
  citedText?: string;
  contentBlockIndex?: number;
}

export interface GroundingMetadata {
  sources?: GroundingSource[];
  citations?: GroundingCitation[];
}

export interface GroundingTextItem {
  type: string;
  text?: string;
  msgType?: string;
  contentBlockIndex?: number;
  [key: string]: unknown;
}

const FINAL_TEXT_MARKER = 'final_text_marker';
const SENTENCE_END = new Set(['.', '!', '?']);
const CLOSERS = new Set(['"', "'", ')', ']', '}', '\u201D', '\u2019']);
const NO_SPACE_AFTER = new Set(['.', '!', '?', ',', ';', ':', ...CLOSERS]);

function asMetadata(value: unknown): GroundingMetadata | undefined {
  if (!value || typeof value !== 'object') return undefined;
  return value as GroundingMetadata;
}

function sourceTitle(source: GroundingSource): string {
  let title = source.title || source.label || source.filename || '';
  if (!title) {
    try {
      title = new URL(source.url as string).hostname.replace(/^www\./i, '');
    } catch {
      title = '';
    }
  }
  if (!title) title = source.url as string;
  return title.replace(/[\\\]]/g, (c) => `\\${c}`);
}

function sourceLink(source: GroundingSource): string {
  return `[${sourceTitle(source)}](${withCitationParam(source.url as string)})`;
}

// UTF-16 index to UTF-8 byte offset, and back (a byte inside a character rounds up to the next character).
class ByteIndex {
  private readonly bytes: number[] = [0];

  constructor(private readonly text: string) {
    let total = 0;
    for (let i = 0; i < text.length; i += 1) {
      const c = text.charCodeAt(i);
      if (c < 0x80) total += 1;
      else if (c < 0x800) total += 2;
      else if (c >= 0xd800 && c <= 0xdbff && i + 1 < text.length) {
        total += 4;
        this.bytes.push(total);
        i += 1;
      } else total += 3;
      this.bytes.push(total);
    }
  }

  toChar(byteOffset: number): number {
    let lo = 0;
    let hi = this.bytes.length - 1;
    if (byteOffset >= this.bytes[hi]) return this.text.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (this.bytes[mid] < byteOffset) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }
}

function nearestOccurrence(text: string, quote: string, start: number | undefined): number | undefined {
  let best: number | undefined;
  for (let at = text.indexOf(quote); at >= 0; at = text.indexOf(quote, at + 1)) {
    if (start === undefined) return at;
    if (best === undefined || Math.abs(at - start) < Math.abs(best - start)) best = at;
    if (at > start) break;
  }
  return best;
}

function resolveEnd(text: string, citation: GroundingCitation, bytes: boolean): number | undefined {
  const unit = citation.offsetUnit ?? '';
  const quote = citation.text || citation.citedText || '';
  const index = bytes ? new ByteIndex(text) : undefined;
  const start = typeof citation.startIndex === 'number' ? (index ? index.toChar(citation.startIndex) : citation.startIndex) : undefined;
  const end = typeof citation.endIndex === 'number' ? (index ? index.toChar(citation.endIndex) : citation.endIndex) : undefined;
  if (end !== undefined && (unit === '' || unit === FINAL_TEXT_MARKER)) {
    const from = start ?? 0;
    if (from <= end && end <= text.length && (!quote || text.slice(from, end) === quote)) return end;
  }
  if (quote) {
    if (unit === 'provider' && start !== undefined) {
      const byteStart = new ByteIndex(text).toChar(start);
      if (text.startsWith(quote, byteStart)) return byteStart + quote.length;
    }
    if (start !== undefined && text.startsWith(quote, start)) return start + quote.length;
    const at = nearestOccurrence(text, quote, start);
    return at === undefined ? undefined : at + quote.length;
  }
  if (unit === FINAL_TEXT_MARKER && end !== undefined && end <= text.length) return end;
  return undefined;
}

function adjustPosition(text: string, pos: number): number {
  let q = pos;
  while (q < text.length && /\s/.test(text[q])) q += 1;
  if (!SENTENCE_END.has(text[q])) return pos;
  let p = q + 1;
  while (p < text.length && CLOSERS.has(text[p])) p += 1;
  return p;
}

function insertLinks(text: string, placements: { pos: number; link: string }[]): string {
  const byPos = new Map<number, string[]>();
  for (const { pos, link } of placements) {
    const at = adjustPosition(text, Math.max(0, Math.min(pos, text.length)));
    const list = byPos.get(at) ?? [];
    if (!list.includes(link) && list.length < MAX_LINKS_PER_POSITION) list.push(link);
    byPos.set(at, list);
  }
  let out = text;
  for (const at of [...byPos.keys()].sort((a, b) => b - a)) {
    const before = out[at - 1];
    const space = at === 0 || (before !== undefined && !NO_SPACE_AFTER.has(before) && !/\s/.test(before)) ? ' ' : '';
    out = out.slice(0, at) + space + (byPos.get(at) as string[]).join('') + out.slice(at);
  }
  return out;
}

function isTextItem(item: GroundingTextItem): boolean {
  return item.type === 'text' && typeof item.text === 'string';
}

function blockIndexOf(item: GroundingTextItem, position: number): number {
  if (typeof item.contentBlockIndex === 'number') return item.contentBlockIndex;
  if (typeof item.streamIndex === 'number') return item.streamIndex;
  return position;
}

function sourceLinksOf(sources: GroundingSource[]): string[] {
  const seen = new Set<string>();
  const links: string[] = [];
  for (const source of sources) {
    if (!source.url || source.type === 'image' || seen.has(source.url)) continue;
    seen.add(source.url);
    links.push(sourceLink(source));
  }
  return links;
}

interface Joined {
  text: string;
  items: { index: number; from: number; to: number }[];
}

function joinItems(items: GroundingTextItem[], indices: number[]): Joined {
  let text = '';
  const spans: Joined['items'] = [];
  for (const index of indices) {
    const from = text.length;
    text += items[index].text as string;
    spans.push({ index, from, to: text.length });
  }
  return { text, items: spans };
}

export function applyGroundingCitationsToTextParts<T extends GroundingTextItem>(items: T[], metadataValue: unknown): T[] {
  const metadata = asMetadata(metadataValue);
  const textIndices = items.map((item, index) => (isTextItem(item) ? index : -1)).filter((index) => index >= 0);
  if (!metadata || !textIndices.length) return items;
  const sources = (metadata.sources ?? []).filter((s) => s && typeof s.url === 'string' && s.url);
  const lastText = textIndices[textIndices.length - 1];
  const placements = new Map<number, { pos: number; link: string }[]>();
  const place = (index: number, pos: number, link: string) => {
    const list = placements.get(index) ?? [];
    list.push({ pos, link });
    placements.set(index, list);
  };
  const appendAll = (links: string[]) => {
    for (const link of links) place(lastText, (items[lastText].text as string).length, link);
  };
  const citations = metadata.citations ?? [];
  if (!citations.length) {
    appendAll(sourceLinksOf(sources));
  } else {
    const byKey = new Map<string, GroundingSource>();
    for (const source of sources) byKey.set(source.id || (source.url as string), source);
    const all = joinItems(items, textIndices);
    const answer = joinItems(items, textIndices.filter((i) => !items[i].msgType || items[i].msgType === 'answer'));
    let placedAny = false;
    for (const citation of citations) {
      const seen = new Set<string>();
      const links: string[] = [];
      for (const id of citation.sourceIds ?? []) {
        const source = byKey.get(id);
        if (!source || seen.has(source.url as string)) continue;
        seen.add(source.url as string);
        links.push(sourceLink(source));
      }
      if (!links.length) continue;
      let target: { index: number; pos: number } | undefined;
      if (typeof citation.contentBlockIndex === 'number' && citation.offsetUnit !== FINAL_TEXT_MARKER) {
        for (const index of textIndices) {
          if (blockIndexOf(items[index], index) !== citation.contentBlockIndex) continue;
          const end = resolveEnd(items[index].text as string, citation, false);
          if (end !== undefined) {
            target = { index, pos: end };
            break;
          }
        }
      } else {
        const joined = citation.offsetUnit === FINAL_TEXT_MARKER ? answer : all;
        const end = resolveEnd(joined.text, citation, citation.offsetUnit === FINAL_TEXT_MARKER);
        const span = end === undefined ? undefined : joined.items.find((s) => end >= s.from && end <= s.to);
        if (span && end !== undefined) target = { index: span.index, pos: end - span.from };
      }
      if (target) {
        placedAny = true;
        for (const link of links) place(target.index, target.pos, link);
      } else {
        for (const link of links) place(lastText, (items[lastText].text as string).length, link);
      }
    }
    if (!placedAny) {
      placements.clear();
      appendAll(sourceLinksOf(sources));
    }
  }
  if (!placements.size) return items;
  return items.map((item, index) => {
    const list = placements.get(index);
    return list ? { ...item, text: insertLinks(item.text as string, list) } : item;
  });
}

export function applyGroundingCitationsToMarkdown(text: string, metadata: unknown): string {
  const [item] = applyGroundingCitationsToTextParts([{ type: 'text', text }], metadata);
  return item.text as string;
}
