import { apiFetch, versionedPath } from '@/lib/api';
import { getActiveAccountId } from '@/lib/accounts';

import { ACCOUNT_CHANGED, type FeatureFlagsRecord } from './types';

const FLAGS_PATH = '/api/users/me/feature-flags';
const OPAQUE_KEYS = ['flags', 'opt_in'];

function accountCheck(accountId: string): () => void {
  return () => {
    if (getActiveAccountId() !== accountId) throw new Error(ACCOUNT_CHANGED);
  };
}

function withWorkspace(path: string, workspaceId: string): string {
  return `${versionedPath(path)}?${new URLSearchParams({ workspace_id: workspaceId })}`;
}

function normalize(record: Partial<FeatureFlagsRecord> | undefined): FeatureFlagsRecord {
  return {
    isInternal: record?.isInternal === true,
    flags: record?.flags && typeof record.flags === 'object' ? record.flags : {},
    optIn: record?.optIn && typeof record.optIn === 'object' ? record.optIn : {},
  };
}

export function getFeatureFlags(accountId: string, workspaceId: string, signal?: AbortSignal): Promise<FeatureFlagsRecord> {
  return apiFetch<Partial<FeatureFlagsRecord>, FeatureFlagsRecord>(
    withWorkspace(FLAGS_PATH, workspaceId),
    { signal, opaqueResponseKeys: OPAQUE_KEYS, assertContext: accountCheck(accountId) },
    normalize,
  );
}

export function saveFeatureFlagChoice(
  accountId: string,
  workspaceId: string,
  key: string,
  enabled: boolean | null,
): Promise<FeatureFlagsRecord> {
  return apiFetch<Partial<FeatureFlagsRecord>, FeatureFlagsRecord>(
    withWorkspace(`${FLAGS_PATH}/${encodeURIComponent(key)}`, workspaceId),
    { method: 'PUT', body: { enabled }, opaqueResponseKeys: OPAQUE_KEYS, assertContext: accountCheck(accountId) },
    normalize,
  );
}
