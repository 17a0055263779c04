import { FetchError } from '@/lib/api';
import { currentClientKind } from '@/lib/routes';
import {
  ACTIVE_ACCOUNT_ID,
  ACTIVE_ACCOUNT_TOKEN_PREFIX,
  AUTH0_SDK_PREFIX,
  AUTH_TELEMETRY_EXPECTED_SESSION,
  MULTI_ACCOUNTS,
  SESSION_ACTIVE_ACCOUNT_ID,
  getSharedItem,
  localText,
  sessionText,
  setSharedItem,
} from '@/lib/storage';

import { LOGOUT_INITIATORS, LOGOUT_REASONS, LOGOUT_SOURCES, type LogoutReason, type RefreshFailureSource } from './requests';
import type { LogoutRequest, StoredAccount } from './types';

// Sign-in telemetry: why sessions end and why restores fail. Nothing in here may throw into its callers.

export { AUTH_TELEMETRY_EXPECTED_SESSION };
export const TELEMETRY_QUEUE_LIMIT = 20;
export const ENDED_ACCOUNTS_LIMIT = 100;

export const AUTH_ERROR_ALLOW_LIST: ReadonlySet<string> = new Set([
  'invalid_grant',
  'invalid_refresh_token',
  'missing_refresh_token',
  'login_required',
  'consent_required',
  'access_denied',
  'invalid_token',
  'server_error',
  'temporarily_unavailable',
  'a0.network',
  'a0.response.invalid',
  'NO_NETWORK',
  'NO_CREDENTIALS',
  'NO_REFRESH_TOKEN',
  'RENEW_FAILED',
  'renewFailed',
  'noCredentials',
  'noRefreshToken',
  'STORE_FAILED',
  'storeFailed',
  'CRYPTO_EXCEPTION',
  'API_ERROR',
  'TypeError',
  'AbortError',
  'TimeoutError',
  'TokenTimeoutError',
  'FetchError',
]);

export interface AuthTelemetryEvent {
  message: 'auth.session_end' | 'auth.restore_failed';
  level: 'info' | 'warning';
  fingerprint: [string, string, string];
  tags: Record<'auth.reason' | 'auth.source' | 'auth.initiator' | 'auth.client', string>;
  user?: { id: string };
  contexts: { auth: Record<string, unknown> };
}

export type AuthTelemetrySink = (event: AuthTelemetryEvent) => void;

export interface FailureDescription {
  name?: string;
  code?: string;
  type?: string;
  httpStatus?: number;
}

const REFRESH_REJECTED = new Set(['invalid_grant', 'invalid_refresh_token', 'login_required']);
const MISSING_CREDENTIALS = new Set(['missing_refresh_token', 'NO_CREDENTIALS', 'NO_REFRESH_TOKEN', 'noCredentials', 'noRefreshToken']);
const TRANSPORT = new Set(['NO_NETWORK', 'a0.network', 'AbortError', 'TimeoutError', 'TokenTimeoutError', 'temporarily_unavailable', 'server_error']);

const str = (v: unknown) => (typeof v === 'string' && v !== '' ? v : undefined);

export function describeAuthFailure(error: unknown): FailureDescription {
  if (!error || typeof error !== 'object') return typeof error === 'string' ? { code: error } : {};
  const e = error as Record<string, unknown>;
  const status = [e.statusCode, e.status, e.httpStatus].find((v) => typeof v === 'number') as number | undefined;
  return { name: str(e.name), code: str(e.code) ?? str(e.error), type: str(e.type), httpStatus: status };
}

export function authFailureContext(source: RefreshFailureSource, error: unknown): LogoutRequest {
  const d = describeAuthFailure(error);
  const names = [d.name, d.code, d.type].filter((v): v is string => !!v);
  let reason: LogoutReason = LOGOUT_REASONS.Unknown;
  if (names.some((n) => REFRESH_REJECTED.has(n))) reason = LOGOUT_REASONS.RefreshRejected;
  else if (names.some((n) => MISSING_CREDENTIALS.has(n))) reason = LOGOUT_REASONS.MissingCredentials;
  else if (
    names.some((n) => TRANSPORT.has(n)) ||
    (d.httpStatus !== undefined && (d.httpStatus >= 500 || d.httpStatus === 429)) ||
    (error instanceof FetchError && error.isNetworkError)
  )
    reason = LOGOUT_REASONS.TransportFailure;
  return { reason, source, initiator: LOGOUT_INITIATORS.System, error };
}

const allowed = (v: string | undefined) => (v === undefined ? undefined : AUTH_ERROR_ALLOW_LIST.has(v) ? v : 'unknown');
const UUID_LIKE = /^[0-9a-fA-F-]{36}$/;

// ---- module state (one page)

let sink: AuthTelemetrySink | null = null;
const queue: AuthTelemetryEvent[] = [];
const reportedRequests = new WeakSet<object>();
const endedAccounts: string[] = [];
let activeEndReported = false;
let lastSignedInSubject: string | undefined;
let lastEndedAccount: string | undefined;
let restoreBegun = false;
let restoreExpected = false;
let restoreEnded = false;
let restoreSettled = false;
let resumeAt = Date.now();

function emit(event: AuthTelemetryEvent): void {
  if (sink) {
    try {
      sink(event);
    } catch {
      // the sink's failure stays inside telemetry
    }
    return;
  }
  queue.push(event);
  while (queue.length > TELEMETRY_QUEUE_LIMIT) queue.shift();
}

export function setAuthTelemetrySink(next: AuthTelemetrySink | null): void {
  sink = next;
  if (!next) return;
  for (const event of queue.splice(0)) emit(event);
}


