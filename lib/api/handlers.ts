import type { FetchError } from './errors';

// Installed by the identity layer whenever a session is set up; replaced, never removed.

// The logouts this layer asks for; the identity layer's table of logout requests takes these rows as they are.
export const API_LOGOUT_REQUESTS = {
  tokenRejected: { reason: 'api_token_rejected', source: 'api_response', initiator: 'system' },
  tokenExpired: { reason: 'api_token_expired', source: 'api_response', initiator: 'system' },
} as const;

type ApiLogoutRow = (typeof API_LOGOUT_REQUESTS)[keyof typeof API_LOGOUT_REQUESTS];

export interface ApiLogoutRequest {
  reason: ApiLogoutRow['reason'] | (string & {});
  source: ApiLogoutRow['source'] | (string & {});
  initiator: ApiLogoutRow['initiator'] | 'user' | (string & {});
  error?: unknown;
}

export type TokenGetter = () => Promise<string | null | undefined>;
export type LogoutHandler = (request: ApiLogoutRequest) => Promise<void> | void;
export type AccountStateHandler = (error: FetchError) => void;
export type ForceRefreshTokenHandler = () => Promise<string | null | undefined>;

export let getAccessToken: TokenGetter | undefined;
export let logoutHandler: LogoutHandler | undefined;
export let accountStateHandler: AccountStateHandler | undefined;
let forceRefreshTokenHandler: ForceRefreshTokenHandler | undefined;
let refreshInFlight: Promise<string | null> | undefined;

export function setTokenGetter(getter: TokenGetter): void {
  getAccessToken = getter;
}

export function setLogoutHandler(handler: LogoutHandler): void {
  logoutHandler = handler;
}

export function setAccountStateHandler(handler: AccountStateHandler): void {
  accountStateHandler = handler;
}

export function setForceRefreshTokenHandler(handler: ForceRefreshTokenHandler): void {
  forceRefreshTokenHandler = handler;
}

// Callers that need a fresh token at the same moment share one refresh.
export function forceRefreshToken(): Promise<string | null> {
  if (refreshInFlight) return refreshInFlight;
  const handler = forceRefreshTokenHandler;
  if (!handler) return Promise.resolve(null);
  const run = (async () => (await handler()) ?? null)();
  refreshInFlight = run;
  const clear = () => {
    if (refreshInFlight === run) refreshInFlight = undefined;
  };
  run.then(clear, clear);
  return run;
}

// Test hook: forget every installed handler.
export function resetApiHandlersForTests(): void {
  getAccessToken = undefined;
  logoutHandler = undefined;
  accountStateHandler = undefined;
  forceRefreshTokenHandler = undefined;
  refreshInFlight = undefined;
}
