import { isFetchError } from '@/lib/api';

// Failures of the service's cookie sign-in calls, and of the coordination between tabs.

export type CookieOperation = 'login' | 'accounts' | 'refresh' | 'logout';

export interface CookieAuthDiagnostics {
  operation: CookieOperation;
  responseStatus?: number;
  browserMessage?: string;
  elapsedMs: number;
  online?: boolean;
  failedAt: number;
}

export class CookieAuthError extends Error {
  status: number;
  code: string;
  diagnostics: CookieAuthDiagnostics;

  constructor(status: number, code: string, diagnostics: CookieAuthDiagnostics) {
    super(code);
    this.name = 'CookieAuthError';
    this.status = status;
    this.code = code;
    this.diagnostics = diagnostics;
    Object.setPrototypeOf(this, CookieAuthError.prototype);
  }
}

export type CookieCoordinationCode = 'unsupported_browser' | 'login_in_progress';

export const COORDINATION_MESSAGES: Record<CookieCoordinationCode, string> = {
  unsupported_browser: 'Please use a browser with Web Locks support.',
  login_in_progress:
    'A sign-in is already in progress in another tab. Finish that sign-in, or wait up to 11 minutes before trying again.',
};

export class CookieCoordinationError extends Error {
  code: CookieCoordinationCode;
  constructor(code: CookieCoordinationCode) {
    super(COORDINATION_MESSAGES[code]);
    this.name = 'CookieCoordinationError';
    this.code = code;
    Object.setPrototypeOf(this, CookieCoordinationError.prototype);
  }
}

export function isTerminalCookieError(error: unknown): boolean {
  return error instanceof CookieAuthError && error.status === 401 && (error.code === 'invalid_session' || error.code === 'session_rejected');
}

// Worth another try later: no answer, throttling or a server fault.
export function isTransientAuthError(error: unknown): boolean {
  if (error instanceof CookieAuthError) return error.status === 0 || error.status === 429 || error.status >= 500;
  if (isFetchError(error)) {
    const status = error.statusCode ?? 0;
    return error.isNetworkError || status === 429 || status >= 500;
  }
  return false;
}
