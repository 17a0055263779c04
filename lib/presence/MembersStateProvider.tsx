import { useQuery } from '@tanstack/react-query';
import React, { createContext, useCallback, useContext, useEffect, useMemo, type ReactNode } from 'react';

import { useOptionalAuthState } from '@/lib/identity';

import { membersPresenceQuery } from './queries';
import { useRegisteredIds } from './registrations';
import type { EAvailability, MemberState } from './types';

export interface MembersStateContextValue {
  memberStates: Record<string, MemberState>;
  isLoading: boolean;
  registerAvatar(userId: string): void;
  unregisterAvatar(userId: string): void;
  getMemberState(userId: string): MemberState | undefined;
  getMemberAvailability(userId: string): EAvailability | undefined;
}

const MembersStateContext = createContext<MembersStateContextValue | null>(null);

export function useMembersStateContext(): MembersStateContextValue {
  const value = useContext(MembersStateContext);
  if (!value) throw new Error('useMembersStateContext must be used inside MembersStateProvider');
  return value;
}

export function MembersStateProvider({ children }: { children?: ReactNode }) {
  const accountId = useOptionalAuthState()?.activeAccountId ?? null;
  return (
    <AccountMembersStateProvider key={accountId ?? 'none'} accountId={accountId}>
      {children}
    </AccountMembersStateProvider>
  );
}

function AccountMembersStateProvider({ accountId, children }: { accountId: string | null; children?: ReactNode }) {
  const { ids, register, unregister } = useRegisteredIds();
  const query = useQuery(membersPresenceQuery(accountId, ids));

  const memberStates = useMemo(() => {
    const out: Record<string, MemberState> = {};
    if (query.isError) return out;
    for (const state of query.data ?? []) out[state.userId] = state;
    return out;
  }, [query.data, query.isError]);

  const registerAvatar = useCallback((userId: string) => void register(userId), [register]);
  const getMemberState = useCallback((userId: string) => memberStates[userId], [memberStates]);
  const getMemberAvailability = useCallback((userId: string) => memberStates[userId]?.availability, [memberStates]);

  const value = useMemo(
    () => ({ memberStates, isLoading: query.isLoading, registerAvatar, unregisterAvatar: unregister, getMemberState, getMemberAvailability }),
    [memberStates, query.isLoading, registerAvatar, unregister, getMemberState, getMemberAvailability],
  );
  return <MembersStateContext.Provider value={value}>{children}</MembersStateContext.Provider>;
}

export function useUserAvailability(userId: string | null | undefined, enabled = true): EAvailability | undefined {
  const context = useContext(MembersStateContext);
  const registerAvatar = context?.registerAvatar;
  const unregisterAvatar = context?.unregisterAvatar;
  useEffect(() => {
    if (!enabled || !userId || !registerAvatar || !unregisterAvatar) return;
    registerAvatar(userId);
    return () => unregisterAvatar(userId);
  }, [enabled, userId, registerAvatar, unregisterAvatar]);
  return enabled && userId ? context?.getMemberAvailability(userId) : undefined;
}
