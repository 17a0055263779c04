import { keysOf, localKeys, rawBackend } from './backend';
import { rawSession, sessionKeys } from './items';

// Plain text in the browser's storage areas, for what is not a JSON item: markers, ciphertext, an SDK's cache.
// Storage errors reach the caller, as the browser raises them.

export interface TextArea {
  get(key: string): string | null;
  set(key: string, text: string): void;
  remove(key: string): void;
  /** Every key the area holds now. */
  keys(): string[];
  /** Removes each key for which `matches` holds; the keys are read first, so removing never skips one. */
  removeWhere(matches: (key: string) => boolean): void;
}

function withRemoveWhere(area: Omit<TextArea, 'removeWhere'>): TextArea {
  return {
    ...area,
    removeWhere(matches) {
      for (const key of area.keys().filter(matches)) area.remove(key);
    },
  };
}

export const localText: TextArea = withRemoveWhere({
  get: (key) => rawBackend.get(key),
  set: (key, text) => rawBackend.set(key, text),
  remove: (key) => rawBackend.remove(key),
  keys: localKeys,
});

export const sessionText: TextArea = withRemoveWhere({
  get: (key) => rawSession.get(key),
  set: (key, text) => rawSession.set(key, text),
  remove: (key) => rawSession.remove(key),
  keys: sessionKeys,
});

/** A text area over any Storage-like object (a test's stand-in for a broken or foreign area). */
export function textAreaOf(storage: Storage): TextArea {
  return withRemoveWhere({
    get: (key) => storage.getItem(key),
    set: (key, text) => storage.setItem(key, text),
    remove: (key) => storage.removeItem(key),
    keys: () => keysOf(storage),
  });
}
