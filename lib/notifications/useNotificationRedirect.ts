import { router, useFocusEffect, useLocalSearchParams } from 'expo-router';
import { useCallback, useEffect, useState } from 'react';

import { useAuthContext, type AuthContextValue } from '@/lib/identity';

import { getNotificationRouteFor } from './config';
import {
  clearPendingNotificationRoute,
  consumePendingNotificationRoute,
  decodeNotificationFromUrl,
  setPendingNotificationRoute,
} from './handover';
import type { Notification } from './types';

export interface NotificationRedirectDeps {
  navigate(route: string): void;
  clearData(): void;
  switchAccount(accountId: string): Promise<void>;
}

type Accounts = Pick<AuthContextValue, 'accounts' | 'activeAccountId'>;

/** The signed-in account, other than the active one, whose internal user received the notification. */
export function otherAccountOf(notification: Notification, auth: Accounts): string | undefined {
  const userId = notification.userId;
  if (!userId) return undefined;
  return auth.accounts.find((account) => account.id !== auth.activeAccountId && account.internalUser?.id === userId)?.id;
}

/**
 * Opens a notification handed over in /n?data=…. A notification of another signed-in account keeps its route as
 * the pending route and switches to that account, which opens the route once it is back in the app.
 */
export function handleNotificationHandover(
  data: unknown,
  auth: Accounts,
  handledUsers: Set<string>,
  deps: NotificationRedirectDeps,
): void {
  const notification = decodeNotificationFromUrl(data);
  if (!notification) {
    deps.clearData();
    return;
  }
  const accountId = otherAccountOf(notification, auth);
  const userId = notification.userId;
  if (accountId && userId && !handledUsers.has(userId)) {
    handledUsers.add(userId);
    setPendingNotificationRoute(getNotificationRouteFor(notification));
    deps.switchAccount(accountId).catch((error: unknown) => {
      console.error('[useNotificationRedirect] Account switch failed:', error);
      clearPendingNotificationRoute();
      handledUsers.delete(userId);
    });
    deps.clearData();
    return;
  }
  deps.clearData();
  deps.navigate(getNotificationRouteFor(notification));
}

/** The /n screen's hand-over: on focus, with a `data` parameter and no account switch running. */
export function useNotificationRedirect(): void {
  const { data } = useLocalSearchParams<{ data?: string }>();
  const auth = useAuthContext();
  const [handled] = useState(() => new Set<string>());
  const { accounts, activeAccountId, isSwitchingAccount, switchAccount } = auth;

  useFocusEffect(
    useCallback(() => {
      if (!data || isSwitchingAccount) return;
      handleNotificationHandover(data, { accounts, activeAccountId }, handled, {
        navigate: (route) => router.push(route as never),
        clearData: () => router.setParams({ data: undefined } as never),
        switchAccount,
      });
    }, [data, accounts, activeAccountId, isSwitchingAccount, switchAccount, handled]),
  );
}

/** Once, when the protected layout mounts: a route kept across an account switch opens in place of the current one. */
export function usePendingNotificationRoute(): void {
  useEffect(() => {
    const route = consumePendingNotificationRoute();
    if (route) router.replace(route as never);
  }, []);
}
