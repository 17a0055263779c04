import { MIN_FILES_QUERY_LENGTH, MIN_SUBSTRING_QUERY_LENGTH, SEARCH_MAX_LENGTH } from './constants';
import type { SearchContext, SearchFilters } from './types';

export function codePointLength(text: string): number {
  return Array.from(text).length;
}

export function graphemeLength(text: string): number {
  const Segmenter = (Intl as { Segmenter?: new (locale?: string, options?: { granularity: 'grapheme' }) => { segment(text: string): Iterable<unknown> } }).Segmenter;
  if (!Segmenter) return codePointLength(text);
  return Array.from(new Segmenter(undefined, { granularity: 'grapheme' }).segment(text)).length;
}

export function clampSearchQuery(text: string): string {
  const points = Array.from(text);
  return points.length > SEARCH_MAX_LENGTH ? points.slice(0, SEARCH_MAX_LENGTH).join('') : text;
}

// Runs of anything but letters and decimal digits separate words.
const SEPARATORS = /[^\p{L}\p{Nd}]+/u;

export function normalizePeopleQuery(text: string): string {
  return text
    .split(SEPARATORS)
    .filter((part) => part !== '')
    .join(' ');
}

function wordsOf(text: string): string[] {
  return normalizePeopleQuery(text.toLowerCase()).split(' ').filter(Boolean);
}

/** Whether every word of the query is found in one of the values (a one-letter word must be a whole word). */
export function matchesPeopleQuery(values: readonly (string | null | undefined)[], query: string): boolean {
  const words = wordsOf(query);
  if (words.length === 0) return false;
  const valueWords = values.filter((v): v is string => typeof v === 'string' && v !== '').map(wordsOf);
  return words.every((word) =>
    valueWords.some((value) => (codePointLength(word) === 1 ? value.includes(word) : value.join(' ').includes(word))),
  );
}

/** The query as it is sent: trimmed, and for people and artifacts reduced to its words. */
export function searchQueryFor(context: SearchContext, query: string): string {
  const trimmed = query.trim();
  return context === 'people' || context === 'artifacts' ? normalizePeopleQuery(trimmed) : trimmed;
}

export function minimumQueryLength(context: SearchContext, filters?: SearchFilters): number {
  switch (context) {
    case 'messages':
      return 0;
    case 'chats':
      return filters?.chats?.scope === 'DISCOVER' ? 0 : MIN_SUBSTRING_QUERY_LENGTH;
    case 'people':
      return MIN_SUBSTRING_QUERY_LENGTH;
    case 'artifacts':
      return MIN_FILES_QUERY_LENGTH;
  }
}

/** A non-empty query (as sent) below the context's minimum length. */
export function isSearchQueryTooShort(context: SearchContext, query: string, filters?: SearchFilters): boolean {
  const sent = searchQueryFor(context, query);
  return sent !== '' && codePointLength(sent) < minimumQueryLength(context, filters);
}
