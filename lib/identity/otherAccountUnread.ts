import { snapshotKey } from './auth0Session';
import { AUTH0_SDK_USER_MARK, localText } from '@/lib/storage';
import { getCookieToken } from './cookie/coordination';
import { getIdentityConfiguration } from './config';
import { decryptText } from './tokenStore';
import { usesCookieAuth } from './usesCookieAuth';
import { getWorkOSToken } from './workos';

import { getUnreadCountWithToken, getStoredAccounts } from '@/lib/accounts';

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

/** An account's unread count without switching to it; nothing without a live token or on any failure. */
export async function unreadCountOf(accountId: string): Promise<number | undefined> {
  const token = await tokenWithoutSwitching(accountId);
  if (!token) return undefined;
  try {
    return await getUnreadCountWithToken(token);
  } catch {
    return undefined;
  }
}
