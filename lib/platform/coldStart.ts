export const COLD_START_WINDOW_MS = 1000;
export const COLD_START_DEDUP_WINDOW_MS = 1000;

export type ColdStartClass = 'replace' | 'push' | 'skip';

// A link that launched the program replaces the start route; the same link arriving again right after (the facility
// may report it both as current and as an event) is dropped.
export function createColdStartDedup(now: () => number = Date.now) {
  const createdAt = now();
  let first: { link: string; at: number } | undefined;
  return {
    classify(link: string): ColdStartClass {
      const at = now();
      if (!first) {
        first = { link, at };
        return at - createdAt < COLD_START_WINDOW_MS ? 'replace' : 'push';
      }
      return link === first.link && at - first.at < COLD_START_DEDUP_WINDOW_MS ? 'skip' : 'push';
    },
  };
}
