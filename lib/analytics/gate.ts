import {
  ACTIVE_ACCOUNT_ID,
  ACTIVE_ACCOUNT_TOKEN_PREFIX,
  ADD_ACCOUNT_IN_PROGRESS_KEY,
  AUTH0_SDK_PREFIX,
  AUTH0_SESSION_ACCOUNT_ID,
  COOKIE_LOGIN_PENDING,
  COOKIE_LOGIN_RESERVATION,
  COOKIE_LOGOUT_PREFIX,
  COOKIE_SESSION_PRESENT,
  CURRENT_USER,
  JUST_LOGGED_IN_KEY,
  MULTI_ACCOUNTS,
  SESSION_ACTIVE_ACCOUNT_ID,
  SESSION_CURRENT_USER,
  localText,
  sessionText,
  type TextArea,
} from '@/lib/storage';

// The synchronous checks of the landing-page analytics gate. Each answers "may analytics run?" from one angle;
// whenever a check cannot tell (unreadable storage, an unparsable URL) it answers no.

/** Query parameters that mark a visit as part of a sign-in, an invitation or a hand-off. */
export const ANALYTICS_FORBIDDEN_PARAMS = ['invite', 'token', 'returnTo', 'return_to', 'session_id', 'invite_token', 'code', 'state'] as const;

/** Local-storage keys (exact, then prefixes) that exist only once someone has signed in on this browser. */
export const SIGN_IN_LOCAL_KEYS: readonly string[] = [COOKIE_SESSION_PRESENT, MULTI_ACCOUNTS, ACTIVE_ACCOUNT_ID, CURRENT_USER, AUTH0_SESSION_ACCOUNT_ID, COOKIE_LOGIN_RESERVATION];
export const SIGN_IN_LOCAL_PREFIXES: readonly string[] = [ACTIVE_ACCOUNT_TOKEN_PREFIX, AUTH0_SDK_PREFIX, COOKIE_LOGOUT_PREFIX];
/** The tab's own sign-in state, in session storage. */
export const SIGN_IN_SESSION_KEYS: readonly string[] = [SESSION_CURRENT_USER, SESSION_ACTIVE_ACCOUNT_ID, COOKIE_LOGIN_PENDING, JUST_LOGGED_IN_KEY, ADD_ACCOUNT_IN_PROGRESS_KEY];

// What a store leaves behind once emptied is not sign-in data.
const EMPTY_VALUES = new Set(['', '[]', '{}', 'null', '""', 'false']);

export function isSignInKey(key: string): boolean {
  return SIGN_IN_LOCAL_KEYS.includes(key) || SIGN_IN_SESSION_KEYS.includes(key) || SIGN_IN_LOCAL_PREFIXES.some((prefix) => key.startsWith(prefix));
}

export function isSignInValue(value: string | null | undefined): boolean {
  return value !== null && value !== undefined && !EMPTY_VALUES.has(value.trim());
}

function storageHolds(area: TextArea, exact: readonly string[], prefixes: readonly string[]): boolean {
  for (const key of exact) if (isSignInValue(area.get(key))) return true;
  if (prefixes.length === 0) return false;
  return area.keys().some((key) => prefixes.some((prefix) => key.startsWith(prefix)) && isSignInValue(area.get(key)));
}

export interface SignInStorageAreas {
  local: TextArea;
  session: TextArea;
}

export function hasStoredSignInData(areas: SignInStorageAreas = { local: localText, session: sessionText }): boolean {
  try {
    return storageHolds(areas.local, SIGN_IN_LOCAL_KEYS, SIGN_IN_LOCAL_PREFIXES) || storageHolds(areas.session, SIGN_IN_SESSION_KEYS, []);
  } catch {
    return true;
  }
}

/** True when the query, or a query-like fragment, names any of the forbidden parameters. */
export function hasForbiddenParam(search: string, hash = ''): boolean {
  const sets = [new URLSearchParams(search)];
  if (hash.includes('=')) sets.push(new URLSearchParams(hash.replace(/^#/, '')));
  return sets.some((params) => ANALYTICS_FORBIDDEN_PARAMS.some((name) => params.has(name)));
}

export function isAnalyticsHost(hostname: string, hosts: readonly string[]): boolean {
  const host = hostname.toLowerCase();
  return host !== '' && hosts.includes(host);
}

/** Scripts load only from absolute https URLs named by the deployment. */
export function isSafeScriptUrl(url: string): boolean {
  try {
    const parsed = new URL(url);
    return parsed.protocol === 'https:' && parsed.username === '' && parsed.password === '';
  } catch {
    return false;
  }
}

/** The referrer reduced to its origin; nothing when there is none or it has no origin. */
export function referrerOrigin(referrer: string): string {
  try {
    const origin = new URL(referrer).origin;
    return origin === 'null' ? '' : origin;
  } catch {
    return '';
  }
}
