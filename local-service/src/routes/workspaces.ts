import type { IncomingMessage } from 'node:http';

import { bearerToken } from '../auth/web';
import type { IdentityState } from '../auth/identity';
import { sendError, sendJson } from '../http';
import type { ServiceContext } from '../server';

// The signed-in person's workspaces (one seeded team), and the empty lists the application frame reads on a
// fresh account, so a first visit renders its empty states.

export const SEEDED_WORKSPACE = {
  id: '0190a7c2-5b1e-7c3a-9f00-6a1d2e3f4a5b',
  name: 'Northwind Studio',
  subdomain: 'northwind',
  type: 'organization',
  role: 'OWNER',
  picture: null,
};

export function registerWorkspaceRoutes({ router }: ServiceContext, identity: IdentityState): void {
  const signedIn = (req: IncomingMessage) => {
    const raw = bearerToken(req);
    const claims = raw ? identity.signer.verify(raw) : undefined;
    if (!claims || typeof claims.sid !== 'string' || identity.revokedSids.has(claims.sid)) return false;
    return identity.people.has(String(claims.sub));
  };
  const guarded = (pattern: string, body: (params: Record<string, string>) => unknown) =>
    router.get(pattern, ({ req, res, params }) => {
      if (!signedIn(req)) {
        sendError(res, 401, { error: 'Please log in again.', code: 'invalid_token' });
        return;
      }
      const reply = body(params);
      if (reply === undefined) sendError(res, 404, { error: 'Workspace not found' });
      else sendJson(res, 200, reply);
    });

  guarded('/api/v1/users/me/workspaces', () => ({ active_workspace_id: SEEDED_WORKSPACE.id, workspaces: [SEEDED_WORKSPACE] }));
  // The seeded team has no company domain of its own to infer.
  guarded('/api/v1/users/workspaces/:ws/domain-info', ({ ws }) => (ws === SEEDED_WORKSPACE.id ? { inferred_domain: null } : undefined));
}
