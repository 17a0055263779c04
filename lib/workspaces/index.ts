export {
  INVITE_RESOLVE_TIMEOUT_MS,
  acceptInvitation,
  checkWorkspaceMembers,
  getMyWorkspaces,
  getWorkspaceDomainInfo,
  postUsersOnboarding,
  resolveInviteShared,
  setActiveWorkspace,
  updateWorkspace,
  type AcceptedInvitation,
  type MyWorkspaces,
  type OnboardingOutcome,
  type PendingInvitation,
  type ResolvedInvitation,
  type WorkspaceChanges,
  type WorkspaceDomainInfo,
  type WorkspaceMembership,
  type WorkspaceSummary,
} from './api';
export { WorkspaceQueryKeys } from './keys';
export { myWorkspacesQuery, refetchMyWorkspaces, useMyWorkspaces, useWorkspaceDomainInfo, workspaceDomainInfoQuery } from './queries';
