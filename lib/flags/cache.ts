import type { QueryClient } from '@tanstack/react-query';

import { FeatureFlagQueryKeys } from './keys';
import type { FeatureFlagsRecord } from './types';

/** A saved choice's reply replaces the flags of that account and workspace, once their fetches are stopped. */
export async function storeSavedFlags(queryClient: QueryClient, accountId: string, workspaceId: string, record: FeatureFlagsRecord, stillActive: () => boolean): Promise<void> {
  const key = FeatureFlagQueryKeys.flags(accountId, workspaceId);
  await queryClient.cancelQueries({ queryKey: key, exact: true });
  if (stillActive()) queryClient.setQueryData(key, record);
}
