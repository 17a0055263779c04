import { clearAllAccounts, getStoredAccounts } from '@/lib/accounts';
import { purgeOfflineCaches } from '@/lib/query';
import { ActiveWorkspaceIdStore, UserStore } from '@/lib/storage';

import { clearAuth0Cache, removeAllSDKSnapshots } from './auth0Session';
import {
  commitIdentityConfiguration,
  hasIdentityConfiguration,
  getIdentityConfiguration,
  invalidateIdentitySession,
  sameIdentityProvider,
  storedIdentityConfiguration,
  type IdentityConfiguration,
} from './config';
import { clearWorkOSCredentials } from './workos';

// Switching to another provider (or another WorkOS client) leaves nothing of the old one behind: its accounts,
// tokens, SDK cache and snapshots, the offline caches and the signed-in user go before the new provider renders.

async function wipeIdentityData(): Promise<void> {
  await clearWorkOSCredentials(getStoredAccounts().map((a) => a.id));
  removeAllSDKSnapshots();
  clearAuth0Cache();
  let userId: string | undefined;
  try {
    userId = UserStore.getItem()?.id;
  } catch {
    userId = undefined;
  }
  await purgeOfflineCaches(userId);
  ActiveWorkspaceIdStore.removeItem();
  clearAllAccounts();
  UserStore.removeItem();
}

let activation: Promise<void> = Promise.resolve();

export function activateIdentityConfiguration(config: IdentityConfiguration): Promise<void> {
  const run = activation
    .catch(() => undefined)
    .then(async () => {
      const differsFromStored = !sameIdentityProvider(config, storedIdentityConfiguration());
      const differsFromCurrent = hasIdentityConfiguration() && !sameIdentityProvider(config, getIdentityConfiguration());
      if (differsFromStored || differsFromCurrent) {
        invalidateIdentitySession();
        await wipeIdentityData();
      }
      commitIdentityConfiguration(config);
    });
  activation = run;
  return run;
}
