export {
  INVITE_RESOLVE_TIMEOUT_MS,
  acceptInvitation,
  getMyWorkspaces,
  getWorkspaceDomainInfo,
  postUsersOnboarding,
  resolveInviteShared,
  setActiveWorkspace,
  type AcceptedInvitation,
  type MyWorkspaces,
  type OnboardingOutcome,
  type PendingInvitation,
  type ResolvedInvitation,
  type WorkspaceDomainInfo,
  type WorkspaceSummary,
} from './api';
export { WorkspaceQueryKeys } from './keys';
export { myWorkspacesQuery, refetchMyWorkspaces, useMyWorkspaces, useWorkspaceDomainInfo, workspaceDomainInfoQuery } from './queries';
