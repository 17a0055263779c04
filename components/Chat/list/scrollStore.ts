import { useSyncExternalStore } from 'react';

// The list's scroll state, kept outside React so that a scroll re-renders only what floats over the list, never
// the rows.

export interface ScrollState {
  offset: number;
  viewportHeight: number;
  contentHeight: number;
  atEnd: boolean;
  firstVisibleIndex: number;
  anchoring: boolean;
  userScrolledUp: boolean;
}

export interface ScrollStore {
  get(): ScrollState;
  set(patch: Partial<ScrollState>): void;
  subscribe(listener: () => void): () => void;
  markUserInput(now?: number): void;
  /** A scroll the reader asked for (a control): what follows is not attributed to input before it. */
  clearUserInput(): void;
  /** The last scroll followed the reader's own input. */
  userInputRecently(now?: number): boolean;
}

// A scroll this soon after the reader's input is theirs.
const USER_INPUT_WINDOW_MS = 1000;

export function createScrollStore(): ScrollStore {
  let state: ScrollState = { offset: 0, viewportHeight: 0, contentHeight: 0, atEnd: true, firstVisibleIndex: 0, anchoring: true, userScrolledUp: false };
  let inputAt = -Infinity;
  const listeners = new Set<() => void>();
  return {
    get: () => state,
    set(patch) {
      let changed = false;
      for (const key of Object.keys(patch) as (keyof ScrollState)[]) {
        if (patch[key] !== undefined && patch[key] !== state[key]) changed = true;
      }
      if (!changed) return;
      state = { ...state, ...patch };
      listeners.forEach((l) => l());
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    markUserInput(now = Date.now()) {
      inputAt = now;
    },
    clearUserInput() {
      inputAt = -Infinity;
    },
    userInputRecently(now = Date.now()) {
      return now - inputAt < USER_INPUT_WINDOW_MS;
    },
  };
}

export function useScrollState<T>(store: ScrollStore, select: (state: ScrollState) => T): T {
  return useSyncExternalStore(
    store.subscribe,
    () => select(store.get()),
    () => select(store.get()),
  );
}
