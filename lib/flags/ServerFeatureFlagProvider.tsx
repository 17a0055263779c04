import { useIsMutating, useQuery, useQueryClient, type QueryCacheNotifyEvent } from '@tanstack/react-query';
import React, { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';

import { getActiveAccountId } from '@/lib/accounts';
import { useOptionalAuthState } from '@/lib/identity';
import { ActiveWorkspaceIdStore, useStoreValue } from '@/lib/storage';

import { saveFeatureFlagChoice } from './api';
import { storeSavedFlags } from './cache';
import { featureFlagChoiceMutationKey } from './keys';
import { featureFlagsQuery } from './queries';
import { WORKSPACE_NOT_READY, type FeatureFlagsRecord } from './types';

export interface ServerFeatureFlagContextValue {
  data: FeatureFlagsRecord | undefined;
  isLoaded: boolean;
  error: unknown;
  isSaving: boolean;
  isPaused: boolean;
  refreshChoices(): Promise<void>;
  saveChoice(key: string, enabled: boolean | null): Promise<FeatureFlagsRecord>;
}

const notReady = () => Promise.reject(new Error(WORKSPACE_NOT_READY));

export const ServerFeatureFlagContext = createContext<ServerFeatureFlagContextValue>({
  data: undefined,
  isLoaded: false,
  error: null,
  isSaving: false,
  isPaused: false,
  refreshChoices: notReady,
  saveChoice: notReady,
});

export const useServerFeatureFlagContext = () => useContext(ServerFeatureFlagContext);

export interface ServerFeatureFlagProviderProps {
  children?: ReactNode;
  // The active workspace; the stored one when not given.
  workspaceId?: string | null;
  isWorkspaceBlocked?: boolean;
}

const choiceScope = (accountId: string) => `feature-flag-choices:${accountId}`;

export function ServerFeatureFlagProvider({ children, workspaceId: givenWorkspaceId, isWorkspaceBlocked = false }: ServerFeatureFlagProviderProps) {
  const queryClient = useQueryClient();
  const accountId = useOptionalAuthState()?.activeAccountId ?? null;
  const storedWorkspaceId = useStoreValue(ActiveWorkspaceIdStore);
  const workspaceId = givenWorkspaceId === undefined ? (storedWorkspaceId ?? null) : givenWorkspaceId;
  const ready = !!accountId && !!workspaceId && !isWorkspaceBlocked;
  const options = featureFlagsQuery(accountId, workspaceId, ready);
  const { queryKey } = options;
  const query = useQuery(options);

  // Loaded belongs to the (key, blocked) pair: restored flags apply, but only a fresh fetch counts as loaded.
  const pair = JSON.stringify([queryKey, isWorkspaceBlocked]);
  const [loadedPair, setLoadedPair] = useState<string | null>(null);
  useEffect(() => {
    if (isWorkspaceBlocked) return;
    const hash = JSON.stringify(queryKey);
    return queryClient.getQueryCache().subscribe((event: QueryCacheNotifyEvent) => {
      if (event.type !== 'updated' || event.action.type !== 'success' || event.action.manual) return;
      if (JSON.stringify(event.query.queryKey) === hash) setLoadedPair(pair);
    });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [pair, queryClient]);
  const isLoaded = isWorkspaceBlocked || loadedPair === pair;

  const savingCount = useIsMutating({ mutationKey: featureFlagChoiceMutationKey(accountId ?? '') });

  const refreshChoices = useCallback(async () => {
    if (!ready) throw new Error(WORKSPACE_NOT_READY);
    await queryClient.refetchQueries({ queryKey, exact: true }, { throwOnError: true });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [ready, queryClient, pair]);

  const saveChoice = useCallback(
    async (key: string, enabled: boolean | null) => {
      if (!ready || !accountId || !workspaceId) throw new Error(WORKSPACE_NOT_READY);
      const account = accountId;
      const workspace = workspaceId;
      const mutation = queryClient.getMutationCache().build(queryClient, {
        mutationKey: featureFlagChoiceMutationKey(account),
        mutationFn: () => saveFeatureFlagChoice(account, workspace, key, enabled),
        scope: { id: choiceScope(account) },
        networkMode: 'always',
        retry: false,
        meta: { persist: false },
      });
      const record = await mutation.execute(undefined);
      await storeSavedFlags(queryClient, account, workspace, record, () => getActiveAccountId() === account);
      return record;
    },
    [ready, accountId, workspaceId, queryClient],
  );

  const value = useMemo<ServerFeatureFlagContextValue>(
    () => ({
      data: ready ? query.data : undefined,
      isLoaded,
      error: query.error ?? null,
      isSaving: savingCount > 0,
      isPaused: query.fetchStatus === 'paused',
      refreshChoices,
      saveChoice,
    }),
    [ready, query.data, query.error, query.fetchStatus, isLoaded, savingCount, refreshChoices, saveChoice],
  );

  return <ServerFeatureFlagContext.Provider value={value}>{children}</ServerFeatureFlagContext.Provider>;
}
