import { queryOptions, type Query } from '@tanstack/react-query';

import { getOwnState, getPresence, getStatuses } from './api';
import { presenceKeys } from './keys';

export const OWN_STATE_STALE_MS = 30000;
export const PRESENCE_REFRESH_MS = 60000;
export const STATUS_REFRESH_MS = 60000;

// The previous ids' answer stays up while the new set loads, unless it failed.
function keepUnlessFailed<T>(previous: T | undefined, previousQuery: Pick<Query, 'state'> | undefined): T | undefined {
  return previousQuery?.state.status === 'error' ? undefined : previous;
}

/** The signed-in user's own availability. */
export const ownStateQuery = (accountId: string | null) =>
  queryOptions({
    queryKey: presenceKeys.me(accountId),
    queryFn: ({ signal }) => getOwnState(signal),
    enabled: !!accountId,
    staleTime: OWN_STATE_STALE_MS,
    refetchOnWindowFocus: false,
    meta: { persist: false },
  });

/** The availability of the users on screen, polled. */
export const membersPresenceQuery = (accountId: string | null, userIds: string[]) =>
  queryOptions({
    queryKey: presenceKeys.presence(accountId, userIds),
    queryFn: ({ signal }) => getPresence(userIds, signal),
    enabled: !!accountId && userIds.length > 0,
    staleTime: PRESENCE_REFRESH_MS,
    refetchInterval: PRESENCE_REFRESH_MS,
    refetchOnWindowFocus: false,
    gcTime: 0,
    meta: { persist: false },
    placeholderData: keepUnlessFailed,
  });

/** The statuses of the users on screen; their own refresh moments are kept by the provider. */
export const displayedStatusesQuery = (accountId: string | null, userIds: string[]) =>
  queryOptions({
    queryKey: presenceKeys.displayed(accountId, userIds),
    queryFn: ({ signal }) => getStatuses(userIds, signal),
    enabled: !!accountId && userIds.length > 0,
    staleTime: STATUS_REFRESH_MS,
    refetchOnWindowFocus: 'always',
    refetchOnReconnect: 'always',
    gcTime: 0,
    meta: { persist: false },
    placeholderData: keepUnlessFailed,
  });
