import { preprocessCitations, type CitationNumberMap } from './citations';
import { PREPROCESS_CACHE_MAX_CHARS, PREPROCESS_CACHE_MAX_ENTRIES } from './constants';
import { linkifyBareUrls } from './linkify';
import { normalizeBlockMathSpacing, normalizeMathDelimiters } from './math';
import { preprocessMentions } from './mentions';

export function preprocessMarkdown(text: string, citationNumberMap?: CitationNumberMap): string {
  let out = linkifyBareUrls(text);
  out = normalizeMathDelimiters(out);
  out = preprocessMentions(out);
  out = preprocessCitations(out, citationNumberMap);
  return normalizeBlockMathSpacing(out);
}

// Maps are told apart by identity: each gets a small number of its own.
const mapIds = new WeakMap<object, number>();
let nextMapId = 1;

function mapKey(map: CitationNumberMap | undefined): number {
  if (!map) return 0;
  let id = mapIds.get(map);
  if (id === undefined) {
    id = nextMapId;
    nextMapId += 1;
    mapIds.set(map, id);
  }
  return id;
}

interface CacheEntry {
  output: string;
  size: number;
}

// Insertion order is age order: a hit is re-inserted at the newest end.
const cache = new Map<string, CacheEntry>();
let cachedChars = 0;

export function preprocessMarkdownCached(text: string, citationNumberMap?: CitationNumberMap): string {
  const key = `${mapKey(citationNumberMap)}\u0000${text}`;
  const hit = cache.get(key);
  if (hit) {
    cache.delete(key);
    cache.set(key, hit);
    return hit.output;
  }
  const output = preprocessMarkdown(text, citationNumberMap);
  const size = text.length + output.length;
  if (size > PREPROCESS_CACHE_MAX_CHARS) return output;
  while (cache.size >= PREPROCESS_CACHE_MAX_ENTRIES || cachedChars + size > PREPROCESS_CACHE_MAX_CHARS) {
    const oldest = cache.keys().next().value as string;
    cachedChars -= (cache.get(oldest) as CacheEntry).size;
    cache.delete(oldest);
  }
  cache.set(key, { output, size });
  cachedChars += size;
  return output;
}

export function preprocessCacheStats(): { entries: number; chars: number } {
  return { entries: cache.size, chars: cachedChars };
}

export function clearPreprocessCache(): void {
  cache.clear();
  cachedChars = 0;
}
