import { focusManager, onlineManager, useQuery } from '@tanstack/react-query';
import React, { useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';

import { useOptionalAuthState } from '@/lib/identity';

import type { StatusBatch } from './api';
import { displayedStatusesQuery, STATUS_REFRESH_MS } from './queries';
import { useRegisteredIds } from './registrations';
import { UserStatusContext, type UserStatusContextValue } from './statusContext';
import type { UserStatus } from './types';

interface Shown {
  status: UserStatus | null;
  // When the status stops holding, on the client's clock.
  refreshAt: number;
}

// Server times turned into the client's clock: request time + (server moment - server now).
export function statusRefreshTimes(batches: StatusBatch[]): Record<string, Shown> {
  const out: Record<string, Shown> = {};
  for (const { requestedAt, reply } of batches) {
    const serverNow = Date.parse(reply.serverNow);
    for (const entry of reply.userStatuses ?? []) {
      const moments = [entry.nextTransitionAt, entry.status?.endsAt].map((t) => (t ? Date.parse(t) : NaN)).filter(Number.isFinite);
      const earliest = moments.length ? Math.min(...moments) : Infinity;
      out[entry.userId] = { status: entry.status ?? null, refreshAt: Number.isFinite(serverNow) ? requestedAt + earliest - serverNow : Infinity };
    }
  }
  return out;
}

export function UserStatusProvider({ children }: { children?: ReactNode }) {
  const accountId = useOptionalAuthState()?.activeAccountId ?? null;
  return (
    <AccountUserStatusProvider key={accountId ?? 'none'} accountId={accountId}>
      {children}
    </AccountUserStatusProvider>
  );
}

function AccountUserStatusProvider({ accountId, children }: { accountId: string | null; children?: ReactNode }) {
  const { ids, register, unregister } = useRegisteredIds();
  const query = useQuery(displayedStatusesQuery(accountId, ids));
  const { refetch } = query;

  const [now, setNow] = useState(() => Date.now());
  const lastFired = useRef(0);
  const lastFocus = useRef(0);
  useEffect(() => {
    const mark = () => {
      lastFocus.current = Date.now();
    };
    const offFocus = focusManager.subscribe((focused) => focused && mark());
    const offOnline = onlineManager.subscribe((online) => online && mark());
    return () => {
      offFocus();
      offOnline();
    };
  }, []);

  const shown = useMemo(() => (query.isError ? {} : statusRefreshTimes(query.data ?? [])), [query.data, query.isError]);

  // Refetch at the next moment a shown status changes, and at least a minute after the last news.
  useEffect(() => {
    if (!accountId || ids.length === 0) return;
    const current = Date.now();
    const upcoming = ids.map((id) => shown[id]?.refreshAt ?? Infinity).filter((t) => t > lastFired.current);
    // The refetch a firing starts counts as news, so the same moment never fires twice.
    const latestNews = Math.max(query.dataUpdatedAt, query.errorUpdatedAt, lastFocus.current, lastFired.current);
    const at = Math.min(upcoming.length ? Math.min(...upcoming) : Infinity, latestNews + STATUS_REFRESH_MS);
    const timer = setTimeout(
      () => {
        lastFired.current = Date.now();
        setNow(lastFired.current);
        void refetch({ cancelRefetch: false });
      },
      Math.max(0, at - current),
    );
    return () => clearTimeout(timer);
  }, [accountId, ids, shown, query.dataUpdatedAt, query.errorUpdatedAt, refetch, now]);

  const statuses = useMemo(() => {
    const out: Record<string, UserStatus | null> = {};
    for (const [userId, entry] of Object.entries(shown)) out[userId] = now >= entry.refreshAt ? null : entry.status;
    return out;
  }, [shown, now]);

  const needsFirstFetch = !query.data || query.isPlaceholderData;
  const refreshStatuses = useCallback(async () => {
    if (needsFirstFetch) await refetch({ cancelRefetch: false });
    await refetch();
  }, [needsFirstFetch, refetch]);

  const registerStatus = useCallback(
    (userId: string, refresh = false) => {
      if (register(userId) && refresh) void refetch();
    },
    [register, refetch],
  );

  const value = useMemo<UserStatusContextValue>(
    () => ({ statuses, isLoading: query.isLoading, registerStatus, unregisterStatus: unregister, refreshStatuses }),
    [statuses, query.isLoading, registerStatus, unregister, refreshStatuses],
  );
  return <UserStatusContext.Provider value={value}>{children}</UserStatusContext.Provider>;
}

export function useUserStatus(userId: string | null | undefined, refresh = false): UserStatus | null {
  const context = useContext(UserStatusContext);
  const registerStatus = context?.registerStatus;
  const unregisterStatus = context?.unregisterStatus;
  useEffect(() => {
    if (!userId || !registerStatus || !unregisterStatus) return;
    registerStatus(userId, refresh);
    return () => unregisterStatus(userId);
  }, [userId, refresh, registerStatus, unregisterStatus]);
  return userId ? (context?.statuses[userId] ?? null) : null;
}
