import { ENV } from '@/lib/config';
import { type IdentityConfiguration, workosApiOrigin } from '@/lib/identity';
import { isStageScheme } from '@/lib/platform';
import { DESKTOP_BROWSER_HANDOFF } from '@/lib/storage';

// The browser half of the desktop sign-in, on our own "/login" page in the system browser: check the request from
// the app, remember it for this tab, go on to the provider; when the provider comes back, hand the result to the app
// as a deep link.

export const DESKTOP_BROWSER_HANDOFF_KEY = DESKTOP_BROWSER_HANDOFF;
export const DESKTOP_BROWSER_HANDOFF_TTL_MS = 300000;

export interface DesktopBrowserHandoff {
  state: string;
  scheme: string;
  expiresAt: number;
}

export type DesktopBrowserHandoffResult =
  | { kind: 'invalid' }
  | { kind: 'authorize'; url: string; pending: DesktopBrowserHandoff }
  | { kind: 'callback'; url: string; failed: boolean };

export interface HandoffStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

const INVALID = { kind: 'invalid' } as const;
const ONCE_REQUIRED = ['state', 'client_id', 'redirect_uri', 'response_type', 'code_challenge', 'code_challenge_method'];
const CALLBACK_KEYS = ['state', 'code', 'error', 'error_description', 'iss'];

export function fragmentParams(url: URL): URLSearchParams {
  return new URLSearchParams(url.hash.startsWith('#') ? url.hash.slice(1) : url.hash);
}

export function parseStoredHandoff(raw: string | null): DesktopBrowserHandoff | undefined {
  if (raw === null) return undefined;
  let value: unknown;
  try {
    value = JSON.parse(raw);
  } catch {
    return undefined;
  }
  if (typeof value !== 'object' || value === null) return undefined;
  const { state, scheme, expiresAt } = value as Record<string, unknown>;
  if (typeof state !== 'string' || state === '') return undefined;
  if (typeof scheme !== 'string' || !isStageScheme(scheme)) return undefined;
  if (typeof expiresAt !== 'number' || !Number.isFinite(expiresAt)) return undefined;
  return { state, scheme, expiresAt };
}

function isKnownAuthorizeUrl(url: URL, identity: IdentityConfiguration): boolean {
  const clientId = url.searchParams.get('client_id');
  if (ENV.auth0Domain && url.origin === `https://${ENV.auth0Domain}` && url.pathname === '/authorize') {
    return clientId === ENV.auth0ClientId && clientId !== '';
  }
  if (identity.provider === 'workos' && identity.workosClientId) {
    return url.origin === workosApiOrigin() && url.pathname === '/user_management/authorize' && clientId === identity.workosClientId;
  }
  return false;
}

function authorizeLeg(page: URL, fragment: URLSearchParams, now: number, identity: IdentityConfiguration): DesktopBrowserHandoffResult {
  const authorizes = fragment.getAll('desktop_authorize');
  const schemes = fragment.getAll('desktop_scheme');
  if (authorizes.length !== 1 || schemes.length !== 1 || !isStageScheme(schemes[0])) return INVALID;
  let target: URL;
  try {
    target = new URL(authorizes[0]);
  } catch {
    return INVALID;
  }
  if (!isKnownAuthorizeUrl(target, identity)) return INVALID;
  if (target.username || target.password || target.hash || authorizes[0].includes('#')) return INVALID;
  const q = target.searchParams;
  for (const key of ONCE_REQUIRED) {
    const values = q.getAll(key);
    if (values.length !== 1 || values[0] === '') return INVALID;
  }
  if (q.get('redirect_uri') !== `${page.origin}/login`) return INVALID;
  if (q.get('response_type') !== 'code' || q.get('code_challenge_method') !== 'S256') return INVALID;
  const modes = q.getAll('response_mode');
  if (modes.length > 1 || (modes.length === 1 && modes[0] !== 'query')) return INVALID;
  return {
    kind: 'authorize',
    url: authorizes[0],
    pending: { state: q.get('state') as string, scheme: schemes[0], expiresAt: now + DESKTOP_BROWSER_HANDOFF_TTL_MS },
  };
}

function callbackLeg(page: URL, storage: HandoffStorage, now: number): DesktopBrowserHandoffResult | undefined {
  const pending = parseStoredHandoff(storage.getItem(DESKTOP_BROWSER_HANDOFF_KEY));
  const q = page.searchParams;
  if (!pending || !q.getAll('state').includes(pending.state)) return undefined;
  if (page.hash || page.href.includes('#')) return INVALID;
  if (pending.expiresAt <= now) return INVALID;
  if (q.getAll('state').length !== 1) return INVALID;
  if (CALLBACK_KEYS.some((key) => q.getAll(key).length > 1)) return INVALID;
  const hasCode = (q.get('code') ?? '') !== '';
  const hasError = (q.get('error') ?? '') !== '';
  if (hasCode === hasError) return INVALID;
  const out = new URLSearchParams();
  for (const key of CALLBACK_KEYS) {
    const value = q.get(key);
    if (value !== null) out.set(key, value);
  }
  return { kind: 'callback', url: `${pending.scheme}://auth/callback?${out.toString()}`, failed: hasError };
}

export function readDesktopBrowserHandoff(
  pageUrl: string,
  storage: HandoffStorage,
  now: number,
  identity: IdentityConfiguration,
): DesktopBrowserHandoffResult | undefined {
  const page = new URL(pageUrl);
  if (page.pathname !== '/login') return undefined;
  const fragment = fragmentParams(page);
  if (fragment.has('desktop_authorize')) return authorizeLeg(page, fragment, now, identity);
  return callbackLeg(page, storage, now);
}
