import { resolveAvatarUri } from '@/lib/api';

import { getActiveAccountId, getStoredAccounts, saveAccounts } from './store';
import type { StoredAccount } from './types';

/** The preferred id when it is stored, else the fallback when stored, else the preferred id. */
export function getEffectiveActiveAccountId(accounts: StoredAccount[], preferred?: string | null, fallback?: string | null): string | undefined {
  if (preferred && accounts.some((a) => a.id === preferred)) return preferred;
  if (fallback && accounts.some((a) => a.id === fallback)) return fallback;
  return preferred ?? undefined;
}

export function setActiveAccountAvailability(availability: string): void {
  const id = getActiveAccountId();
  if (!id) return;
  const accounts = getStoredAccounts();
  const account = accounts.find((a) => a.id === id);
  if (!account || account.availability === availability) return;
  account.availability = availability;
  saveAccounts(accounts);
}

const normal = (email: unknown) => (typeof email === 'string' ? email.trim().toLowerCase() : '');

/** Whether a service user is the person behind a stored account. */
export function isProfileOfAccount(account: StoredAccount, user: { id?: string; email?: string } | null | undefined, accountId?: string): boolean {
  if (account.internalUser) return !!user && account.internalUser.id === user.id;
  const email = normal(account.user.email);
  if (email !== '' && email === normal(user?.email)) return true;
  return accountId !== undefined && account.id === accountId;
}

const text = (v: unknown) => (typeof v === 'string' && v.trim() !== '' ? v : undefined);

export function getAccountDisplayName(account: StoredAccount): string {
  const internal: Record<string, unknown> = account.internalUser ?? {};
  return text(internal.name) ?? text(account.user.name) ?? text(internal.email) ?? text(account.user.email) ?? 'Unknown';
}

export function getAccountEmail(account: StoredAccount): string | undefined {
  return text(account.internalUser?.email) ?? text(account.user.email);
}

export function getAccountAvatarUri(account: StoredAccount): string | undefined {
  const internal = text(account.internalUser?.picture);
  return resolveAvatarUri(internal ?? text(account.user.picture));
}
