import { logoutRequest } from '@/lib/accounts';
import type { AuthContextValue } from '@/lib/identity';

// "Log out all profiles" ends every stored profile, not only the signed-in one: a bare logout would switch to the
// next profile and leave the others signed in. The others go first, so the last logout is the one that leaves.
export async function logOutAllProfiles(
  auth: Pick<AuthContextValue, 'accounts' | 'activeAccountId' | 'removeAccount' | 'logout'>,
): Promise<void> {
  for (const account of auth.accounts) {
    if (account.id !== auth.activeAccountId) await auth.removeAccount(account.id);
  }
  await auth.logout(logoutRequest('profileMenuSignOut'));
  if (typeof window !== 'undefined') window.location.assign('/login');
}
