import { useQuery } from '@tanstack/react-query';

import { AccountQueryKeys } from '@/lib/accounts';
import { unreadCountOf } from './otherAccountUnread';

export const OTHER_ACCOUNT_UNREAD_INTERVAL_MS = 60000;

/** Unread activity counts of the signed-in accounts that are not active, for the profile menu. */
export function useOtherAccountUnreadCounts(accountIds: string[]): Record<string, number> {
  const query = useQuery({
    queryKey: AccountQueryKeys.otherUnreadCounts(accountIds),
    enabled: accountIds.length > 0,
    refetchInterval: OTHER_ACCOUNT_UNREAD_INTERVAL_MS,
    staleTime: OTHER_ACCOUNT_UNREAD_INTERVAL_MS,
    refetchOnWindowFocus: true,
    meta: { persist: false },
    queryFn: async () => {
      const counts: Record<string, number> = {};
      await Promise.all(
        accountIds.map(async (id) => {
          const count = await unreadCountOf(id);
          if (count !== undefined) counts[id] = count;
        }),
      );
      return counts;
    },
  });
  return query.data ?? {};
}
