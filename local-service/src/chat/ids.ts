import { createHash, randomFillSync } from 'node:crypto';

// Message ids are version-7 UUIDs made from the message's own time, so that text order is time order. Ids are
// always written in lower case: the client compares them as plain text.

const HEX: string[] = Array.from({ length: 256 }, (_, i) => i.toString(16).padStart(2, '0'));

function format(bytes: Uint8Array): string {
  let out = '';
  for (let i = 0; i < 16; i += 1) {
    if (i === 4 || i === 6 || i === 8 || i === 10) out += '-';
    out += HEX[bytes[i]];
  }
  return out;
}

/** A version-7 UUID for the time `ms`: 48 bits of time, a 12-bit sequence, then random bits. */
export function uuidv7(ms: number, sequence: number, random: Uint8Array): string {
  const bytes = new Uint8Array(16);
  let time = Math.max(0, Math.floor(ms));
  for (let i = 5; i >= 0; i -= 1) {
    bytes[i] = time % 256;
    time = Math.floor(time / 256);
  }
  bytes[6] = 0x70 | ((sequence >> 8) & 0x0f);
  bytes[7] = sequence & 0xff;
  bytes[8] = 0x80 | (random[0] & 0x3f);
  for (let i = 9; i < 16; i += 1) bytes[i] = random[i - 8];
  return format(bytes);
}

export const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
const V7 = /^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/i;

/** The time of a version-7 id in milliseconds, or undefined for any other id. */
export function timeOfId(id: string): number | undefined {
  if (!V7.test(id)) return undefined;
  return parseInt(id.slice(0, 8) + id.slice(9, 13), 16);
}

/** Random bits for ids: from the system for live messages, from a fixed stream for the seed. */
export type RandomSource = (bytes: Uint8Array) => void;

// Drawn from a pool filled a few kilobytes at a time: one system call per id made seeding large rooms slow.
const pool = new Uint8Array(8192);
let poolAt = pool.length;
export const systemRandom: RandomSource = (bytes) => {
  if (poolAt + bytes.length > pool.length) {
    randomFillSync(pool);
    poolAt = 0;
  }
  bytes.set(pool.subarray(poolAt, poolAt + bytes.length));
  poolAt += bytes.length;
};

// A small fixed-seed generator (mulberry32): the seeded history gets the same ids on every start of the same day.
export function seededRandom(seed: string): RandomSource {
  let state = createHash('sha256').update(seed).digest().readUInt32LE(0);
  return (bytes) => {
    for (let i = 0; i < bytes.length; i += 1) {
      state = (state + 0x6d2b79f5) | 0;
      let t = state;
      t = Math.imul(t ^ (t >>> 15), t | 1);
      t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
      bytes[i] = ((t ^ (t >>> 14)) >>> 0) & 0xff;
    }
  };
}

/**
 * Makes strictly rising message ids: a time earlier than the last one given is moved up to it, and ids within one
 * millisecond count up in the sequence field.
 */
export class MessageIdMaker {
  private lastMs = -1;
  private sequence = 0;
  private readonly random = new Uint8Array(8);

  constructor(private readonly source: RandomSource = systemRandom) {}

  next(ms: number): { id: string; ms: number } {
    let at = Math.floor(ms);
    if (at <= this.lastMs) {
      at = this.lastMs;
      this.sequence += 1;
      if (this.sequence > 0xfff) {
        at += 1;
        this.sequence = 0;
      }
    } else {
      this.sequence = 0;
    }
    this.lastMs = at;
    this.source(this.random);
    return { id: uuidv7(at, this.sequence, this.random), ms: at };
  }
}

/** A stable UUID (version 5 layout) for a seeded record, so addresses survive a restart. */
export function stableUuid(name: string): string {
  const bytes = createHash('sha1').update(`corvessa-local:${name}`).digest().subarray(0, 16);
  bytes[6] = (bytes[6] & 0x0f) | 0x50;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  return format(bytes);
}

// Sorted id lists: the index of the first id not less than (lowerBound) or greater than (upperBound) `id`.
export function lowerBound(ids: readonly string[], id: string): number {
  let lo = 0;
  let hi = ids.length;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (ids[mid] < id) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

export function upperBound(ids: readonly string[], id: string): number {
  let lo = 0;
  let hi = ids.length;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (ids[mid] <= id) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/** Inserts into a sorted list, appending when the id is the newest (the usual case). */
export function insertSorted(ids: string[], id: string): void {
  if (ids.length === 0 || ids[ids.length - 1] < id) {
    ids.push(id);
    return;
  }
  const at = lowerBound(ids, id);
  if (ids[at] !== id) ids.splice(at, 0, id);
}

export function removeSorted(ids: string[], id: string): boolean {
  const at = lowerBound(ids, id);
  if (ids[at] !== id) return false;
  ids.splice(at, 1);
  return true;
}
