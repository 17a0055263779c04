import type { QueryClient } from '@tanstack/react-query';

import { presenceKeys } from './keys';
import type { UserState } from './types';

/** A heartbeat went through: the user shows online (unless set offline), last seen at the service's time. */
export function applyHeartbeat(queryClient: QueryClient, accountId: string, lastSeenAt: string | undefined): void {
  queryClient.setQueryData<UserState>(presenceKeys.me(accountId), (old) =>
    old ? { ...old, lastSeenAt: lastSeenAt ?? old.lastSeenAt, availability: old.availabilitySetting === 'OFFLINE' ? 'OFFLINE' : 'ONLINE' } : old,
  );
}
