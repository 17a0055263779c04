import { outsideInlineCode, outsideMarkdownCode, utf8Length } from './code';
import { CITATION_PREFIX, MEMORY_CITATION_HOST } from './constants';

export type MemoryCitation =
  | { kind: 'segment' | 'chapter'; ref: string; number: number }
  | { kind: 'message'; ref: string; id: string }
  | { kind: 'page'; ref: string; key: string };

const UUID_RE = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
const PAGE_WORD_RE = /^(?:[\p{L}\p{N}\p{M}#+&])+$/u;
const MAX_PAGE_KEY_BYTES = 128;

function isPageKey(key: string): boolean {
  if (!key || utf8Length(key) > MAX_PAGE_KEY_BYTES) return false;
  if (key.normalize('NFKC') !== key) return false;
  if (!/[\p{L}\p{N}]/u.test(key)) return false;
  return key.split('-').every((word) => PAGE_WORD_RE.test(word));
}

export function parseMemoryCitation(ref: string): MemoryCitation | undefined {
  const text = ref.trim();
  const m = /^([scmp]):(.+)$/.exec(text);
  if (!m) return undefined;
  const [, kind, value] = m;
  if (kind === 's' || kind === 'c') {
    if (!/^\d+$/.test(value)) return undefined;
    return { kind: kind === 's' ? 'segment' : 'chapter', ref: `${kind}:${value}`, number: Number(value) };
  }
  if (kind === 'm') {
    if (!UUID_RE.test(value)) return undefined;
    const id = value.toLowerCase();
    return { kind: 'message', ref: `m:${id}`, id };
  }
  return isPageKey(value) ? { kind: 'page', ref: `p:${value}`, key: value } : undefined;
}

export function buildMemoryCitationLink(ref: string): string {
  return `${CITATION_PREFIX}${MEMORY_CITATION_HOST}?ref=${encodeURIComponent(ref)}`;
}

export function memoryCitationFromLink(link: string): MemoryCitation | undefined {
  const rest = link.startsWith(CITATION_PREFIX) ? link.slice(CITATION_PREFIX.length) : link;
  const head = `${MEMORY_CITATION_HOST}?`;
  if (!rest.startsWith(head)) return undefined;
  const ref = new URLSearchParams(rest.slice(head.length)).get('ref');
  return ref ? parseMemoryCitation(ref) : undefined;
}

function escapeLabel(label: string): string {
  return label.replace(/[\\[\]]/g, (c) => `\\${c}`);
}

function linkList(plain: string, messageLabel: string): string {
  if (!plain.includes(':')) return plain;
  // "[a, b]" not followed by "(": each entry must be a memory reference.
  return plain.replace(/\[([^[\]\n]{3,2000})\](?!\()/g, (whole, inner: string) => {
    const refs = inner.split(',').map((entry) => parseMemoryCitation(entry));
    if (refs.some((r) => !r)) return whole;
    return (refs as MemoryCitation[])
      .map((r) => `[${r.kind === 'message' ? escapeLabel(messageLabel) : escapeLabel(r.ref)}](${buildMemoryCitationLink(r.ref)})`)
      .join('');
  });
}

export function linkMemoryCitations(markdown: string, messageLabel: string): string {
  return outsideMarkdownCode(markdown, (part) => outsideInlineCode(part, (plain) => linkList(plain, messageLabel)));
}
