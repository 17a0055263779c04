import { useQueryClient, type QueryClient } from '@tanstack/react-query';
import { useGlobalSearchParams, useRouter } from 'expo-router';
import { useCallback } from 'react';

import { showErrorToast } from '@/components/kit';
import { useActiveWorkspace } from '@/components/Layout/ActiveWorkspace';
import { t } from '@/lib/i18n';
import { findExistingDm, isRoomListKey, useUpsertLandingDM, type ChannelListPage, type ChannelListRoom } from '@/lib/rooms';
import { UserStore } from '@/lib/storage';

import { dmCanonicalName, dmRoomHref, uniqueUserIds } from './dmRoute';
import { setDmRecipients, type DmRecipient } from './recipients';

export interface OpenOrCreateDMOptions {
  /** Appended to the room route with "&" (e.g. "selecting=true"). */
  query?: string;
  /** Replace the current route instead of pushing. */
  replace?: boolean;
  /** Who the ids are, kept as the new direct message's recipients when the landing one opens. */
  recipients?: readonly DmRecipient[];
}

/** A direct message of exactly these people among the cached room lists (rooms and starred rooms). */
export function findCachedDm(queryClient: QueryClient, workspaceId: string | undefined, canonicalName: string): ChannelListRoom | undefined {
  const queries = queryClient.getQueryCache().findAll({ predicate: (q) => isRoomListKey(q.queryKey, workspaceId) });
  for (const query of queries) {
    const pages = (query.state.data as { pages?: ChannelListPage[] } | undefined)?.pages ?? [];
    for (const page of pages) {
      for (const room of [...(page.rooms ?? []), ...(page.starred ?? [])]) {
        if (room.isDm && room.canonicalName === canonicalName) return room;
      }
    }
  }
  return undefined;
}

function currentUserId(): string | undefined {
  try {
    return UserStore.getItem()?.id;
  } catch {
    return undefined;
  }
}

/**
 * Opens the direct message with a set of people: a cached one first, else the service's, else (unless the caller
 * is the landing direct message itself) the landing one with those people kept as its recipients.
 */
export function useOpenOrCreateDM({ isLandingDm = false }: { isLandingDm?: boolean } = {}) {
  const queryClient = useQueryClient();
  const router = useRouter();
  const params = useGlobalSearchParams<{ roomId?: string; returnTo?: string }>();
  const { workspace } = useActiveWorkspace();
  const workspaceId = workspace?.id;
  const { upsert } = useUpsertLandingDM(workspaceId, { enabled: false });
  const openRoomId = typeof params.roomId === 'string' ? params.roomId : undefined;
  const returnTo = typeof params.returnTo === 'string' ? params.returnTo : undefined;

  return useCallback(
    async (userIds: readonly (string | null | undefined)[], options: OpenOrCreateDMOptions = {}): Promise<string | undefined> => {
      const others = uniqueUserIds(userIds);
      if (others.length === 0) return undefined;
      const me = currentUserId();
      const members = me ? uniqueUserIds([...others, me]) : others;
      const go = (roomId: string) => {
        if (roomId === openRoomId) return;
        const href = dmRoomHref(roomId, { returnTo, query: options.query });
        if (options.replace) router.replace(href as never);
        else router.push(href as never);
      };

      const cached = findCachedDm(queryClient, workspaceId, dmCanonicalName(members));
      if (cached) {
        go(cached.id);
        return cached.id;
      }
      try {
        const existing = await findExistingDm(members);
        if (existing.exists && existing.channelId) {
          go(existing.channelId);
          return existing.channelId;
        }
      } catch {
        // Not knowing is not an answer: fall through to a new conversation.
      }
      if (isLandingDm) return undefined;
      try {
        const landing = await upsert();
        if (!landing.channelId) throw new Error('The landing direct message has no room');
        setDmRecipients(landing.channelId, options.recipients ?? others.map((id) => ({ id, name: id })));
        go(landing.channelId);
        return landing.channelId;
      } catch (error) {
        console.error('Failed to create landing DM:', error);
        showErrorToast(t('chat.dm.createFailed', 'Failed to create DM'), t('chat.dm.tryAgain', 'Please try again'));
        return undefined;
      }
    },
    [queryClient, workspaceId, router, openRoomId, returnTo, isLandingDm, upsert],
  );
}
