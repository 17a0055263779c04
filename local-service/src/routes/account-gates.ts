import type { IncomingMessage } from 'node:http';

import { BadRequest, readJson, sendError, sendJson } from '../http';
import type { ServiceContext } from '../server';
import type { IdentityState, Person } from '../auth/identity';
import { bearerToken } from '../auth/web';

import { USERS_MODES } from './auth';

// The signed-in person behind a bearer token, or none.
export function personOfRequest(identity: IdentityState, req: IncomingMessage): Person | undefined {
  const raw = bearerToken(req);
  const claims = raw ? identity.signer.verify(raw) : undefined;
  if (!claims || typeof claims.sid !== 'string' || identity.revokedSids.has(claims.sid)) return undefined;
  return identity.people.get(String(claims.sub));
}

interface Invite {
  email: string;
  has_account: boolean;
  destination: string;
  workspace_name: string;
  inviter_name: string;
  role: string;
}

// Account restore for the deleted-account gate, and public invitation resolution.
export function registerAccountGateRoutes({ state, router }: ServiceContext, identity: IdentityState): void {
  const invites = new Map<string, Invite>();
  state.onReset(() => invites.clear());

  router.post('/api/v1/users/restore', ({ req, res }) => {
    if (!personOfRequest(identity, req)) {
      sendError(res, 401, { error: 'Please log in again.', code: 'invalid_token' });
      return;
    }
    const mode = identity.usersMode;
    if (mode && mode !== 'ACCOUNT_DELETED' && mode !== 'EMAIL_NOT_VERIFIED') {
      const { error, code } = USERS_MODES[mode];
      sendError(res, 403, { error, code });
      return;
    }
    if (mode === 'ACCOUNT_DELETED') identity.usersMode = null;
    sendJson(res, 200, { success: true });
  });

  router.post('/api/v1/public/invites/resolve', async ({ req, res }) => {
    const { token } = (await readJson<{ token?: unknown }>(req)) ?? {};
    const invite = typeof token === 'string' ? invites.get(token) : undefined;
    if (!invite) {
      sendError(res, 404, { error: 'Invitation not found', code: 'invite_not_found' });
      return;
    }
    sendJson(res, 200, { data: invite });
  });

  router.put('/__local/invites/:token', async ({ req, res, params }) => {
    const body = (await readJson<Partial<Invite>>(req)) ?? {};
    if (typeof body.email !== 'string') throw new BadRequest('email is required');
    const invite: Invite = {
      email: body.email,
      has_account: body.has_account === true,
      destination: typeof body.destination === 'string' ? body.destination : '/',
      workspace_name: typeof body.workspace_name === 'string' ? body.workspace_name : 'Demo',
      inviter_name: typeof body.inviter_name === 'string' ? body.inviter_name : 'Ada',
      role: typeof body.role === 'string' ? body.role : 'member',
    };
    invites.set(params.token, invite);
    sendJson(res, 200, { data: invite });
  });
}
