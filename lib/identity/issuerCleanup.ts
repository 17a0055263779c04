import { ACTIVE_ACCOUNT_ID, MULTI_ACCOUNTS, SESSION_ACTIVE_ACCOUNT_ID, localText, sessionText } from '@/lib/storage';
import { ENV } from '@/lib/config';

import { clearAuth0Cache, removeAllSDKSnapshots, removeSDKSnapshot, snapshotKey } from './auth0Session';
import { removeAllTokens, removeToken, tokenStorageKey } from './tokenStore';

// Accounts whose issuer is not the Auth0 tenant in force are dropped at start; ids of another host of the same
// tenant are rewritten to the current host, their snapshot and token moving with them.

export type IssuerKind = 'current' | 'same-tenant' | 'foreign' | 'unparsable';

// Groups of hosts that serve one tenant (a deployment setting; none by default).
let tenantAliases: string[][] = [];

export function setAuth0TenantAliases(groups: string[][]): void {
  tenantAliases = groups.map((g) => g.map((h) => h.toLowerCase()));
}

const ID = /^https:\/\/([^/|]+)\/\|(.+)$/;

export function classifyAccountId(id: string, currentHost = ENV.auth0Domain): IssuerKind {
  const match = ID.exec(id);
  if (!match) return 'unparsable';
  const host = match[1].toLowerCase();
  const current = currentHost.toLowerCase();
  if (host === current) return 'current';
  return tenantAliases.some((g) => g.includes(host) && g.includes(current)) ? 'same-tenant' : 'foreign';
}

export function rewriteToCurrentHost(id: string, currentHost = ENV.auth0Domain): string {
  const match = ID.exec(id);
  return match ? `https://${currentHost}/|${match[2]}` : id;
}

function move(fromKey: string, toKey: string): void {
  const value = localText.get(fromKey);
  if (value !== null && localText.get(toKey) === null) localText.set(toKey, value);
  localText.remove(fromKey);
}

function moveAccountData(from: string, to: string): void {
  move(snapshotKey(from), snapshotKey(to));
  move(tokenStorageKey(from), tokenStorageKey(to));
}

function forget(id: string): void {
  removeSDKSnapshot(id);
  removeToken(id);
}

export interface CleanupReport {
  removed: string[];
  rewritten: [string, string][];
  wiped: boolean;
}

export function cleanUpForeignIssuers(currentHost = ENV.auth0Domain): CleanupReport {
  const kindOf = (id: string) => classifyAccountId(id, currentHost);
  const rewrite = (id: string) => rewriteToCurrentHost(id, currentHost);
  const report: CleanupReport = { removed: [], rewritten: [], wiped: false };

  const sessionActive = sessionText.get(SESSION_ACTIVE_ACCOUNT_ID);
  if (sessionActive !== null) {
    const id = JSON.parse(sessionActive) as unknown;
    if (typeof id === 'string' && kindOf(id) === 'foreign') {
      sessionText.remove(SESSION_ACTIVE_ACCOUNT_ID);
      report.removed.push(id);
    }
  }

  const raw = localText.get(MULTI_ACCOUNTS);
  let list: unknown = [];
  try {
    list = raw === null ? [] : JSON.parse(raw);
  } catch {
    list = undefined;
  }
  if (!Array.isArray(list)) {
    localText.remove(MULTI_ACCOUNTS);
    localText.remove(ACTIVE_ACCOUNT_ID);
    sessionText.remove(SESSION_ACTIVE_ACCOUNT_ID);
    removeAllSDKSnapshots();
    clearAuth0Cache();
    removeAllTokens();
    report.wiped = true;
    return report;
  }

  const kept: { id: string }[] = [];
  for (const account of list as { id: string }[]) {
    const kind = kindOf(account.id);
    if (kind === 'foreign') {
      report.removed.push(account.id);
      forget(account.id);
    } else if (kind === 'same-tenant') {
      const to = rewrite(account.id);
      if (kept.some((a) => a.id === to) || (list as { id: string }[]).some((a) => a.id === to)) {
        report.removed.push(account.id);
        forget(account.id);
      } else {
        moveAccountData(account.id, to);
        report.rewritten.push([account.id, to]);
        kept.push({ ...account, id: to });
      }
    } else {
      kept.push(account);
    }
  }
  if (report.removed.length > 0 || report.rewritten.length > 0) localText.set(MULTI_ACCOUNTS, JSON.stringify(kept));

  const sharedRaw = localText.get(ACTIVE_ACCOUNT_ID);
  const shared = sharedRaw === null ? undefined : (JSON.parse(sharedRaw) as unknown);
  if (typeof shared === 'string') {
    const kind = kindOf(shared);
    if (kind === 'foreign') {
      localText.remove(ACTIVE_ACCOUNT_ID);
      report.removed.push(shared);
    } else if (kind === 'same-tenant') {
      localText.set(ACTIVE_ACCOUNT_ID, JSON.stringify(rewrite(shared)));
    }
  }
  const sessionNow = sessionText.get(SESSION_ACTIVE_ACCOUNT_ID);
  if (sessionNow !== null) {
    const id = JSON.parse(sessionNow) as unknown;
    if (typeof id === 'string' && kindOf(id) === 'same-tenant') {
      sessionText.set(SESSION_ACTIVE_ACCOUNT_ID, JSON.stringify(rewrite(id)));
    }
  }

  for (const id of new Set(report.removed)) forget(id);
  const noActive = localText.get(ACTIVE_ACCOUNT_ID) === null && sessionText.get(SESSION_ACTIVE_ACCOUNT_ID) === null;
  if (report.removed.length > 0 && noActive) clearAuth0Cache();
  return report;
}
