// The workspaces' query keys; the list follows the users API's path.

export const WorkspaceQueryKeys = {
  mine: ['users', 'me', 'workspaces'] as const,
  domainInfo: (workspaceId: string) => ['workspaces', workspaceId, 'domain-info'] as const,
};
