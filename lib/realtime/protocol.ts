import { keysToCamelCase, keysToSnakeCase } from '@/lib/api';

// The gateway's wire format: one JSON envelope {v, type, payload} per text message, both ways.

export const PROTOCOL_VERSION = 1;

export const EOutboundMessageType = {
  Subscribe: 'subscribe',
  Unsubscribe: 'unsubscribe',
  Command: 'command',
  Ping: 'ping',
} as const;
// eslint-disable-next-line @typescript-eslint/no-redeclare -- the value and its type share the name
export type EOutboundMessageType = (typeof EOutboundMessageType)[keyof typeof EOutboundMessageType];

export const EInboundMessageType = {
  Event: 'event',
  Error: 'error',
  Pong: 'pong',
  Draining: 'draining',
} as const;
// eslint-disable-next-line @typescript-eslint/no-redeclare -- the value and its type share the name
export type EInboundMessageType = (typeof EInboundMessageType)[keyof typeof EInboundMessageType];

export const EErrorCode = {
  BadRequest: 'bad_request',
  SendRequestExpired: 'send_request_expired',
  UnsupportedVersion: 'unsupported_version',
  InvalidMessage: 'invalid_message',
  Unauthorized: 'unauthorized',
  Forbidden: 'forbidden',
  NotFound: 'not_found',
  InternalServerError: 'internal_server_error',
  UnknownStreamType: 'unknown_stream_type',
  UnknownStream: 'unknown_stream',
  InvalidCommand: 'invalid_command',
} as const;
// eslint-disable-next-line @typescript-eslint/no-redeclare -- the value and its type share the name
export type EErrorCode = (typeof EErrorCode)[keyof typeof EErrorCode];

export const ERealtimeConnectionStatus = {
  Disconnected: 'disconnected',
  FetchingTicket: 'fetching_ticket',
  Connecting: 'connecting',
  Connected: 'connected',
  Reconnecting: 'reconnecting',
  Error: 'error',
} as const;
// eslint-disable-next-line @typescript-eslint/no-redeclare -- the value and its type share the name
export type ERealtimeConnectionStatus = (typeof ERealtimeConnectionStatus)[keyof typeof ERealtimeConnectionStatus];

export interface RealtimeEnvelope<P = Record<string, unknown>> {
  v: number;
  type: string;
  payload: P;
}

export function createOutboundEnvelope<P extends object>(type: EOutboundMessageType, payload: P): RealtimeEnvelope<P> {
  return { v: PROTOCOL_VERSION, type, payload };
}

export function encodeOutboundEnvelope(envelope: RealtimeEnvelope<object>): string {
  return JSON.stringify({ v: envelope.v, type: envelope.type, payload: keysToSnakeCase(envelope.payload) });
}

export function decodeInboundMessage(text: unknown): RealtimeEnvelope | undefined {
  let parsed: unknown;
  try {
    parsed = JSON.parse(String(text));
  } catch (error) {
    console.warn('[RealtimeSocket] Failed to decode message:', error);
    return undefined;
  }
  if (parsed === null || typeof parsed !== 'object' || Array.isArray(parsed)) {
    console.warn('[RealtimeSocket] Failed to decode message:', new TypeError('not an object'));
    return undefined;
  }
  const raw = parsed as { v?: unknown; type?: unknown; payload?: unknown };
  const payload = raw.payload !== null && typeof raw.payload === 'object' ? keysToCamelCase<Record<string, unknown>>(raw.payload) : {};
  return { v: typeof raw.v === 'number' ? raw.v : NaN, type: typeof raw.type === 'string' ? raw.type : '', payload };
}

// Stream keys: kind ":" id "::" channel.
export function streamKey(kind: string, id: string, channel: string): string {
  return `${kind}:${id}::${channel}`;
}

export function parseStreamKey(key: string): { kind: string; id: string; channel: string } | undefined {
  const match = /^([^:]+):(.+)::([^:]+)$/.exec(key);
  return match ? { kind: match[1], id: match[2], channel: match[3] } : undefined;
}

export const channelChatStreamKey = (roomId: string) => streamKey('channel', roomId, 'chat');
export const agentSessionStreamKey = (sessionId: string) => streamKey('agent-session', sessionId, 'chat');
export const shareChatStreamKey = (shareId: string) => streamKey('share', shareId, 'chat');
export const shareContentStreamKey = (shareId: string) => streamKey('share', shareId, 'content');
