import { t } from '@/lib/i18n';

import { getConnectivitySource, SLOW_REQUEST_MS } from './connectivity-port';
import {
  CONNECTIVITY_REFUSED,
  createCancellationError,
  FetchError,
  isAbortError,
  isFetchError,
  timeoutError,
} from './errors';
import * as handlers from './handlers';
import { forceRefreshToken } from './handlers';
import { keysToCamelCase, keysToSnakeCase } from './keys';
import { isAppApiUrl, resolveApiUrl } from './paths';
import { combineAbortSignals, startRequestTimer, waitForRequest } from './signals';

export const DEFAULT_TIMEOUT_MS = 30000;

export interface ApiFetchOptions extends Omit<RequestInit, 'body' | 'headers' | 'signal' | 'method'> {
  method?: string;
  body?: unknown;
  headers?: Record<string, string>;
  timeout?: number;
  signal?: AbortSignal | null;
  readOnly?: boolean;
  sendWhenPoor?: boolean;
  skipSnakeCaseConversion?: boolean;
  opaqueResponseKeys?: ReadonlySet<string> | readonly string[];
  assertContext?: () => void;
  beforeRequest?: () => void | Promise<void>;
  onResponseStatus?: (status: number) => void;
}

const now = () => (typeof performance !== 'undefined' ? performance.now() : Date.now());

function isFormData(body: unknown): boolean {
  return typeof FormData !== 'undefined' && body instanceof FormData;
}

function refusalMessage(status: 'poor' | 'offline'): string {
  return status === 'offline'
    ? t('offlineWriteRefused', "You're offline. Try again when you're back online.")
    : t('poorConnectionWriteRefused', 'Your connection is slow. Try again when it improves.');
}

function hasAuthorizationHeader(headers: Record<string, string> | undefined): boolean {
  return !!headers && Object.keys(headers).some((name) => name.toLowerCase() === 'authorization');
}

function nonEmptyText(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined;
}

function logoutRequest(kind: keyof typeof handlers.API_LOGOUT_REQUESTS, error: FetchError): handlers.ApiLogoutRequest {
  return { ...handlers.API_LOGOUT_REQUESTS[kind], error };
}

// Errors of the caller's own hooks pass through untouched.
const passthrough = new WeakSet<object>();
function guarded<T>(fn: () => T): T {
  try {
    return fn();
  } catch (error) {
    if (typeof error === 'object' && error !== null) passthrough.add(error);
    throw error;
  }
}

