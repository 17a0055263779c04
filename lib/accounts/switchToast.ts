import { ACCOUNT_SWITCH_TOAST, getSessionItem, removeSessionItem, setSessionItem } from '@/lib/storage';

import { getAccountAvatarUri, getAccountDisplayName, getAccountEmail } from './accountInfo';
import type { StoredAccount } from './types';

export interface AccountSwitchToast {
  accountId: string;
  name: string;
  email?: string;
  picture?: string;
}

export const SWITCH_TOAST_DELAY_MS = 500;

export function saveSwitchToast(account: StoredAccount): void {
  try {
    setSessionItem(ACCOUNT_SWITCH_TOAST, {
      accountId: account.id,
      name: getAccountDisplayName(account),
      email: getAccountEmail(account),
      picture: getAccountAvatarUri(account),
    } satisfies AccountSwitchToast);
  } catch {
    // the toast is a courtesy
  }
}

/** Puts back a toast that was taken by a screen that went away before showing it. */
export function restoreSwitchToast(toast: AccountSwitchToast): void {
  try {
    if (getSessionItem<AccountSwitchToast>(ACCOUNT_SWITCH_TOAST) == null) setSessionItem(ACCOUNT_SWITCH_TOAST, toast);
  } catch {
    // the toast is a courtesy
  }
}

export function clearSwitchToast(): void {
  try {
    removeSessionItem(ACCOUNT_SWITCH_TOAST);
  } catch {
    // nothing to clear
  }
}

/** The saved toast, taken by the first screen of the account it names. */
export function consumeSwitchToast(accountId: string | null | undefined): AccountSwitchToast | undefined {
  let saved: AccountSwitchToast | undefined;
  try {
    saved = getSessionItem<AccountSwitchToast>(ACCOUNT_SWITCH_TOAST);
  } catch {
    saved = undefined;
  }
  if (!saved || !accountId || saved.accountId !== accountId) return undefined;
  clearSwitchToast();
  return saved;
}
