import { apiFetch, FetchError, keysToCamelCase, versionedPath } from '@/lib/api';

// The users API's workspace calls: the signed-in user's workspaces, the active one, and invitations to join one.

export interface WorkspaceSummary {
  id: string;
  name: string;
  subdomain?: string;
  type?: string;
  role?: string;
  picture?: string | null;
}

export interface MyWorkspaces {
  activeWorkspaceId?: string;
  workspaces: WorkspaceSummary[];
}

export interface WorkspaceDomainInfo {
  inferredDomain?: string | null;
}

export function getMyWorkspaces(): Promise<MyWorkspaces> {
  return apiFetch<MyWorkspaces>(versionedPath('/api/users/me/workspaces'));
}

export function getWorkspaceDomainInfo(workspaceId: string): Promise<WorkspaceDomainInfo> {
  return apiFetch<WorkspaceDomainInfo>(versionedPath(`/api/users/workspaces/${encodeURIComponent(workspaceId)}/domain-info`));
}

export function setActiveWorkspace(workspaceId: string): Promise<unknown> {
  return apiFetch(versionedPath('/api/users/active_workspace'), { method: 'POST', body: { workspaceId } });
}

export interface WorkspaceMembership {
  isMember: boolean;
  role?: string | null;
}

/** Which of these people belong to the active workspace; anyone the reply leaves out does not. */
export async function checkWorkspaceMembers(userIds: readonly string[]): Promise<Record<string, WorkspaceMembership>> {
  const ids = [...new Set(userIds.filter(Boolean))];
  if (ids.length === 0) return {};
  const reply = await apiFetch<{ ids?: Record<string, Partial<WorkspaceMembership>> }>(versionedPath('/api/users/active_workspace/members/check'), {
    method: 'POST',
    readOnly: true,
    body: { userIds: ids },
  });
  const known = reply?.ids ?? {};
  return Object.fromEntries(ids.map((id) => [id, { isMember: known[id]?.isMember === true, role: known[id]?.role ?? null }]));
}

/** A workspace setting as the settings screens change it; keys travel snake_case. */
export interface WorkspaceChanges {
  name?: string;
  wsSettings?: { modelPicker?: { enabledModels: string[]; defaultModel: string } };
}

/** Changes a workspace's name or settings (owners and admins). */
export function updateWorkspace(workspaceId: string, changes: WorkspaceChanges): Promise<WorkspaceSummary> {
  return apiFetch<WorkspaceSummary>(versionedPath(`/api/users/workspaces/${encodeURIComponent(workspaceId)}`), { method: 'PATCH', body: changes });
}

// ---- invitations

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

/** An invitation as its token's public record gives it. */
export interface ResolvedInvitation {
  email?: string;
  hasAccount?: boolean;
  destination?: string;
  workspaceName?: string;
  inviterName?: string;
  role?: string;
}

export function acceptInvitation(token: string): Promise<AcceptedInvitation> {
  return apiFetch<AcceptedInvitation>(versionedPath(`/api/users/invitations/${encodeURIComponent(token)}/accept`), { method: 'POST' });
}

export function postUsersOnboarding(): Promise<OnboardingOutcome> {
  return apiFetch<OnboardingOutcome>(versionedPath('/api/users/onboarding'), { method: 'POST' });
}

export const INVITE_RESOLVE_TIMEOUT_MS = 10000;
const flights = new Map<string, Promise<ResolvedInvitation | null>>();

/** One request per token at a time; an unknown token resolves to none. */
export function resolveInviteShared(token: string): Promise<ResolvedInvitation | null> {
  const running = flights.get(token);
  if (running) return running;
  const run = (async () => {
    try {
      const reply = await apiFetch<Record<string, unknown>>(versionedPath('/api/public/invites/resolve'), {
        method: 'POST',
        body: { token },
        timeout: INVITE_RESOLVE_TIMEOUT_MS,
        readOnly: true,
      });
      const body = (reply && typeof reply === 'object' && 'data' in reply ? (reply as { data: unknown }).data : reply) as Record<string, unknown>;
      return keysToCamelCase(body) as ResolvedInvitation;
    } catch (e) {
      if (e instanceof FetchError && e.statusCode === 404) return null;
      if (e instanceof FetchError) throw new Error(`Resolving the invitation failed: ${e.statusCode ?? 'network'}`);
      throw e;
    }
  })();
  flights.set(token, run);
  run.finally(() => flights.delete(token)).catch(() => undefined);
  return run;
}
