import { useSyncExternalStore } from 'react';

import type { Store } from './stores';

function readSafely<T>(store: Pick<Store<T>, 'getItem'>): T | undefined {
  try {
    return store.getItem() ?? undefined;
  } catch {
    // a user store with no signed-in user
    return undefined;
  }
}

function serverValue(): undefined {
  return undefined;
}

/** A store's value for rendering, kept current by the store's changes; undefined during pre-rendering and hydration. */
export function useStoreValue<T extends string | number | boolean>(store: Pick<Store<T>, 'getItem' | 'subscribe'>): T | undefined {
  return useSyncExternalStore(
    (listener) => store.subscribe(() => listener()),
    () => readSafely(store),
    serverValue,
  );
}
