import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import React, { createContext, useCallback, useContext, useEffect, useMemo, useRef, type ReactNode } from 'react';
import { View } from 'react-native';

import { getActiveAccount, upsertAccount } from '@/lib/accounts';
import { useOptionalAuthState } from '@/lib/identity';

import { postAvailabilitySetting, postHeartbeat } from './api';
import { applyHeartbeat } from './cache';
import { claimHeartbeat, heartbeatDue, recordHeartbeat } from './heartbeat';
import { presenceKeys } from './keys';
import { ownStateQuery } from './queries';
import type { EAvailabilitySetting, UserState } from './types';

export interface UserStateContextValue {
  userState: UserState | null;
  isLoading: boolean;
  updateAvailabilitySetting(setting: EAvailabilitySetting): Promise<void>;
  isUpdating: boolean;
}

const UserStateContext = createContext<UserStateContextValue | null>(null);

export function useUserStateContext(): UserStateContextValue {
  const value = useContext(UserStateContext);
  if (!value) throw new Error('useUserStateContext must be used inside UserStateProvider');
  return value;
}

export interface UserStateProviderProps {
  children?: ReactNode;
  // Shown to the user when a change of availability fails.
  onError?: (message: string) => void;
}

// One per signed-in account: re-created when the account changes.
export function UserStateProvider(props: UserStateProviderProps) {
  const accountId = useOptionalAuthState()?.activeAccountId ?? null;
  return <AccountUserStateProvider key={accountId ?? 'none'} accountId={accountId} {...props} />;
}

function AccountUserStateProvider({ accountId, children, onError }: UserStateProviderProps & { accountId: string | null }) {
  const queryClient = useQueryClient();
  const key = presenceKeys.me(accountId);
  const query = useQuery(ownStateQuery(accountId));

  const availability = query.data?.availability;
  useEffect(() => {
    if (!availability || !accountId) return;
    const account = getActiveAccount();
    if (account && account.id === accountId && account.availability !== availability) upsertAccount({ ...account, availability });
  }, [availability, accountId]);

  const inFlight = useRef(false);
  const beat = useCallback(async (force: boolean) => {
    if (!accountId || (!force && !heartbeatDue(accountId))) return;
    claimHeartbeat(accountId);
    try {
      const reply = await postHeartbeat();
      recordHeartbeat(accountId, reply?.lastSeenAt);
      applyHeartbeat(queryClient, accountId, reply?.lastSeenAt);
    } catch {
      // the next activity after the window tries again
    }
  }, [accountId, queryClient]);

  // Tabs of one browser take turns through a Web Lock: a tab that finds it held leaves the heartbeat to its holder.
  const sendHeartbeat = useCallback(
    async ({ force = false }: { force?: boolean } = {}) => {
      if (!accountId || inFlight.current) return;
      inFlight.current = true;
      try {
        const locks = typeof navigator !== 'undefined' ? navigator.locks : undefined;
        if (locks) await locks.request(`heartbeat:${accountId}`, { ifAvailable: true }, (lock) => (lock ? beat(force) : undefined));
        else await beat(force);
      } finally {
        inFlight.current = false;
      }
    },
    [accountId, beat],
  );

  const onActivity = useCallback(() => {
    if (!accountId || inFlight.current) return;
    if (heartbeatDue(accountId)) void sendHeartbeat();
  }, [accountId, sendHeartbeat]);

  useEffect(() => {
    if (typeof window === 'undefined') return;
    const options: AddEventListenerOptions = { passive: true };
    window.addEventListener('keydown', onActivity, options);
    window.addEventListener('wheel', onActivity, options);
    return () => {
      window.removeEventListener('keydown', onActivity, options);
      window.removeEventListener('wheel', onActivity, options);
    };
  }, [onActivity]);

  const { mutateAsync, isPending } = useMutation({
    mutationFn: postAvailabilitySetting,
    meta: { persist: false },
  });
  const updateAvailabilitySetting = useCallback(
    async (setting: EAvailabilitySetting) => {
      await queryClient.cancelQueries({ queryKey: key, exact: true });
      try {
        await mutateAsync(setting);
        await queryClient.refetchQueries({ queryKey: key, exact: true });
      } catch {
        onError?.('Failed to update availability setting');
      }
      if (setting === 'AUTO') await sendHeartbeat({ force: true });
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [queryClient, accountId, mutateAsync, sendHeartbeat, onError],
  );

  const value = useMemo(
    () => ({ userState: query.data ?? null, isLoading: query.isLoading, updateAvailabilitySetting, isUpdating: isPending }),
    [query.data, query.isLoading, updateAvailabilitySetting, isPending],
  );

  return (
    <UserStateContext.Provider value={value}>
      <View style={{ flex: 1 }} onTouchStart={onActivity} onTouchMove={onActivity}>
        {children}
      </View>
    </UserStateContext.Provider>
  );
}
