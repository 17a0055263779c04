import type { SessionMessage } from './types';

// Order and precedence of session messages. Times are compared as UTC instants down to the nanosecond: the service
// writes both "Z" and "+00:00" forms with fractions of varying length, which do not order as text.

const ISO = /^(\d{4}-\d{2}-\d{2})[T ](\d{2}:\d{2}(?::\d{2})?)(?:\.(\d+))?\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?$/;

interface Instant {
  /** Whole seconds as epoch milliseconds. */
  ms: number;
  nanos: number;
}

const instantCache = new Map<string, Instant | null>();

function offsetOf(zone: string | undefined): string {
  if (!zone || zone === 'Z' || zone === 'z') return 'Z';
  const sign = zone[0];
  const digits = zone.slice(1).replace(':', '');
  return `${sign}${digits.slice(0, 2)}:${digits.slice(2, 4) || '00'}`;
}

/** A timestamp as an instant, or null when it cannot be read. */
export function parseSessionInstant(value: string | null | undefined): Instant | null {
  if (typeof value !== 'string' || value === '') return null;
  const cached = instantCache.get(value);
  if (cached !== undefined) return cached;
  const match = ISO.exec(value.trim());
  let instant: Instant | null = null;
  if (match) {
    const time = match[2].length === 5 ? `${match[2]}:00` : match[2];
    const ms = Date.parse(`${match[1]}T${time}${offsetOf(match[4])}`);
    if (Number.isFinite(ms)) instant = { ms, nanos: Number((match[3] ?? '').padEnd(9, '0').slice(0, 9)) };
  }
  if (instantCache.size > 5000) instantCache.clear();
  instantCache.set(value, instant);
  return instant;
}

const sign = (n: number) => (n < 0 ? -1 : n > 0 ? 1 : 0);

/** Orders two timestamps; one that cannot be read sorts before one that can, two such by text. */
export function compareSessionTimes(a: string | null | undefined, b: string | null | undefined): number {
  const x = parseSessionInstant(a);
  const y = parseSessionInstant(b);
  if (x && y) return sign(x.ms - y.ms) || sign(x.nanos - y.nanos);
  if (x) return 1;
  if (y) return -1;
  const p = a ?? '';
  const q = b ?? '';
  return p < q ? -1 : p > q ? 1 : 0;
}

const timeOf = (message: Pick<SessionMessage, 'receivedAt' | 'createdAt'>) => message.receivedAt || message.createdAt;

/** By the time the agent took the message in, else its creation; ties by id. */
export function compareSessionMessages(a: Pick<SessionMessage, 'id' | 'receivedAt' | 'createdAt'>, b: Pick<SessionMessage, 'id' | 'receivedAt' | 'createdAt'>): number {
  return compareSessionTimes(timeOf(a), timeOf(b)) || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0);
}

export function sortSessionMessages<T extends SessionMessage>(messages: readonly T[]): T[] {
  return [...messages].sort(compareSessionMessages);
}

export function isSortedSessionMessages(messages: readonly SessionMessage[]): boolean {
  for (let i = 1; i < messages.length; i += 1) if (compareSessionMessages(messages[i - 1], messages[i]) > 0) return false;
  return true;
}

const isAvailableAssistant = (m: SessionMessage) => m.role === 'assistant' && !m.unavailable;
const isUnavailableAssistant = (m: SessionMessage) => m.role === 'assistant' && m.unavailable === true;

/**
 * Whether `candidate` replaces `held` (same id): a higher revision, or an equal one that makes readable what the
 * held copy could not show.
 */
export function isNewerSessionMessage(candidate: SessionMessage, held: SessionMessage | null | undefined): boolean {
  if (!held) return true;
  if (candidate.revision > held.revision) return true;
  return candidate.revision === held.revision && isUnavailableAssistant(held) && isAvailableAssistant(candidate);
}

export const isReceived = (message: Pick<SessionMessage, 'receivedAt'>) => typeof message.receivedAt === 'string' && message.receivedAt !== '';
