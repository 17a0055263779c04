import type { Breadcrumb, Event } from '@sentry/browser';

type SpanJSON = NonNullable<Event['spans']>[number];

// What leaves the client for error reporting goes through here first: bearer tokens, sign-in and session
// parameters, and token-like headers are replaced by the filtered marker.

export const FILTERED = '[Filtered]';

const BEARER = /Bearer\s+\S+/gi;

// URL parameters whose values are credentials, one-time sign-in material or where sign-in returns to.
const SECRET_PARAMS = [
  'desktop_authorize',
  'invite_token',
  'login_hint',
  'code',
  'token',
  'access_token',
  'refresh_token',
  'id_token',
  'ticket',
  'session_id',
  'invite',
  'code_verifier',
  'client_secret',
  'returnTo',
  'return_to',
];
const SECRET_PARAM = new RegExp(`([?&#](?:${SECRET_PARAMS.join('|')})=)[^&#]*`, 'gi');

// Record keys whose string values are always secret (compared lower-cased); any key containing "token" too.
// `code` is left out on purpose: as a key it is an error code, which reports need.
const SECRET_KEYS = new Set([
  'authorization',
  'desktop_authorize',
  'cookie',
  'set-cookie',
  'x-active-session',
  ...SECRET_PARAMS.filter((name) => name !== 'code').map((name) => name.toLowerCase()),
]);

const AUTH_TELEMETRY_MESSAGES = new Set(['auth.session_end', 'auth.restore_failed', 'auth.startup_failed']);
const UUID_LIKE = /^[0-9a-fA-F-]{36}$/;

export function scrubString(text: string): string {
  return text.replace(BEARER, `Bearer ${FILTERED}`).replace(SECRET_PARAM, `$1${FILTERED}`);
}

const isSecretKey = (key: string) => {
  const lower = key.toLowerCase();
  return SECRET_KEYS.has(lower) || lower.includes('token');
};

const isPlainObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

function scrubValue(value: unknown, seen: WeakSet<object>): unknown {
  if (typeof value === 'string') return scrubString(value);
  if (Array.isArray(value)) {
    if (seen.has(value)) return FILTERED;
    seen.add(value);
    return value.map((item) => scrubValue(item, seen));
  }
  if (isPlainObject(value)) return scrubRecordWith(value, seen);
  return value;
}

function scrubRecordWith(record: Record<string, unknown>, seen: WeakSet<object>): Record<string, unknown> {
  // A record reached twice (a cycle) is not walked again.
  if (seen.has(record)) return { [FILTERED]: FILTERED };
  seen.add(record);
  const out: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(record)) {
    if (isSecretKey(key) && (typeof value === 'string' || typeof value === 'object') && value !== null) out[key] = FILTERED;
    else out[key] = scrubValue(value, seen);
  }
  return out;
}

/**
 * Headers and data: secret keys lose their values, other strings are scrubbed as text, nested records and arrays
 * are walked; numbers and booleans stay.
 */
export function scrubRecord<T>(record: T): T {
  if (!isPlainObject(record)) return record;
  return scrubRecordWith(record, new WeakSet()) as T;
}

export function scrubBreadcrumb(breadcrumb: Breadcrumb): Breadcrumb {
  const out: Breadcrumb = { ...breadcrumb };
  if (typeof out.message === 'string') out.message = scrubString(out.message);
  if (isPlainObject(out.data)) out.data = scrubRecord(out.data);
  return out;
}

export function scrubSpan<T extends Partial<SpanJSON>>(span: T): T {
  const out = { ...span };
  if (typeof out.description === 'string') out.description = scrubString(out.description);
  if (isPlainObject(out.data)) out.data = scrubRecord(out.data);
  return out;
}

export function scrubEvent<T extends Event>(event: T): T {
  const out: T = { ...event };
  if (typeof out.message === 'string' && AUTH_TELEMETRY_MESSAGES.has(out.message)) {
    // Sign-in telemetry carries only its own tags and context.
    delete out.breadcrumbs;
    delete out.extra;
    delete out.request;
    delete out.exception;
    const id = out.user?.id;
    if (typeof id === 'string' && UUID_LIKE.test(id)) out.user = { id };
    else delete out.user;
  }
  if (out.request) {
    const request = { ...out.request };
    if (isPlainObject(request.headers)) request.headers = scrubRecord(request.headers);
    if (typeof request.url === 'string') request.url = scrubString(request.url);
    if (typeof request.query_string === 'string') request.query_string = scrubString(request.query_string);
    else if (request.query_string !== undefined) request.query_string = scrubValue(request.query_string, new WeakSet()) as typeof request.query_string;
    if (request.cookies !== undefined) request.cookies = { [FILTERED]: FILTERED };
    if (request.data !== undefined) request.data = scrubValue(request.data, new WeakSet());
    out.request = request;
  }
  if (typeof out.message === 'string') out.message = scrubString(out.message);
  if (out.logentry) {
    out.logentry = { ...out.logentry };
    if (typeof out.logentry.message === 'string') out.logentry.message = scrubString(out.logentry.message);
  }
  if (typeof out.transaction === 'string') out.transaction = scrubString(out.transaction);
  if (out.exception?.values) {
    out.exception = {
      ...out.exception,
      values: out.exception.values.map((value) => (typeof value.value === 'string' ? { ...value, value: scrubString(value.value) } : value)),
    };
  }
  const trace = out.contexts?.trace;
  if (trace && isPlainObject(trace.data)) out.contexts = { ...out.contexts, trace: { ...trace, data: scrubRecord(trace.data) } };
  if (Array.isArray(out.breadcrumbs)) out.breadcrumbs = out.breadcrumbs.map(scrubBreadcrumb);
  if (Array.isArray(out.spans)) out.spans = out.spans.map((span) => scrubSpan(span));
  return out;
}
