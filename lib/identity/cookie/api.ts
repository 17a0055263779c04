import { resolveApiUrl, versionedPath } from '@/lib/api';

import { CookieAuthError, type CookieOperation } from './errors';

// The service's cookie sign-in endpoints. Every call sends the session cookie, bypasses the HTTP cache and has
// its own time-out; POSTs are marked so the service can refuse cross-site form posts.

export const COOKIE_AUTH_TIMEOUT_MS = 30000;
export const SITE_CHECK_TIMEOUT_MS = 10000;

export interface CookieAccount {
  session_id: string;
  account_id: string;
  name?: string;
  email?: string;
  email_verified?: boolean;
  picture?: string;
}

export interface LoginBody {
  return_to?: string;
  add_account?: boolean;
  invite_token?: string;
  login_hint?: string;
  connection?: string;
  screen_hint?: string;
}

export interface CookieCallOptions {
  body?: unknown;
  sessionId?: string;
  timeoutMs?: number;
}

const METHODS: Record<CookieOperation, 'GET' | 'POST'> = { login: 'POST', accounts: 'GET', refresh: 'POST', logout: 'POST' };

function browserOnline(): boolean | undefined {
  return typeof navigator !== 'undefined' && typeof navigator.onLine === 'boolean' ? navigator.onLine : undefined;
}

function withoutAbsent(body: unknown): unknown {
  if (typeof body !== 'object' || body === null) return body;
  return Object.fromEntries(Object.entries(body).filter(([, v]) => v !== undefined && v !== null));
}

export async function cookieAuth<T>(operation: CookieOperation, options: CookieCallOptions = {}): Promise<T> {
  const method = METHODS[operation];
  const started = Date.now();
  const controller = new AbortController();
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    controller.abort();
  }, options.timeoutMs ?? COOKIE_AUTH_TIMEOUT_MS);
  const fail = (status: number, code: string, responseStatus?: number, browserMessage?: string) =>
    new CookieAuthError(status, code, {
      operation,
      responseStatus,
      browserMessage,
      elapsedMs: Date.now() - started,
      online: browserOnline(),
      failedAt: Date.now(),
    });

  const headers: Record<string, string> = {};
  if (method === 'POST') {
    headers['Content-Type'] = 'application/json';
    headers['X-Requested-With'] = 'corvessa';
  }
  if (options.sessionId !== undefined) headers['X-Active-Session'] = options.sessionId;
  const url = resolveApiUrl(versionedPath(`/api/auth/${operation}`)) ?? '';

  try {
    let response: Response;
    try {
      response = await fetch(url, {
        method,
        headers,
        body: method === 'POST' ? JSON.stringify(withoutAbsent(options.body ?? {})) : undefined,
        credentials: 'include',
        cache: 'no-store',
        signal: controller.signal,
      });
    } catch (error) {
      if (timedOut) throw fail(0, 'auth_timeout');
      throw fail(0, 'auth_network_error', undefined, error instanceof Error ? error.message : undefined);
    }
    const ok = response.status >= 200 && response.status <= 299;
    let data: unknown;
    try {
      data = JSON.parse(await response.text());
    } catch (error) {
      if (timedOut) throw fail(0, 'auth_timeout');
      const message = error instanceof Error ? error.message : undefined;
      const readFailed = error instanceof TypeError || (error instanceof Error && error.name === 'AbortError');
      if (readFailed) throw ok ? fail(0, 'auth_network_error', response.status, message) : fail(response.status, 'auth_unavailable', response.status, message);
      throw ok ? fail(response.status, 'invalid_auth_response', response.status) : fail(response.status, 'auth_unavailable', response.status);
    }
    if (!ok) {
      const code = (data as { error?: unknown } | null)?.error;
      throw fail(response.status, typeof code === 'string' ? code : 'auth_unavailable', response.status);
    }
    return data as T;
  } finally {
    clearTimeout(timer);
  }
}

export async function checkSiteReachable(): Promise<boolean> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), SITE_CHECK_TIMEOUT_MS);
  try {
    await fetch(new URL('/manifest.json', window.location.origin).toString(), { cache: 'no-store', signal: controller.signal });
    return true;
  } catch {
    return false;
  } finally {
    clearTimeout(timer);
  }
}
