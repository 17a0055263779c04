import { BadRequest, readJson, sendError, sendJson } from '../http';
import type { ServiceContext } from '../server';
import type { IdentityState } from '../auth/identity';

import { personOfRequest } from './account-gates';

interface FlagsSetup {
  is_internal: boolean;
  // The service's own rule for each flag; a saved choice wins where the entry is offered.
  defaults: Record<string, boolean>;
  opt_in: Record<string, { description: string }>;
}

const DEFAULT_SETUP: FlagsSetup = {
  is_internal: false,
  defaults: {},
  opt_in: {},
};

export function registerFeatureFlagRoutes({ state, router }: ServiceContext, identity: IdentityState): void {
  let setup: FlagsSetup = structuredClone(DEFAULT_SETUP);
  // Saved choices per person; they apply in every workspace.
  const choices = new Map<string, Record<string, boolean>>();
  state.onReset(() => {
    setup = structuredClone(DEFAULT_SETUP);
    choices.clear();
  });

  const recordFor = (subject: string) => {
    const saved = choices.get(subject) ?? {};
    const flags: Record<string, boolean> = { ...setup.defaults };
    const optIn: Record<string, { choice: boolean | null; description: string }> = {};
    for (const [key, entry] of Object.entries(setup.opt_in)) {
      const choice = key in saved ? saved[key] : null;
      optIn[key] = { choice, description: entry.description };
      if (choice !== null) flags[key] = choice;
    }
    return { is_internal: setup.is_internal, flags, opt_in: optIn };
  };

  const requireWorkspace = (url: URL) => {
    if (!url.searchParams.get('workspace_id')) throw new BadRequest('workspace_id is required');
  };

  router.get('/api/v1/users/me/feature-flags', ({ req, res, url }) => {
    const person = personOfRequest(identity, req);
    if (!person) {
      sendError(res, 401, { error: 'Please log in again.', code: 'invalid_token' });
      return;
    }
    requireWorkspace(url);
    sendJson(res, 200, recordFor(person.subject));
  });

  router.put('/api/v1/users/me/feature-flags/:key', async ({ req, res, url, params }) => {
    const person = personOfRequest(identity, req);
    if (!person) {
      sendError(res, 401, { error: 'Please log in again.', code: 'invalid_token' });
      return;
    }
    requireWorkspace(url);
    const { enabled } = (await readJson<{ enabled?: unknown }>(req)) ?? {};
    if (enabled !== null && typeof enabled !== 'boolean') throw new BadRequest('enabled must be true, false or null');
    if (!(params.key in setup.opt_in)) {
      sendError(res, 404, { error: 'This preview feature is not offered.', code: 'unknown_flag' });
      return;
    }
    const saved = { ...(choices.get(person.subject) ?? {}) };
    if (enabled === null) delete saved[params.key];
    else saved[params.key] = enabled;
    choices.set(person.subject, saved);
    sendJson(res, 200, recordFor(person.subject));
  });

  router.put('/__local/feature-flags', async ({ req, res }) => {
    const body = (await readJson<Partial<FlagsSetup>>(req)) ?? {};
    setup = {
      is_internal: body.is_internal === true,
      defaults: body.defaults && typeof body.defaults === 'object' ? body.defaults : {},
      opt_in: body.opt_in && typeof body.opt_in === 'object' ? body.opt_in : {},
    };
    sendJson(res, 200, setup);
  });
}
