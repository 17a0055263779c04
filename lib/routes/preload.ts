// Loads the chunks of a page and its layouts ahead of navigation. Each chunk key loads at most once per page life;
// a failed load is forgotten so that the next call retries it.

export type ChunkLoader = () => Promise<unknown>;

export const SHOULD_PRELOAD_ROUTE_BUNDLES = true;
export const PRELOAD_IDLE_TIMEOUT_MS = 1500;
export const TABS_LAYOUT_KEY = '__tabs__';

export const HOT_ROUTE_PATTERNS: readonly string[] = [
  '/r',
  '/r/[roomId]',
  '/d',
  '/d/[roomId]',
  '/l',
  '/b',
  '/b/[bookmarkId]/r/[roomId]',
  '/n',
  '/n/[notificationId]/r/[roomId]',
  '/n/replies',
];

export type Href = string | { pathname?: string | null };

function segmentsOf(path: string): string[] {
  const bare = path.split(/[?#]/)[0];
  return bare.split('/').filter(Boolean);
}

const isParam = (segment: string) => segment.startsWith('[') && segment.endsWith(']');

export function matchRoutePattern(path: string, patterns: readonly string[]): string | undefined {
  const pathSegments = segmentsOf(path);
  let best: { pattern: string; length: number; literals: number } | undefined;
  for (const pattern of patterns) {
    const patternSegments = segmentsOf(pattern);
    if (patternSegments.length === 0 ? pathSegments.length !== 0 : patternSegments.length > pathSegments.length) continue;
    const fits = patternSegments.every(
      (segment, i) => segment === pathSegments[i] || isParam(segment) || isParam(pathSegments[i]),
    );
    if (!fits) continue;
    const literals = patternSegments.filter((segment) => !isParam(segment)).length;
    if (
      !best ||
      patternSegments.length > best.length ||
      (patternSegments.length === best.length && literals > best.literals)
    ) {
      best = { pattern, length: patternSegments.length, literals };
    }
  }
  return best?.pattern;
}

// The layout keys a page pattern needs: the tabs layout, then each prefix that has a layout chunk.
export function layoutKeysFor(pattern: string, layoutKeys: readonly string[]): string[] {
  const segments = segmentsOf(pattern);
  if (segments.length === 0) return [];
  const keys = [TABS_LAYOUT_KEY];
  for (let i = 1; i <= segments.length; i++) {
    const prefix = `/${segments.slice(0, i).join('/')}`;
    if (layoutKeys.includes(prefix)) keys.push(prefix);
  }
  return keys;
}

export function childPatterns(prefix: string, patterns: readonly string[]): string[] {
  const prefixSegments = segmentsOf(prefix);
  return patterns.filter((pattern) => {
    const segments = segmentsOf(pattern);
    return segments.length > prefixSegments.length && prefixSegments.every((segment, i) => segments[i] === segment);
  });
}

type IdleHandle = { cancel: () => void };

function scheduleIdle(run: () => void): IdleHandle {
  const g = globalThis as typeof globalThis & {
    requestIdleCallback?: (cb: () => void, options?: { timeout: number }) => number;
    cancelIdleCallback?: (id: number) => void;
  };
  if (typeof g.requestIdleCallback === 'function') {
    const id = g.requestIdleCallback(run, { timeout: PRELOAD_IDLE_TIMEOUT_MS });
    return { cancel: () => g.cancelIdleCallback?.(id) };
  }
  const id = setTimeout(run, PRELOAD_IDLE_TIMEOUT_MS);
  return { cancel: () => clearTimeout(id) };
}

export interface RoutePreloader {
  preloadRouteBundle(href: Href): Promise<void>;
  preloadPattern(pattern: string): Promise<void>;
  schedulePreloadHotRouteBundles(): () => void;
  schedulePreloadChildRouteBundles(prefix: string): () => void;
}

export function createRoutePreloader(
  pageChunks: Readonly<Record<string, ChunkLoader>>,
  layoutChunks: Readonly<Record<string, ChunkLoader>>,
): RoutePreloader {
  const inFlight = new Map<string, Promise<unknown>>();
  const pagePatterns = Object.keys(pageChunks);
  const layoutKeys = Object.keys(layoutChunks);

  const load = (key: string, loader: ChunkLoader): Promise<unknown> => {
    const held = inFlight.get(key);
    if (held) return held;
    const promise = Promise.resolve()
      .then(loader)
      .catch((error) => {
        inFlight.delete(key);
        throw error;
      });
    inFlight.set(key, promise);
    return promise;
  };

  const preloadPattern = async (pattern: string): Promise<void> => {
    const page = pageChunks[pattern];
    if (!page) return;
    const loads = [load(`page:${pattern}`, page)];
    for (const key of layoutKeysFor(pattern, layoutKeys)) loads.push(load(`layout:${key}`, layoutChunks[key]));
    const results = await Promise.allSettled(loads);
    const failed = results.find((r): r is PromiseRejectedResult => r.status === 'rejected');
    if (failed) throw failed.reason;
  };

  const preloadRouteBundle = async (href: Href): Promise<void> => {
    if (!SHOULD_PRELOAD_ROUTE_BUNDLES) return;
    const path = typeof href === 'string' ? href : (href.pathname ?? '');
    const pattern = matchRoutePattern(path, pagePatterns);
    if (pattern) await preloadPattern(pattern);
  };

  const quietly = (patterns: readonly string[]) => {
    for (const pattern of patterns) preloadPattern(pattern).catch(() => {});
  };

  return {
    preloadRouteBundle,
    preloadPattern,
    schedulePreloadHotRouteBundles: () => scheduleIdle(() => quietly(HOT_ROUTE_PATTERNS)).cancel,
    schedulePreloadChildRouteBundles: (prefix: string) =>
      scheduleIdle(() => quietly(childPatterns(prefix, pagePatterns))).cancel,
  };
}

// The markdown parser's WebAssembly is compiled ahead of the first message; its loader is installed by the message
// rendering module, which owns the parser.
let markdownParserLoader: ChunkLoader | undefined;
let markdownParserLoad: Promise<unknown> | undefined;

export function setMarkdownParserPreloader(loader: ChunkLoader): void {
  markdownParserLoader = loader;
}

export function preloadMarkdownParser(): Promise<unknown> {
  if (markdownParserLoad) return markdownParserLoad;
  const loader = markdownParserLoader;
  if (!loader) return Promise.resolve();
  const run = Promise.resolve()
    .then(loader)
    .catch((error) => {
      markdownParserLoad = undefined;
      throw error;
    });
  markdownParserLoad = run;
  return run;
}

export function schedulePreloadMarkdownParser(): () => void {
  return scheduleIdle(() => {
    preloadMarkdownParser().catch(() => {});
  }).cancel;
}
