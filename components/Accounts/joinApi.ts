import { apiFetch, versionedPath } from '@/lib/api';

// The users-API calls of the invitation page.

export interface AcceptedInvitation {
  success: boolean;
  workspaceId?: string;
  channelId?: string;
  alreadyAccepted?: boolean;
}

export interface PendingInvitation {
  id: string;
  workspaceId: string;
  workspaceName?: string;
  email: string;
  role: string;
  expiresAt?: string;
}

export type OnboardingOutcome =
  | { status: 'pending_invitations'; invitations: PendingInvitation[] }
  | { status: 'create_personal'; workspaceId?: string };

export function acceptInvitation(token: string): Promise<AcceptedInvitation> {
  return apiFetch<AcceptedInvitation>(versionedPath(`/api/users/invitations/${encodeURIComponent(token)}/accept`), { method: 'POST' });
}

export function setActiveWorkspace(workspaceId: string): Promise<unknown> {
  return apiFetch(versionedPath('/api/users/active_workspace'), { method: 'POST', body: { workspaceId } });
}

export function postUsersOnboarding(): Promise<OnboardingOutcome> {
  return apiFetch<OnboardingOutcome>(versionedPath('/api/users/onboarding'), { method: 'POST' });
}