function readAccounts(): { accounts: StoredAccount[]; failed: boolean } {
  try {
    const stored = getSharedItem<unknown>(MULTI_ACCOUNTS);
    return { accounts: Array.isArray(stored) ? (stored as StoredAccount[]) : [], failed: false };
  } catch {
    return { accounts: [], failed: true };
  }
}

function activeAccountId(): string | undefined {
  try {
    const fromTab = sessionText.get(SESSION_ACTIVE_ACCOUNT_ID);
    if (fromTab) return JSON.parse(fromTab) as string;
  } catch {
    // fall through to the shared item
  }
  try {
    return str(getSharedItem(ACTIVE_ACCOUNT_ID));
  } catch {
    return undefined;
  }
}

function buildEvent(message: AuthTelemetryEvent['message'], request: LogoutRequest, account: StoredAccount | undefined, stage: string): AuthTelemetryEvent {
  const d = describeAuthFailure(request.error);
  const { accounts, failed } = readAccounts();
  const userId = account?.internalUser?.id;
  let expected: unknown;
  try {
    expected = getSharedItem(AUTH_TELEMETRY_EXPECTED_SESSION);
  } catch {
    expected = undefined;
  }
  const visible = typeof document === 'undefined' || document.visibilityState !== 'hidden';
  return {
    message,
    level: request.initiator === 'user' ? 'info' : 'warning',
    fingerprint: [message, request.reason, request.source],
    tags: { 'auth.reason': request.reason, 'auth.source': request.source, 'auth.initiator': request.initiator, 'auth.client': currentClientKind() === 'desktopShell' ? 'desktop' : 'web' },
    ...(typeof userId === 'string' && UUID_LIKE.test(userId) ? { user: { id: userId } } : {}),
    contexts: {
      auth: {
        error_name: allowed(d.name),
        error_code: allowed(d.code),
        error_type: allowed(d.type),
        http_status: d.httpStatus !== undefined && d.httpStatus >= 100 && d.httpStatus <= 599 ? d.httpStatus : undefined,
        account_count: accounts.length,
        storage_read_failed: failed,
        online: typeof navigator === 'undefined' ? undefined : navigator.onLine,
        app_state: visible ? 'active' : 'background',
        since_resume_ms: Date.now() - resumeAt,
        saved_session_expected: expected === true,
        stage,
      },
    },
  };
}

export function reportSessionEnd(request: LogoutRequest, accountId?: string, account?: StoredAccount): void {
  try {
    const active = activeAccountId();
    const id = accountId ?? active ?? lastSignedInSubject ?? 'sdk-session';
    const concernsActive = id === active || (accountId === undefined && active !== undefined);
    if (concernsActive) {
      lastEndedAccount = id;
      restoreEnded = true;
      try {
        setSharedItem(AUTH_TELEMETRY_EXPECTED_SESSION, false);
      } catch {
        // telemetry only
      }
    }
    if (reportedRequests.has(request)) return;
    reportedRequests.add(request);
    if (endedAccounts.includes(id)) return;
    if (concernsActive && activeEndReported) return;
    endedAccounts.push(id);
    while (endedAccounts.length > ENDED_ACCOUNTS_LIMIT) endedAccounts.shift();
    if (concernsActive) activeEndReported = true;
    const details = account ?? readAccounts().accounts.find((a) => a.id === id);
    emit(buildEvent('auth.session_end', request, details, 'before_cleanup'));
  } catch {
    // never throws
  }
}

function tokenPathKeyPresent(): boolean {
  try {
    return localText.keys().some((key) => key.startsWith(AUTH0_SDK_PREFIX) || key.startsWith(ACTIVE_ACCOUNT_TOKEN_PREFIX));
  } catch {
    return true;
  }
}

export function beginAuthRestore(): void {
  if (restoreBegun) return;
  restoreBegun = true;
  try {
    const { accounts, failed } = readAccounts();
    let expected: unknown;
    try {
      expected = getSharedItem(AUTH_TELEMETRY_EXPECTED_SESSION);
    } catch {
      expected = true;
    }
    restoreExpected = failed || activeAccountId() !== undefined || accounts.length > 0 || expected === true || tokenPathKeyPresent();
  } catch {
    restoreExpected = true;
  }
}

export function observeAuthState(subject: string | undefined | null, loading: boolean, error: unknown): void {
  try {
    if (subject) {
      if (subject !== lastSignedInSubject) {
        // A new signed-in subject starts a fresh record of ended accounts.
        endedAccounts.length = 0;
        activeEndReported = false;
        lastEndedAccount = undefined;
      }
      lastSignedInSubject = subject;
      restoreSettled = true;
      try {
        setSharedItem(AUTH_TELEMETRY_EXPECTED_SESSION, true);
      } catch {
        // telemetry only
      }
      return;
    }
    if (loading || restoreSettled || !restoreBegun) return;
    restoreSettled = true;
    if (restoreExpected && !restoreEnded) emit(buildEvent('auth.restore_failed', authFailureContext(LOGOUT_SOURCES.Startup, error), undefined, 'restore_settled'));
  } catch {
    // never throws
  }
}

export function markAuthResume(): void {
  resumeAt = Date.now();
}

export function lastEndedAccountId(): string | undefined {
  return lastEndedAccount;
}

export function resetAuthTelemetryForTests(): void {
  sink = null;
  queue.length = 0;
  endedAccounts.length = 0;
  activeEndReported = false;
  lastSignedInSubject = undefined;
  lastEndedAccount = undefined;
  restoreBegun = false;
  restoreExpected = false;
  restoreEnded = false;
  restoreSettled = false;
  resumeAt = Date.now();
}
