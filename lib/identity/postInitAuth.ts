import { apiFetch, isFetchError, versionedPath } from '@/lib/api';
import { getActiveAccount, getActiveAccountId, upsertAccount } from '@/lib/accounts';
import { UserStore, WelcomeConfettiPendingStore } from '@/lib/storage';

import { identityGeneration } from './config';
import { isAddAccountInProgress } from './flags';
import { isTokenExpired, readToken } from './tokenStore';

// The steps that complete a sign-in on the token paths: the service user is upserted and copied into the account,
// and every failure is sorted into the state the protected layout shows.

export type ServiceUser = Record<string, unknown> & { id: string };
export type AccountRestriction = 'email_not_allowed' | 'disabled' | 'waitlisted';

export const RESTRICTION_CODES: Record<string, AccountRestriction> = {
  ACCOUNT_EMAIL_NOT_ALLOWED: 'email_not_allowed',
  ACCOUNT_DISABLED: 'disabled',
  ACCOUNT_WAITLISTED: 'waitlisted',
};

export const LEGACY_USER_ID_MESSAGE = 'User has legacy BigInt ID and needs to be logged out';
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

export interface PostInitInput {
  accountId: string;
  emailVerified?: boolean;
  online: boolean;
}

export type PostInitOutcome =
  | { kind: 'upserted'; user: ServiceUser }
  | { kind: 'cache'; user: ServiceUser }
  | { kind: 'skipped' }
  | { kind: 'deleted'; error: unknown }
  | { kind: 'restricted'; restriction: AccountRestriction; error: unknown }
  | { kind: 'unverified'; error: unknown }
  | { kind: 'legacyUserId'; error: Error }
  | { kind: 'networkError'; error: unknown }
  | { kind: 'initError'; error: unknown };

interface UpsertReply {
  success?: boolean;
  user?: ServiceUser;
  showWelcome?: boolean;
}

function storedUser(): ServiceUser | undefined {
  try {
    return UserStore.getItem() as ServiceUser | undefined;
  } catch {
    return undefined;
  }
}

export function isLegacyUserId(id: unknown): boolean {
  const text = String(id ?? '');
  return /^\d+$/.test(text) && !UUID.test(text);
}

export async function canServeOfflineWithCachedSession(online: boolean, accountId?: string): Promise<boolean> {
  const active = getActiveAccount();
  if (!active || !storedUser()) return false;
  if (!online) return !(isAddAccountInProgress() && accountId !== undefined && accountId !== active.id);
  try {
    const record = await readToken(active.id);
    return record !== undefined && !isTokenExpired(record);
  } catch {
    return false;
  }
}

function copyIntoActiveAccount(user: ServiceUser): void {
  const active = getActiveAccount();
  if (active) upsertAccount({ ...active, internalUser: user });
}

export function accountStateOf(error: unknown, emailVerified?: boolean): PostInitOutcome | undefined {
  const code = isFetchError(error) ? error.code : undefined;
  if (code === 'ACCOUNT_DELETED') return { kind: 'deleted', error };
  if (code && RESTRICTION_CODES[code]) return { kind: 'restricted', restriction: RESTRICTION_CODES[code], error };
  if (code === 'EMAIL_NOT_VERIFIED' || (code === 'EMAIL_CLAIM_MISSING' && emailVerified === false)) return { kind: 'unverified', error };
  return undefined;
}

function isInvalidJson(error: unknown): boolean {
  return isFetchError(error) && error.message.startsWith('Invalid JSON response');
}

export async function upsertServiceUser(generation: number): Promise<ServiceUser | undefined> {
  const reply = await apiFetch<UpsertReply>(versionedPath('/api/users'), { method: 'PUT' });
  if (identityGeneration() !== generation) return undefined;
  if (!reply?.user) throw new Error('User not found');
  UserStore.setItem(reply.user);
  if (reply.showWelcome) WelcomeConfettiPendingStore.setItem(true);
  return reply.user;
}

export async function postInitAuth({ accountId, emailVerified, online }: PostInitInput): Promise<PostInitOutcome> {
  const generation = identityGeneration();
  const cached = storedUser();
  if (cached && isLegacyUserId(cached.id)) {
    UserStore.removeItem();
    return { kind: 'legacyUserId', error: new Error(LEGACY_USER_ID_MESSAGE) };
  }
  if (!online && cached && (await canServeOfflineWithCachedSession(false, accountId))) {
    copyIntoActiveAccount(cached);
    return { kind: 'cache', user: cached };
  }
  try {
    const activeId = getActiveAccountId();
    if (activeId !== undefined && activeId !== accountId && !isAddAccountInProgress()) return { kind: 'skipped' };
    const user = await upsertServiceUser(generation);
    if (!user) return { kind: 'skipped' };
    if (activeId === undefined || activeId === accountId) copyIntoActiveAccount(user);
    return { kind: 'upserted', user };
  } catch (error) {
    const state = accountStateOf(error, emailVerified);
    if (state) return state;
    if ((isFetchError(error) && error.isNetworkError) || isInvalidJson(error)) {
      const fallback = storedUser();
      if (fallback && (await canServeOfflineWithCachedSession(online, accountId))) {
        copyIntoActiveAccount(fallback);
        return { kind: 'cache', user: fallback };
      }
      return { kind: 'networkError', error };
    }
    return { kind: 'initError', error };
  }
}

