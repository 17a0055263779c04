import type { RealtimeExtension } from './types';

// Domain modules register here what they add to every gateway connection; the gateway itself names none of
// their commands or events.
const registered = new Set<RealtimeExtension>();

/** Registers an extension (once, however often it is called); the returned function removes it. */
export function registerRealtimeExtension(extension: RealtimeExtension): () => void {
  registered.add(extension);
  return () => {
    registered.delete(extension);
  };
}

export function registeredRealtimeExtensions(): Iterable<RealtimeExtension> {
  return Array.from(registered);
}
