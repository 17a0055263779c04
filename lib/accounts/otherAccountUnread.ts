import { useQuery } from '@tanstack/react-query';

import { apiFetch, versionedPath } from '@/lib/api';
import { snapshotKey } from '@/lib/identity/auth0Session';
import { AUTH0_SDK_USER_MARK, localText } from '@/lib/storage';
import { getCookieToken } from '@/lib/identity/cookie/coordination';
import { getIdentityConfiguration } from '@/lib/identity/config';
import { decryptText } from '@/lib/identity/tokenStore';
import { usesCookieAuth } from '@/lib/identity/usesCookieAuth';
import { getWorkOSToken } from '@/lib/identity/workos';

import { getStoredAccounts } from './store';

export const OTHER_ACCOUNT_UNREAD_INTERVAL_MS = 60000;

/** The first live access token in an account's saved Auth0 session, if any. */
export function accessTokenFromSnapshot(entries: Record<string, string>, nowSeconds = Date.now() / 1000): string | undefined {
  for (const [key, raw] of Object.entries(entries)) {
    if (key.includes(AUTH0_SDK_USER_MARK)) continue;
    try {
      const value = JSON.parse(raw) as { body?: { access_token?: unknown }; expiresAt?: unknown };
      if (typeof value.body?.access_token === 'string' && typeof value.expiresAt === 'number' && value.expiresAt > nowSeconds) return value.body.access_token;
    } catch {
      // not an SDK entry
    }
  }
  return undefined;
}

async function tokenWithoutSwitching(accountId: string): Promise<string | undefined> {
  try {
    if (usesCookieAuth()) {
      const account = getStoredAccounts().find((a) => a.id === accountId);
      return account?.cookieBacked ? await getCookieToken(accountId) : undefined;
    }
    if (getIdentityConfiguration().provider === 'workos') return (await getWorkOSToken(accountId)).accessToken;
    const stored = localText.get(snapshotKey(accountId));
    if (stored === null) return undefined;
    return accessTokenFromSnapshot(JSON.parse(await decryptText(stored)) as Record<string, string>);
  } catch {
    return undefined;
  }
}

async function unreadCountOf(accountId: string): Promise<number | undefined> {
  const token = await tokenWithoutSwitching(accountId);
  if (!token) return undefined;
  try {
    const reply = await apiFetch<{ unreadCountGlobal?: number }>(versionedPath('/api/notifications/unread_count'), {
      headers: { Authorization: `Bearer ${token}`, Accept: 'application/json' },
    });
    return typeof reply?.unreadCountGlobal === 'number' ? reply.unreadCountGlobal : undefined;
  } catch {
    return undefined;
  }
}

/** Unread activity counts of the signed-in accounts that are not active, for the profile menu. */
export function useOtherAccountUnreadCounts(accountIds: string[]): Record<string, number> {
  const query = useQuery({
    queryKey: ['accounts', 'otherUnreadCounts', [...accountIds].sort()],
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
