export interface FetchErrorInit {
  statusCode?: number;
  isNetworkError?: boolean;
  code?: string;
  body?: unknown;
}

// The one failure type of the service's HTTP API.
export class FetchError extends Error {
  statusCode?: number;
  isNetworkError: boolean;
  code?: string;
  body?: unknown;

  constructor(message: string, init: FetchErrorInit = {}) {
    super(message);
    this.name = 'FetchError';
    this.statusCode = init.statusCode;
    this.isNetworkError = init.isNetworkError ?? false;
    this.code = init.code;
    this.body = init.body;
    Object.setPrototypeOf(this, FetchError.prototype);
  }
}

export const CONNECTIVITY_REFUSED = 'connectivity_refused';

export function isFetchError(error: unknown): error is FetchError {
  return error instanceof FetchError;
}

// A cancelled request is not a FetchError: callers tell it apart by the name.
export function createCancellationError(): Error {
  const error = new Error('Request cancelled');
  error.name = 'AbortError';
  return error;
}

export function isAbortError(error: unknown): boolean {
  return typeof error === 'object' && error !== null && (error as { name?: unknown }).name === 'AbortError';
}

export function timeoutError(ms: number): FetchError {
  return new FetchError(`Request timeout after ${ms}ms`, { isNetworkError: true });
}

export function isConnectivityRefusal(error: unknown): boolean {
  return isFetchError(error) && error.code === CONNECTIVITY_REFUSED;
}

// The service's own words for a request it refused; nothing for throttling, time-outs and non-client errors.
export function serverRejectionReason(error: unknown): string | undefined {
  if (!isFetchError(error) || error.isNetworkError) return undefined;
  const status = error.statusCode;
  if (status === undefined || status < 400 || status > 499 || status === 408 || status === 429) return undefined;
  const body = error.body;
  if (typeof body !== 'object' || body === null || Array.isArray(body)) return undefined;
  const { error: text, detail } = body as { error?: unknown; detail?: unknown };
  const chosen = typeof text === 'string' && text !== '' ? text : detail;
  if (typeof chosen !== 'string') return undefined;
  const trimmed = chosen.trim();
  return trimmed === '' ? undefined : trimmed;
}
