// The notification stream's event types, their older names and the two data forms: the envelope
// {v, type "event", event_type, payload} and older flat messages with their fields at the top level.

export const SSE_PROTOCOL_VERSION = 1;
export const SSE_STREAM_REQUEST_VERSION = 1;

// The stream's own events. Domains name theirs when they register handlers (see registry.ts).
export const ESSESystemEventType = {
  Connected: 'system:connected',
  Ready: 'system:ready',
  ResyncRequired: 'system:resync_required',
  Heartbeat: 'system:heartbeat',
  Error: 'system:error',
} as const;
// eslint-disable-next-line @typescript-eslint/no-redeclare -- the value and its type share the name
export type ESSESystemEventType = (typeof ESSESystemEventType)[keyof typeof ESSESystemEventType];

// Each system event's older name.
export const SSE_SYSTEM_EVENT_TYPE_TO_LEGACY: Record<ESSESystemEventType, string> = {
  [ESSESystemEventType.Connected]: 'connected',
  [ESSESystemEventType.Ready]: 'ready',
  [ESSESystemEventType.ResyncRequired]: 'resync_required',
  [ESSESystemEventType.Heartbeat]: 'heartbeat',
  [ESSESystemEventType.Error]: 'error',
};

export const ESSEErrorCode = {
  AuthenticationRequired: 'authentication_required',
  Unauthorized: 'unauthorized',
  Forbidden: 'forbidden',
  InvalidRequest: 'invalid_request',
  BadRequest: 'bad_request',
  NotFound: 'not_found',
  InternalError: 'internal_error',
  RateLimited: 'rate_limited',
  ConnectionClosed: 'connection_closed',
  UnsupportedVersion: 'unsupported_version',
} as const;
// eslint-disable-next-line @typescript-eslint/no-redeclare -- the value and its type share the name
export type ESSEErrorCode = (typeof ESSEErrorCode)[keyof typeof ESSEErrorCode];

export interface SSEEnvelope<P = Record<string, unknown>> {
  v: number;
  type: 'event';
  event_type: string;
  payload: P;
}

export function isSSEEnvelope(value: unknown): value is SSEEnvelope {
  if (value === null || typeof value !== 'object') return false;
  const v = value as Record<string, unknown>;
  return typeof v.v === 'number' && v.type === 'event' && 'event_type' in v && 'payload' in v;
}

/** The envelope's event type when it is one of the known types, else the type it was heard under. */
export function resolveSSEEventType(data: unknown, listenerType: string, knownTypes: ReadonlySet<string>): string {
  if (isSSEEnvelope(data) && typeof data.event_type === 'string' && knownTypes.has(data.event_type)) return data.event_type;
  return listenerType;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === 'object';
}

export function getSSEValue(data: unknown, key: string, olderKey?: string): unknown {
  if (isSSEEnvelope(data)) return isObject(data.payload) ? data.payload[key] : undefined;
  return isObject(data) ? data[olderKey ?? key] : undefined;
}

export function getSSEPayload(data: unknown, key: string): unknown {
  if (isSSEEnvelope(data)) return data.payload;
  if (isObject(data) && key in data) return data[key];
  return data;
}
