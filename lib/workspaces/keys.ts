// The workspaces' query keys; the list follows the users API's path.

export const WorkspaceQueryKeys = {
  mine: ['users', 'me', 'workspaces'] as const,
  /** Membership of a set of people (sorted ids) in the active workspace. */
  membersCheck: (workspaceId: string, userIds: readonly string[]) => ['workspaces', workspaceId, 'members-check', ...userIds] as const,
  domainInfo: (workspaceId: string) => ['workspaces', workspaceId, 'domain-info'] as const,
};
