import { queryOptions, useQuery, type QueryClient } from '@tanstack/react-query';

import { getMyWorkspaces, getWorkspaceDomainInfo } from './api';
import { WorkspaceQueryKeys } from './keys';

export const myWorkspacesQuery = () => queryOptions({ queryKey: WorkspaceQueryKeys.mine, queryFn: getMyWorkspaces });

/** The signed-in user's workspaces and the one the service names active. */
export function useMyWorkspaces() {
  return useQuery(myWorkspacesQuery());
}

/** After joining one, the list is fetched again at once. */
export function refetchMyWorkspaces(queryClient: QueryClient): Promise<void> {
  return queryClient.refetchQueries({ queryKey: WorkspaceQueryKeys.mine });
}

// Read only for the welcome: a failure is retried once and nothing is kept offline.
export const workspaceDomainInfoQuery = (workspaceId: string) =>
  queryOptions({
    queryKey: WorkspaceQueryKeys.domainInfo(workspaceId),
    queryFn: () => getWorkspaceDomainInfo(workspaceId),
    retry: 1,
    meta: { persist: false },
  });

/** The company domain of a workspace, when enabled. */
export function useWorkspaceDomainInfo(workspaceId: string | undefined, enabled: boolean) {
  return useQuery({ ...workspaceDomainInfoQuery(workspaceId ?? ''), enabled: enabled && !!workspaceId });
}
