import { apiFetch, versionedPath } from '@/lib/api';

// The users API's account calls.

/** Takes back a deleted account while the service still holds it. */
export function restoreUser(): Promise<unknown> {
  return apiFetch(versionedPath('/api/users/restore'), { method: 'POST' });
}

/** The unread activity count of an account that is not the active one, asked with that account's own token. */
export async function getUnreadCountWithToken(token: string): Promise<number | undefined> {
  const reply = await apiFetch<{ unreadCountGlobal?: number }>(versionedPath('/api/notifications/unread_count'), {
    headers: { Authorization: `Bearer ${token}`, Accept: 'application/json' },
  });
  return typeof reply?.unreadCountGlobal === 'number' ? reply.unreadCountGlobal : undefined;
}
