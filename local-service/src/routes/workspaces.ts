import type { IncomingMessage } from 'node:http';

import { bearerToken } from '../auth/web';
import type { IdentityState } from '../auth/identity';
import { BadRequest, readJson, sendError, sendJson } from '../http';
import type { ServiceContext } from '../server';
import type { ServiceState } from '../state';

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

const WORKSPACE_ROLES = ['OWNER', 'ADMIN', 'MEMBER', 'GUEST'] as const;
export type WorkspaceRole = (typeof WORKSPACE_ROLES)[number];

export interface ModelPickerSettings {
  enabled_models: string[] | null;
  default_model: string | null;
}

// The seeded team's mutable parts, one per service: roles set by tests (everyone else is an owner) and its settings.
export class Team {
  readonly roles = new Map<string, WorkspaceRole>();
  modelPicker: ModelPickerSettings = { enabled_models: null, default_model: null };

  /** A person's role in the seeded team. */
  roleOf(userId: string): WorkspaceRole {
    return this.roles.get(userId) ?? (SEEDED_WORKSPACE.role as WorkspaceRole);
  }

  isManager(userId: string): boolean {
    const role = this.roleOf(userId);
    return role === 'OWNER' || role === 'ADMIN';
  }
}

const teams = new WeakMap<ServiceState, Team>();

/** The seeded team of a service (its roles and its model picker preferences). */
export function teamOf(state: ServiceState): Team {
  let team = teams.get(state);
  if (!team) {
    const created = new Team();
    team = created;
    teams.set(state, created);
    state.onReset(() => {
      created.roles.clear();
      created.modelPicker = { enabled_models: null, default_model: null };
    });
  }
  return team;
}

const isTextList = (value: unknown): value is string[] => Array.isArray(value) && value.every((v) => typeof v === 'string' && v !== '');

export function registerWorkspaceRoutes({ router, state }: ServiceContext, identity: IdentityState): void {
  const team = teamOf(state);
  const personOf = (req: IncomingMessage) => {
    const raw = bearerToken(req);
    const claims = raw ? identity.signer.verify(raw) : undefined;
    if (!claims || typeof claims.sid !== 'string' || identity.revokedSids.has(claims.sid)) return undefined;
    return identity.people.get(String(claims.sub));
  };
  const workspaceFor = (userId: string) => ({ ...SEEDED_WORKSPACE, role: team.roleOf(userId), ws_settings: { model_picker: team.modelPicker } });

  const signedIn = (req: IncomingMessage) => !!personOf(req);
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

  router.get('/api/v1/users/me/workspaces', ({ req, res }) => {
    const person = personOf(req);
    if (!person) {
      sendError(res, 401, { error: 'Please log in again.', code: 'invalid_token' });
      return;
    }
    sendJson(res, 200, { active_workspace_id: SEEDED_WORKSPACE.id, workspaces: [workspaceFor(person.userId)] });
  });
  // Which of the given people belong to the team; the reply leaves out anyone who does not (the "To:" field of a new
  // direct message asks before it lets someone outside be chosen).
  router.post('/api/v1/users/active_workspace/members/check', async ({ req, res }) => {
    if (!signedIn(req)) {
      sendError(res, 401, { error: 'Please log in again.', code: 'invalid_token' });
      return;
    }
    const body = (await readJson<{ user_ids?: unknown }>(req)) ?? {};
    if (!isTextList(body.user_ids)) throw new BadRequest('user_ids must be a list of user ids');
    const members = new Set(Array.from(identity.people.values(), (p) => p.userId));
    const ids: Record<string, { is_member: true; role: string }> = {};
    for (const raw of body.user_ids.slice(0, 100)) {
      const id = raw.toLowerCase();
      if (members.has(id)) ids[id] = { is_member: true, role: team.roleOf(id) };
    }
    sendJson(res, 200, { ids });
  });
  // The seeded team has no company domain of its own to infer.
  guarded('/api/v1/users/workspaces/:ws/domain-info', ({ ws }) => (ws === SEEDED_WORKSPACE.id ? { inferred_domain: null } : undefined));

  // The workspace update of the settings screens; only owners and admins change a team's settings.
  router.add('PATCH', '/api/v1/users/workspaces/:ws', async ({ req, res, params }) => {
    const person = personOf(req);
    if (!person) {
      sendError(res, 401, { error: 'Please log in again.', code: 'invalid_token' });
      return;
    }
    if (params.ws !== SEEDED_WORKSPACE.id) {
      sendError(res, 404, { error: 'Workspace not found' });
      return;
    }
    if (!team.isManager(person.userId)) {
      sendError(res, 403, { error: 'Only team owners and admins can edit settings', code: 'forbidden' });
      return;
    }
    const body = (await readJson<{ ws_settings?: { model_picker?: Record<string, unknown> } }>(req)) ?? {};
    const picker = body.ws_settings?.model_picker;
    if (picker !== undefined) {
      if (typeof picker !== 'object' || picker === null) throw new BadRequest('model_picker must be an object');
      const next = { ...team.modelPicker };
      if ('enabled_models' in picker) {
        if (picker.enabled_models !== null && !isTextList(picker.enabled_models)) throw new BadRequest('enabled_models must be a list of model ids');
        next.enabled_models = picker.enabled_models === null ? null : [...new Set(picker.enabled_models as string[])];
      }
      if ('default_model' in picker) {
        if (picker.default_model !== null && typeof picker.default_model !== 'string') throw new BadRequest('default_model must be a model id');
        next.default_model = (picker.default_model as string | null) || null;
      }
      team.modelPicker = next;
    }
    sendJson(res, 200, workspaceFor(person.userId));
  });

  // Tests give a person another role in the team.
  router.put('/__local/workspaces/role', async ({ req, res }) => {
    const body = (await readJson<{ email?: unknown; role?: unknown }>(req)) ?? {};
    const person = [...identity.people.values()].find((p) => p.email === body.email);
    if (!person) throw new BadRequest('email must name a signed-in person');
    if (!WORKSPACE_ROLES.includes(body.role as WorkspaceRole)) throw new BadRequest(`role must be one of ${WORKSPACE_ROLES.join(', ')}`);
    team.roles.set(person.userId, body.role as WorkspaceRole);
    sendJson(res, 200, { user_id: person.userId, role: body.role });
  });
}
