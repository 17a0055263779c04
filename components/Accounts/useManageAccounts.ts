import { useState } from 'react';

import { getEffectiveActiveAccountId, logoutRequest, saveSwitchToast, type StoredAccount } from '@/lib/accounts';
import { useAuthContext } from '@/lib/identity';

export interface ManageAccounts {
  accounts: StoredAccount[];
  /** The account shown as the current one. */
  activeId: string | undefined;
  /** The account whose removal or switch is running. */
  busyId: string | null;
  isSwitching: boolean;
  addProfile(): Promise<void>;
  removeProfile(account: StoredAccount): Promise<void>;
  chooseProfile(account: StoredAccount): Promise<void>;
}

/** The profile list of this device with adding, switching and removal; `onClose` closes the caller's modal. */
export function useManageAccounts({ onClose }: { onClose?: () => void } = {}): ManageAccounts {
  const auth = useAuthContext();
  const [busyId, setBusyId] = useState<string | null>(null);
  const activeId = getEffectiveActiveAccountId(auth.accounts, auth.activeAccountId ?? undefined, auth.previousAccountId ?? undefined);

  const addProfile = async () => {
    try {
      await auth.login({ addAccount: true });
    } catch (e) {
      console.error('Failed to add account:', e);
    }
  };

  const removeProfile = async (account: StoredAccount) => {
    if (busyId) return;
    const signedIn = account.id === auth.activeAccountId;
    const onlyOne = auth.accounts.every((a) => a.id === account.id);
    setBusyId(account.id);
    try {
      if (signedIn && onlyOne) {
        // The last profile: a full sign-out, told apart from a removal.
        await auth.logout(logoutRequest('profileMenuSignOut'));
        return;
      }
      await auth.removeAccount(account.id);
      if (signedIn) onClose?.();
    } catch (e) {
      console.error('Failed to remove account:', e);
    } finally {
      setBusyId(null);
    }
  };

  const chooseProfile = async (account: StoredAccount) => {
    if (account.id === activeId || auth.isSwitchingAccount || busyId) return;
    setBusyId(account.id);
    try {
      saveSwitchToast(account);
      await auth.switchAccount(account.id);
    } catch (e) {
      console.error('Failed to switch account:', e);
    } finally {
      setBusyId(null);
    }
  };

  return { accounts: auth.accounts, activeId, busyId, isSwitching: auth.isSwitchingAccount, addProfile, removeProfile, chooseProfile };
}
