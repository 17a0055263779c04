// First segments of the client's route paths, and which of them each kind of link may reach.

export const APP_ROUTE_SEGMENTS = [
  'b', 'compose', 'connect', 'd', 'error', 'evidence', 'f', 'h', 'join', 'l', 'live', 'login', 'machines', 'more', 'n',
  'o', 'profile', 'q', 'r', 's', 'scheduled', 'session', 'sessions', 'settings', 't', 'tasks',
] as const;
export const BROWSER_ONLY_ROUTE_SEGMENTS = ['connect', 'evidence', 'f', 'machines', 'tasks'] as const;
export const CUSTOM_SCHEME_EXCLUDED_ROUTE_SEGMENTS = ['f'] as const;
export const WEB_ONLY_ROUTE_SEGMENTS = ['connect', 'evidence'] as const;
export const NATIVE_LINK_ROUTE_SEGMENTS = APP_ROUTE_SEGMENTS.filter(
  (s) => !(BROWSER_ONLY_ROUTE_SEGMENTS as readonly string[]).includes(s),
);

const has = (list: readonly string[], segment: string | undefined) => segment !== undefined && list.includes(segment);

function firstSegment(path: string): string | undefined {
  const segment = path.split(/[/?#]/).filter(Boolean)[0];
  return segment;
}

export function isAppRoutePath(path: string): boolean {
  return path === '/' || has(APP_ROUTE_SEGMENTS, firstSegment(path));
}

export function isWebOnlyRoutePath(path: string): boolean {
  return has(WEB_ONLY_ROUTE_SEGMENTS, firstSegment(path));
}

export function isCustomSchemeRoutePath(path: string): boolean {
  const first = firstSegment(path);
  return path === '/' || (has(APP_ROUTE_SEGMENTS, first) && !has(CUSTOM_SCHEME_EXCLUDED_ROUTE_SEGMENTS, first));
}
