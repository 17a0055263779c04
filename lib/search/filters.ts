import { MAX_FILTER_IDS } from './constants';

/** Distinct, sorted, at most MAX_FILTER_IDS: the same selection always gives the same request and cache key. */
export function canonicalIds(ids: readonly string[] | null | undefined): string[] {
  if (!ids) return [];
  return [...new Set(ids)].sort().slice(0, MAX_FILTER_IDS);
}

export function stableFilterKey(filter: object | null | undefined): string {
  if (!filter) return 'none';
  const entries: [string, unknown][] = [];
  for (const [key, value] of Object.entries(filter)) {
    if (value === undefined || value === null) continue;
    if (Array.isArray(value)) {
      const ids = canonicalIds(value as string[]);
      if (ids.length === 0) continue;
      entries.push([key, ids]);
    } else {
      entries.push([key, value]);
    }
  }
  if (entries.length === 0) return 'none';
  entries.sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
  return JSON.stringify(Object.fromEntries(entries));
}
