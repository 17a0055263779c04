import type { FetchError } from './errors';

// Installed by the identity layer whenever a session is set up; replaced, never removed.

export interface ApiLogoutRequest {
  reason: 'api_token_rejected' | 'api_token_expired' | (string & {});
  source: 'api_response' | (string & {});
  initiator: 'system' | 'user' | (string & {});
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
