import { useSyncExternalStore } from 'react';

import { RecentSearchesStore } from '@/lib/storage';

import { MAX_RECENT_SEARCHES } from './constants';

/** The list after recording a query: trimmed, first, earlier copies that differ only in case dropped. */
export function withRecentSearch(list: readonly string[], query: string): string[] {
  const text = query.trim();
  if (!text) return [...list];
  const lower = text.toLowerCase();
  return [text, ...list.filter((item) => item.toLowerCase() !== lower)].slice(0, MAX_RECENT_SEARCHES);
}

function read(): string[] {
  try {
    const stored = RecentSearchesStore.getItem();
    return Array.isArray(stored) ? stored.filter((item): item is string => typeof item === 'string').slice(0, MAX_RECENT_SEARCHES) : [];
  } catch {
    return [];
  }
}

function write(list: string[]): void {
  try {
    RecentSearchesStore.setItem(list);
  } catch {
    // no signed-in user: nothing to remember
  }
}

export function getRecentSearches(): string[] {
  return read();
}

export function recordRecentSearch(query: string): void {
  if (!query.trim()) return;
  write(withRecentSearch(read(), query));
}

export function removeRecentSearch(query: string): void {
  write(read().filter((item) => item !== query));
}

let snapshot: { raw: string; list: string[] } = { raw: '', list: [] };
function currentList(): string[] {
  const list = read();
  const raw = JSON.stringify(list);
  if (raw !== snapshot.raw) snapshot = { raw, list };
  return snapshot.list;
}

const EMPTY: string[] = [];

export function useRecentSearches(): string[] {
  return useSyncExternalStore(
    (listener) => RecentSearchesStore.subscribe(() => listener()),
    currentList,
    () => EMPTY,
  );
}
