// A screen that opens a conversation for writing (the drafts list) asks that scope's composer to take the focus.
// The composer may mount only after the navigation, so the request waits for it a short while.

const REQUEST_LIFETIME_MS = 10_000;
const ROOT_SUFFIX = ':root';

// A room's own composer is keyed by the room id, the drafts by "<roomId>:root": both name the same composer.
const keyOf = (scope: string) => (scope.endsWith(ROOT_SUFFIX) ? scope.slice(0, -ROOT_SUFFIX.length) : scope);

const pending = new Map<string, number>();
const listeners = new Set<(key: string) => void>();

export function requestComposerFocus(scope: string): void {
  const key = keyOf(scope);
  pending.set(key, Date.now());
  for (const listener of listeners) listener(key);
}

/** True once for a request of this scope made in the last few seconds. */
export function takeComposerFocusRequest(scope: string): boolean {
  const key = keyOf(scope);
  const at = pending.get(key);
  pending.delete(key);
  return at !== undefined && Date.now() - at <= REQUEST_LIFETIME_MS;
}

/** Calls back when a request for this scope arrives, or at once for one still pending. */
export function onComposerFocusRequest(scope: string, listener: () => void): () => void {
  const key = keyOf(scope);
  const wrapped = (requested: string) => {
    if (requested === key && takeComposerFocusRequest(key)) listener();
  };
  listeners.add(wrapped);
  if (takeComposerFocusRequest(key)) listener();
  return () => {
    listeners.delete(wrapped);
  };
}
