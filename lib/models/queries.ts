import { useQuery, type Query } from '@tanstack/react-query';
import { useMemo } from 'react';

import { useOptionalAuthState } from '@/lib/identity';
import { RQ_NON_PERSISTED_GC_TIME_MS } from '@/lib/query';
import { ActiveWorkspaceIdStore, useStoreValue } from '@/lib/storage';

import { getModelCatalog, modelCatalogScope } from './api';
import { areCreditsEnforced } from './credits';
import { ModelQueryKeys } from './keys';
import { buildModelOptions, composerOptions, pickerModelOptions, toPickerOption } from './options';
import { selectionRestrictionTexts } from './permissions';
import { isCatalogPending, modelCatalogPollInterval, modelCatalogStaleTime } from './polling';
import { modelOrDefault, workspaceDefaultModel } from './resolve';
import type { ModelCatalog, ModelOption, ModelPickerOption } from './types';

export interface UseModelCatalogOptions {
  enabled?: boolean;
  /** Refetch on focus and reconnect, and poll; off for screens that only read the catalog once. */
  live?: boolean;
  /** Defaults to the active workspace. */
  workspaceId?: string | null;
  sessionId?: string | null;
}

type CatalogQuery = Query<ModelCatalog | null, Error, ModelCatalog | null, readonly unknown[]>;

// When each query's catalog was first seen pending; cleared once it is not.
const pendingSince = new WeakMap<CatalogQuery, number>();

function pendingStart(query: CatalogQuery, now: number): number | null {
  if (!isCatalogPending(query.state.data)) {
    pendingSince.delete(query);
    return null;
  }
  const since = pendingSince.get(query);
  if (since !== undefined) return since;
  pendingSince.set(query, now);
  return now;
}

/** The model catalog of a session, else a room, else a workspace. */
export function useModelCatalog(channelId: string | null | undefined, { enabled = true, live = true, workspaceId, sessionId }: UseModelCatalogOptions = {}) {
  const accountId = useOptionalAuthState()?.activeAccountId ?? '';
  const activeWorkspaceId = useStoreValue(ActiveWorkspaceIdStore);
  const scope = modelCatalogScope({ sessionId, channelId, workspaceId: workspaceId === undefined ? activeWorkspaceId : workspaceId });
  const isSession = scope?.kind === 'session';
  const refetchOnReturn = (query: CatalogQuery) => (live ? (areCreditsEnforced(query.state.data) ? 'always' : true) : false);
  return useQuery({
    queryKey: scope ? ModelQueryKeys.catalog(accountId, scope.kind, scope.id) : [...ModelQueryKeys.all, accountId, 'none'],
    queryFn: ({ signal }) => getModelCatalog({ sessionId, channelId, workspaceId: scope?.kind === 'workspace' ? scope.id : undefined }, signal),
    enabled: enabled && !!scope,
    staleTime: (query: CatalogQuery) => modelCatalogStaleTime(query.state.data, isSession),
    retry: false,
    gcTime: RQ_NON_PERSISTED_GC_TIME_MS,
    meta: { persist: false },
    refetchOnWindowFocus: refetchOnReturn,
    refetchOnReconnect: refetchOnReturn,
    refetchInterval: (query: CatalogQuery) => {
      if (!live) return false;
      const now = Date.now();
      return modelCatalogPollInterval(query.state.data, isSession, pendingStart(query, now), now);
    },
  });
}

export interface ModelOptions {
  /** What the model picker lists (selectable ones, then the current model when it is no longer offered). */
  pickerOptions: ModelPickerOption[];
  /** The composer's options with their allowed efforts. */
  composerOptions: ModelOption[];
  /** Every option of the catalog, as a settings screen lists them. */
  settingsOptions: ModelPickerOption[];
  /** The current model resolved against the catalog. */
  currentModel: string;
  /** The workspace's default model. */
  defaultModel: string;
  /** Why models or efforts cannot be chosen. */
  restrictionTexts: string[];
}

/** The catalog's choices for a picker, given the model chosen now. */
export function useModelOptions(catalog: ModelCatalog | null | undefined, currentModel?: string | null): ModelOptions {
  return useMemo(() => {
    const current = modelOrDefault(catalog, currentModel);
    return {
      pickerOptions: pickerModelOptions(catalog, currentModel),
      composerOptions: composerOptions(catalog),
      settingsOptions: buildModelOptions(catalog).map((option) => toPickerOption(option)),
      currentModel: current,
      defaultModel: workspaceDefaultModel(catalog),
      restrictionTexts: selectionRestrictionTexts(catalog),
    };
  }, [catalog, currentModel]);
}
