import { useQueries } from '@tanstack/react-query';
import { useMemo } from 'react';

import { RoomQueryKeys, getRoomMember, type RoomMember } from '@/lib/rooms';

import type { ReactionPerson } from './tabs';

// The people behind user ids, looked up among the room's members (batched per tick by the member loader).

const MEMBER_STALE_MS = 300000;

export function roomMemberKey(roomId: string, userId: string) {
  return [...RoomQueryKeys.room(roomId), 'member', userId] as const;
}

function personOf(userId: string, member: RoomMember | null | undefined): ReactionPerson | null {
  if (!member) return null;
  const picture = typeof member.picture === 'string' ? member.picture : typeof member.avatarUrl === 'string' ? member.avatarUrl : null;
  return { userId, name: member.name || undefined, email: member.email || undefined, picture };
}

/** Each id once; the map holds null for a user the room does not know and nothing while the lookup runs. */
export function useRoomPeople(roomId: string | undefined, userIds: readonly string[]): Map<string, ReactionPerson | null> {
  const ids = useMemo(() => [...new Set(userIds)], [userIds]);
  const results = useQueries({
    queries: ids.map((userId) => ({
      queryKey: roomMemberKey(roomId ?? '', userId),
      queryFn: () => getRoomMember(roomId ?? '', userId),
      enabled: !!roomId,
      staleTime: MEMBER_STALE_MS,
      meta: { persist: false },
    })),
  });
  const signature = results.map((result) => result.dataUpdatedAt).join(',');
  return useMemo(() => {
    const people = new Map<string, ReactionPerson | null>();
    ids.forEach((userId, index) => {
      const result = results[index];
      if (result?.isSuccess) people.set(userId, personOf(userId, result.data));
      else if (result?.isError) people.set(userId, null);
    });
    return people;
    // results changes identity every render; its update times say when it changed.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [ids, signature]);
}
