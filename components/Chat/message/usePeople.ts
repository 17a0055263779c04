import { useQueries } from '@tanstack/react-query';
import { useMemo } from 'react';

import { resolveAvatarUri } from '@/lib/api';
import { CORVESSA_USER, isCorvessaUser, type Message } from '@/lib/messages';
import { roomMemberKey } from '@/lib/reactions';
import { getRoomMember, type RoomMember } from '@/lib/rooms';

// The people a row names (author, reply participants, reacting users) are looked up among the room's members once
// each; the member loader batches the lookups of all rows drawn in one tick.

export interface RowPerson {
  id: string;
  name?: string;
  picture?: string | null;
  email?: string;
  isChannelAccount?: boolean;
}

const MEMBER_STALE_MS = 5 * 60_000;

// The same entries the reactions read: one lookup per person and room.
const memberQueryKey = roomMemberKey;

function toPerson(id: string, member: RoomMember | null | undefined): RowPerson | undefined {
  if (!member) return undefined;
  const picture = typeof member.picture === 'string' ? member.picture : null;
  return {
    id,
    name: member.name,
    email: member.email,
    picture: resolveAvatarUri(picture) ?? null,
    isChannelAccount: member.type === 'channel_account' || member.isChannelAccount === true,
  };
}

const participantsOf = (metadata: Message['replyMetadata']): string[] => {
  const display = (metadata?.displayReplyMetadata ?? null) as { firstParticipantIds?: unknown } | null;
  const ids = [...(metadata?.firstParticipantIds ?? []), ...(Array.isArray(display?.firstParticipantIds) ? display.firstParticipantIds : [])];
  return ids.filter((id): id is string => typeof id === 'string');
};

/** The ids a row resolves: its author (not the agent), reply participants and every reacting user, each once. */
export function rowPeopleIds(message: Pick<Message, 'userId' | 'replyMetadata' | 'reactions'>): string[] {
  const ids = new Set<string>();
  if (message.userId && !isCorvessaUser(message.userId)) ids.add(message.userId);
  for (const id of participantsOf(message.replyMetadata)) ids.add(id);
  for (const reaction of Object.values(message.reactions ?? {})) for (const id of reaction?.users ?? []) ids.add(id);
  return [...ids];
}

/** People by id; the agent is always known, others once their lookup answers. */
export function useRowPeople(roomId: string | undefined, ids: readonly string[]): ReadonlyMap<string, RowPerson> {
  const wanted = ids.filter((id) => !isCorvessaUser(id));
  const results = useQueries({
    queries: wanted.map((id) => ({
      queryKey: memberQueryKey(roomId ?? '', id),
      queryFn: () => getRoomMember(roomId ?? '', id),
      enabled: !!roomId,
      staleTime: MEMBER_STALE_MS,
      meta: { persist: false },
    })),
  });
  const key = results.map((r) => r.dataUpdatedAt).join(',');
  const idsKey = ids.join(',');
  return useMemo(() => {
    const people = new Map<string, RowPerson>();
    wanted.forEach((id, index) => {
      const person = toPerson(id, results[index]?.data);
      if (person) people.set(id, person);
    });
    for (const id of ids) if (isCorvessaUser(id)) people.set(id, { id, name: CORVESSA_USER.name, email: CORVESSA_USER.email });
    return people;
    // The results array is new every render; its update times say when it changed.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key, idsKey]);
}
