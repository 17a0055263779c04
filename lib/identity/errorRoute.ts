import { safeReturnTo } from './returnTo';
import { AUTH_ERROR_RETURN_ROUTE, sessionText } from '@/lib/storage';

// The route the sign-in error screen returns to, kept per tab.

export const AUTH_ERROR_RETURN_ROUTE_KEY = AUTH_ERROR_RETURN_ROUTE;
export const AUTH_CALLBACK_PARAMS = ['code', 'state', 'iss', 'error', 'error_description'] as const;
const ENTRY_ONLY_PARAMS = ['session_id', 'auth_error', 'return_to'];

/** Path, query and hash without the sign-in callback parameters ("/" and "/login" also drop their entry ones). */
export function routeWithoutAuthParams(path: string, search: string, hash = ''): string {
  const params = new URLSearchParams(search);
  for (const key of AUTH_CALLBACK_PARAMS) params.delete(key);
  if (path === '/' || path === '/login') for (const key of ENTRY_ONLY_PARAMS) params.delete(key);
  const query = params.toString();
  return `${path}${query ? `?${query}` : ''}${hash}`;
}

export function rememberAuthErrorReturnRoute(path: string, search: string, hash = ''): void {
  if (path === '/error') return;
  try {
    sessionText.set(AUTH_ERROR_RETURN_ROUTE_KEY, routeWithoutAuthParams(path, search, hash));
  } catch {
    // the error screen falls back to "/"
  }
}

export function authErrorReturnRoute(): string {
  let stored: string | null = null;
  try {
    stored = sessionText.get(AUTH_ERROR_RETURN_ROUTE_KEY);
  } catch {
    stored = null;
  }
  return safeReturnTo(stored);
}
