import { useCallback, useSyncExternalStore } from 'react';

import { CompactModeStore, HomeFiltersStore } from '@/lib/storage';

import type { HomeFilterKey, HomeScope } from './homeConfig';

// The home list's remembered choices, per user: the filter of each scope and the display density.

function safe<T>(read: () => T, fallback: T): T {
  try {
    return read();
  } catch {
    return fallback;
  }
}

// The stored record is parsed on every read; the snapshot stays the same object while its text does.
let lastText = 'null';
let lastFilters: Record<string, unknown> | null = null;
function readFilters(): Record<string, unknown> | null {
  const value = safe(() => HomeFiltersStore.getItem() ?? null, null);
  const text = JSON.stringify(value);
  if (text !== lastText) {
    lastText = text;
    lastFilters = value;
  }
  return lastFilters;
}

export function useHomeFilters(): [Record<string, unknown> | null, (scope: HomeScope, key: HomeFilterKey) => void] {
  const filters = useSyncExternalStore(HomeFiltersStore.subscribe as (cb: () => void) => () => void, readFilters, () => null);
  const set = useCallback((scope: HomeScope, key: HomeFilterKey) => {
    safe(() => HomeFiltersStore.updateItem({ [scope]: key }), undefined);
  }, []);
  return [filters, set];
}

const readCompact = () => safe(() => CompactModeStore.getItem(), undefined);

/** Compact unless the user chose the comfortable density. */
export function useCompactMode(): [boolean, (compact: boolean) => void] {
  const stored = useSyncExternalStore(CompactModeStore.subscribe as (cb: () => void) => () => void, readCompact, () => undefined);
  const set = useCallback((compact: boolean) => safe(() => CompactModeStore.setItem(compact), undefined), []);
  return [stored !== false, set];
}
