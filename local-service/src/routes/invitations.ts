import { BadRequest, readJson, sendError, sendJson } from '../http';
import type { RouteContext } from '../router';
import type { ServiceContext } from '../server';
import type { IdentityState, Person } from '../auth/identity';

import { personOfRequest } from './account-gates';
import { SEEDED_WORKSPACE } from './workspaces';

interface Invitation {
  id: string;
  email: string;
  workspace_id: string;
  workspace_name: string;
  channel_id: string | null;
  role: string;
  expires_at: string;
  accepted: boolean;
}

const sameAddress = (a: string, b: string) => a.trim().toLowerCase() === b.trim().toLowerCase();

// Accepting an invitation by its link, the pending invitations of the onboarding call, and the active workspace
// switch. Tests register invitations through /__local/invitations/:token.
export function registerInvitationRoutes({ state, router }: ServiceContext, identity: IdentityState): void {
  const invitations = new Map<string, Invitation>();
  const activeWorkspace = new Map<string, string>();
  state.onReset(() => {
    invitations.clear();
    activeWorkspace.clear();
  });

  const signedIn = (handler: (person: Person, ctx: RouteContext) => void | Promise<void>) =>
    (ctx: RouteContext) => {
      const person = personOfRequest(identity, ctx.req);
      if (!person) {
        sendError(ctx.res, 401, { error: 'Please log in again.', code: 'invalid_token' });
        return;
      }
      return handler(person, ctx);
    };

  router.post(
    '/api/v1/users/invitations/:token/accept',
    signedIn((person, { res, params }) => {
      const invitation = invitations.get(params.token);
      if (!invitation) {
        sendError(res, 404, { error: 'Invitation not found', code: 'invite_not_found' });
        return;
      }
      if (!sameAddress(invitation.email, person.email)) {
        sendError(res, 403, { error: 'This invitation belongs to another address.', code: 'invite_email_mismatch' });
        return;
      }
      const alreadyAccepted = invitation.accepted;
      invitation.accepted = true;
      sendJson(res, 200, { success: true, workspace_id: invitation.workspace_id, channel_id: invitation.channel_id, already_accepted: alreadyAccepted });
    }),
  );

  router.post(
    '/api/v1/users/onboarding',
    signedIn((person, { res }) => {
      const pending = [...invitations.values()].filter((i) => !i.accepted && sameAddress(i.email, person.email));
      if (pending.length > 0) {
        sendJson(res, 200, {
          status: 'pending_invitations',
          invitations: pending.map(({ id, workspace_id, workspace_name, email, role, expires_at }) => ({ id, workspace_id, workspace_name, email, role, expires_at })),
        });
        return;
      }
      sendJson(res, 200, { status: 'create_personal', workspace_id: SEEDED_WORKSPACE.id });
    }),
  );

  router.post(
    '/api/v1/users/active_workspace',
    signedIn(async (person, { req, res }) => {
      const { workspace_id: workspaceId } = (await readJson<{ workspace_id?: unknown }>(req)) ?? {};
      if (typeof workspaceId !== 'string' || workspaceId === '') throw new BadRequest('workspace_id is required');
      activeWorkspace.set(person.email, workspaceId);
      sendJson(res, 200, { success: true, active_workspace_id: workspaceId });
    }),
  );

  router.put('/__local/invitations/:token', async ({ req, res, params }) => {
    const body = (await readJson<Partial<Invitation>>(req)) ?? {};
    if (typeof body.email !== 'string') throw new BadRequest('email is required');
    const invitation: Invitation = {
      id: `inv-${invitations.size + 1}`,
      email: body.email,
      workspace_id: typeof body.workspace_id === 'string' ? body.workspace_id : SEEDED_WORKSPACE.id,
      workspace_name: typeof body.workspace_name === 'string' ? body.workspace_name : SEEDED_WORKSPACE.name,
      channel_id: typeof body.channel_id === 'string' ? body.channel_id : null,
      role: typeof body.role === 'string' ? body.role : 'MEMBER',
      expires_at: new Date(Date.now() + 7 * 86400000).toISOString(),
      accepted: false,
    };
    invitations.set(params.token, invitation);
    sendJson(res, 200, { data: invitation });
  });
}
