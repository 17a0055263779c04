import { queryOptions } from '@tanstack/react-query';

import { getFeatureFlags } from './api';
import { FeatureFlagQueryKeys } from './keys';
import { FEATURE_FLAGS_REFETCH_MS } from './types';

/** The account's flags in the workspace: always fetched fresh, at every mount, focus and reconnect. */
export const featureFlagsQuery = (accountId: string | null, workspaceId: string | null, enabled: boolean) =>
  queryOptions({
    queryKey: FeatureFlagQueryKeys.flags(accountId ?? '', workspaceId ?? ''),
    queryFn: ({ signal }) => getFeatureFlags(accountId!, workspaceId!, signal),
    enabled,
    staleTime: 0,
    refetchOnMount: 'always',
    refetchOnWindowFocus: 'always',
    refetchOnReconnect: 'always',
    refetchInterval: FEATURE_FLAGS_REFETCH_MS,
  });
