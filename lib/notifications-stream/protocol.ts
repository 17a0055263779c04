// The notification stream's event types, their older names and the two data forms: the envelope
// {v, type "event", event_type, payload} and older flat messages with their fields at the top level.

export const SSE_PROTOCOL_VERSION = 1;
export const SSE_STREAM_REQUEST_VERSION = 1;

export const ESSEEventType = {
  Connected: 'system:connected',
  Ready: 'system:ready',
  ResyncRequired: 'system:resync_required',
  Heartbeat: 'system:heartbeat',
  Error: 'system:error',
  NotificationNew: 'notification:new',
  ChannelLayoutChanged: 'channel:layout_changed',
  ChannelLastMessageUpdated: 'channel:last_message_updated',
  ChannelLiveChanged: 'channel:live_changed',
  ChannelDmsChanged: 'channel:dms_changed',
  ReadStateChanged: 'read_state:changed',
} as const;
// eslint-disable-next-line @typescript-eslint/no-redeclare -- the value and its type share the name
export type ESSEEventType = (typeof ESSEEventType)[keyof typeof ESSEEventType];

export const ESSELegacyEventType = {
  Connected: 'connected',
  Ready: 'ready',
  ResyncRequired: 'resync_required',
  Heartbeat: 'heartbeat',
  Error: 'error',
  NotificationNew: 'new_notification',
  ChannelLayoutChanged: 'channel_layout_changed',
  ChannelLastMessageUpdated: 'channel_last_message_updated',
  ChannelLiveChanged: 'live_channels_changed',
  ChannelDmsChanged: 'dms_changed',
  ReadStateChanged: 'read_state_changed',
} as const;
// eslint-disable-next-line @typescript-eslint/no-redeclare -- the value and its type share the name
export type ESSELegacyEventType = (typeof ESSELegacyEventType)[keyof typeof ESSELegacyEventType];

// Each type's older name, paired by their shared key.
export const SSE_EVENT_TYPE_TO_LEGACY = Object.fromEntries(
  (Object.keys(ESSEEventType) as (keyof typeof ESSEEventType)[]).map((key) => [ESSEEventType[key], ESSELegacyEventType[key]]),
) as Record<ESSEEventType, ESSELegacyEventType>;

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

const EVENT_TYPES = new Set<string>(Object.values(ESSEEventType));

export function isSSEEventType(value: unknown): value is ESSEEventType {
  return typeof value === 'string' && EVENT_TYPES.has(value);
}

export function isSSEEnvelope(value: unknown): value is SSEEnvelope {
  if (value === null || typeof value !== 'object') return false;
  const v = value as Record<string, unknown>;
  return typeof v.v === 'number' && v.type === 'event' && 'event_type' in v && 'payload' in v;
}

export function resolveSSEEventType(data: unknown, listenerType: string): string {
  if (isSSEEnvelope(data) && isSSEEventType(data.event_type)) return data.event_type;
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

// Which unread-list scope can hold a room of a given type.
const SCOPES_BY_ROOM_TYPE: Record<string, readonly string[]> = {
  CHANNEL: ['all', 'channels'],
  DM: ['all', 'dms'],
  LANDING_DM: ['all', 'dms'],
  THREAD: ['all', 'threads'],
  LIVE: [],
  LANDING_LIVE: [],
  LANDING_THREAD: [],
};

export function scopeHoldsRoomType(scope: string, roomType: string): boolean {
  const scopes = Object.prototype.hasOwnProperty.call(SCOPES_BY_ROOM_TYPE, roomType) ? SCOPES_BY_ROOM_TYPE[roomType] : ['all', 'threads'];
  return scopes.includes(scope);
}
