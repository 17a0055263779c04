import { getRoomMembersByIds, type RoomMember } from './api';

// `getRoomMember` gathers the lookups made in one tick into batches of at most 100 and asks each room once for its
// distinct ids, all rooms at once. Nothing is cached: a later call asks again.

export const MEMBER_BATCH_MAX = 100;

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

interface Lookup {
  roomId: string;
  userId: string;
  resolve(member: RoomMember | null): void;
  reject(error: unknown): void;
}

// After the promise jobs of the current tick, as batching loaders schedule it: lookups made in continuations of
// this tick still join the batch.
const resolved = Promise.resolve();
function afterThisTick(fn: () => void): void {
  const nextTick = typeof process === 'object' && process !== null ? (process as { nextTick?: (cb: () => void) => void }).nextTick : undefined;
  if (typeof nextTick === 'function') void resolved.then(() => nextTick(fn));
  else if (typeof setImmediate === 'function') setImmediate(fn);
  else setTimeout(fn, 0);
}

let queue: Lookup[] = [];
let scheduled = false;

function failureOf(error: unknown, roomId: string): Error {
  return error instanceof Error ? error : new Error(`Failed to load members for room ${roomId}`);
}

async function runBatch(batch: Lookup[]): Promise<void> {
  const byRoom = new Map<string, Lookup[]>();
  for (const lookup of batch) {
    const list = byRoom.get(lookup.roomId);
    if (list) list.push(lookup);
    else byRoom.set(lookup.roomId, [lookup]);
  }
  await Promise.all(
    [...byRoom].map(async ([roomId, lookups]) => {
      const ids = [...new Set(lookups.map((l) => l.userId))];
      try {
        const members = await getRoomMembersByIds(roomId, ids);
        for (const lookup of lookups) lookup.resolve(members[lookup.userId] ?? null);
      } catch (error) {
        const failure = failureOf(error, roomId);
        for (const lookup of lookups) lookup.reject(failure);
      }
    }),
  );
}

function flush(): void {
  scheduled = false;
  const pending = queue;
  queue = [];
  for (let i = 0; i < pending.length; i += MEMBER_BATCH_MAX) void runBatch(pending.slice(i, i + MEMBER_BATCH_MAX));
}

/** A room's member by user id, or null; a user id that is not a UUID gives null without a request. */
export function getRoomMember(roomId: string, userId: string): Promise<RoomMember | null> {
  if (typeof userId !== 'string' || !UUID.test(userId)) return Promise.resolve(null);
  return new Promise((resolve, reject) => {
    queue.push({ roomId, userId, resolve, reject });
    if (!scheduled) {
      scheduled = true;
      afterThisTick(flush);
    }
  });
}