export async function apiFetch<T = any, R = T>(
  path: string,
  options: ApiFetchOptions = {},
  transform: (data: T) => R = (data) => data as unknown as R,
): Promise<R> {
  const {
    method: rawMethod,
    body,
    headers: callerHeaders,
    timeout = DEFAULT_TIMEOUT_MS,
    signal: callerSignal,
    readOnly = false,
    sendWhenPoor = false,
    skipSnakeCaseConversion = false,
    opaqueResponseKeys,
    assertContext,
    beforeRequest,
    onResponseStatus,
    ...fetchOptions
  } = options;
  const method = (rawMethod ?? 'GET').toUpperCase();
  const connectivity = getConnectivitySource();
  const check = () => assertContext?.();

  const writes = !readOnly && method !== 'GET' && method !== 'HEAD';
  if (writes) {
    const status = connectivity.getConnectivity();
    if (status !== 'online' && !(status === 'poor' && sendWhenPoor)) {
      check();
      if (callerSignal?.aborted) throw createCancellationError();
      if (status === 'poor') connectivity.recheckConnection?.();
      throw new FetchError(refusalMessage(status), { isNetworkError: true, code: CONNECTIVITY_REFUSED });
    }
  }

  const started = now();
  const timer = startRequestTimer(timeout);
  const combined = combineAbortSignals([callerSignal, timer.signal]);
  const ctx = { signal: combined.signal, assertContext };
  const slowId = setInterval(() => connectivity.reportSlowRequest?.(), SLOW_REQUEST_MS);

  const attempt = async (explicitToken?: string): Promise<R> => {
    const stateHandlerAtStart = handlers.accountStateHandler;
    const getterAtStart = handlers.getAccessToken;
    try {
      guarded(check);
      let token: string | null | undefined = explicitToken;
      if (token === undefined && getterAtStart) token = await waitForRequest(() => getterAtStart(), ctx);
      guarded(check);
      if (beforeRequest) {
        try {
          await beforeRequest();
        } catch (error) {
          if (typeof error === 'object' && error !== null) passthrough.add(error);
          throw error;
        }
      }

      const url = resolveApiUrl(path) ?? path;
      // Tokens and cookies go only to the service's own API.
      const toApi = isAppApiUrl(url);
      const formBody = isFormData(body);
      const headers: Record<string, string> = {};
      if (!formBody) {
        headers['Content-Type'] = 'application/json';
        headers.Accept = 'application/json';
      }
      if (token && toApi) headers.Authorization = `Bearer ${token}`;
      headers['X-Agent-Progress-Version'] = '1';
      Object.assign(headers, callerHeaders);

      let payload: BodyInit | undefined;
      if (body !== undefined && body !== null && typeof body === 'object' && !formBody) {
        payload = JSON.stringify(skipSnakeCaseConversion ? body : keysToSnakeCase(body));
      } else {
        payload = body as BodyInit | undefined;
      }

      const evidence = connectivity.captureConnectivityEvidence?.();
      const sentAt = now();
      const response = await fetch(url, {
        ...fetchOptions,
        method,
        headers,
        body: payload,
        credentials: toApi ? 'include' : 'omit',
        signal: combined.signal,
      });
      onResponseStatus?.(response.status);
      connectivity.reportResponse?.(now() - sentAt, evidence);
      guarded(check);

      const ok = response.status >= 200 && response.status <= 299;
      if (method === 'HEAD') {
        if (!ok) throw new FetchError(`HTTP ${response.status}`, { statusCode: response.status });
        return transform(undefined as T);
      }
      if (response.status === 204) return transform(undefined as T);

      let data: unknown;
      try {
        data = JSON.parse(await response.text());
      } catch (error) {
        if (ok && (error instanceof TypeError || isAbortError(error))) throw error;
        const detail = error instanceof Error && error.message ? error.message : 'Invalid JSON';
        throw new FetchError(`Invalid JSON response: ${detail}`, { statusCode: response.status });
      }
      guarded(check);

      if (!ok) {
        const raw = (typeof data === 'object' && data !== null ? data : {}) as Record<string, unknown>;
        const message = nonEmptyText(raw.error) ?? nonEmptyText(raw.detail) ?? `HTTP ${response.status}`;
        const error = new FetchError(message, {
          statusCode: response.status,
          code: typeof raw.code === 'string' ? raw.code : undefined,
          body: keysToCamelCase(data, { opaqueKeys: opaqueResponseKeys }),
        });
        const accountData = raw.data as Record<string, unknown> | undefined;
        if (
          response.status === 403 &&
          accountData?.account_subject === 'current' &&
          stateHandlerAtStart &&
          handlers.accountStateHandler === stateHandlerAtStart &&
          handlers.getAccessToken === getterAtStart &&
          explicitToken === undefined &&
          !hasAuthorizationHeader(callerHeaders)
        ) {
          stateHandlerAtStart(error);
        }
        if (message.includes('Please log in again.')) {
          console.warn('Session expired');
          await handlers.logoutHandler?.(logoutRequest('tokenRejected', error));
        } else if (message.includes('Signature has expired')) {
          console.warn('Signature expired');
          await handlers.logoutHandler?.(logoutRequest('tokenExpired', error));
        }
        throw error;
      }
      return transform(keysToCamelCase<T>(data, { opaqueKeys: opaqueResponseKeys }));
    } catch (error) {
      if (typeof error === 'object' && error !== null && passthrough.has(error)) throw error;
      check();
      if (isFetchError(error)) throw error;
      if (isAbortError(error)) {
        if (combined.signal.aborted) throw error;
        throw new FetchError((error as Error).message, { isNetworkError: true });
      }
      const message = error instanceof Error ? error.message : '';
      throw new FetchError(message || 'Network request failed', {
        isNetworkError: error instanceof TypeError || message.includes('fetch'),
      });
    }
  };

  const run = async (): Promise<R> => {
    try {
      return await waitForRequest(() => attempt(), ctx);
    } catch (first) {
      if (method === 'HEAD' && isFetchError(first) && first.statusCode === 401) {
        check();
        const token = await waitForRequest(() => forceRefreshToken(), ctx);
        if (!token) throw first;
        try {
          return await waitForRequest(() => attempt(token), ctx);
        } catch (second) {
          if (isFetchError(second) && second.statusCode === 401) {
            await handlers.logoutHandler?.(logoutRequest('tokenRejected', second));
          }
          throw second;
        }
      }
      if (isFetchError(first) && first.code === 'EMAIL_CLAIM_MISSING') {
        console.warn('EMAIL_CLAIM_MISSING — refreshing token and retrying');
        const token = await waitForRequest(() => forceRefreshToken(), ctx);
        check();
        if (!token) throw first;
        return await waitForRequest(() => attempt(token), ctx);
      }
      throw first;
    }
  };

  try {
    const result = await run();
    connectivity.reportResponse?.(now() - started);
    return result;
  } catch (error) {
    if (isFetchError(error) && error.statusCode !== undefined) connectivity.reportResponse?.(now() - started);
    check();
    if (timer.fired()) throw timeoutError(timeout);
    throw error;
  } finally {
    clearInterval(slowId);
    timer.clear();
    combined.cleanup();
  }
}
