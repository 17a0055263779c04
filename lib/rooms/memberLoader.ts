import DataLoader from 'dataloader';

import { getRoomMembersByIds, type RoomMember } from './api';

// `getRoomMember` gathers the lookups made in one tick into batches of at most 100 and asks each room once for its
// distinct ids, all rooms at once. Nothing is cached: a later call asks again.

export const MEMBER_BATCH_MAX = 100;

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

interface Lookup {
  roomId: string;
  userId: string;
}

function failureOf(error: unknown, roomId: string): Error {
  return error instanceof Error ? error : new Error(`Failed to load members for room ${roomId}`);
}

async function loadBatch(lookups: readonly Lookup[]): Promise<(RoomMember | null | Error)[]> {
  const byRoom = new Map<string, Set<string>>();
  for (const { roomId, userId } of lookups) {
    const ids = byRoom.get(roomId);
    if (ids) ids.add(userId);
    else byRoom.set(roomId, new Set([userId]));
  }
  const results = new Map<string, Record<string, RoomMember> | Error>();
  await Promise.all(
    [...byRoom].map(async ([roomId, ids]) => {
      try {
        results.set(roomId, await getRoomMembersByIds(roomId, [...ids]));
      } catch (error) {
        results.set(roomId, failureOf(error, roomId));
      }
    }),
  );
  return lookups.map(({ roomId, userId }) => {
    const members = results.get(roomId);
    return members instanceof Error ? members : (members?.[userId] ?? null);
  });
}

const loader = new DataLoader<Lookup, RoomMember | null>(loadBatch, { cache: false, maxBatchSize: MEMBER_BATCH_MAX });

/** A room's member by user id, or null; a user id that is not a UUID gives null without a request. */
export function getRoomMember(roomId: string, userId: string): Promise<RoomMember | null> {
  if (typeof userId !== 'string' || !UUID.test(userId)) return Promise.resolve(null);
  return loader.load({ roomId, userId });
}
