import { BadRequest, readJson, sendError, sendJson } from '../http';
import type { RouteContext } from '../router';
import type { ServiceContext } from '../server';
import type { IdentityState, Person } from '../auth/identity';

import { personOfRequest } from './account-gates';

// Own availability and heartbeats, presence of others, and saved statuses with their server versions.

const ONLINE_WINDOW_MS = 10 * 60 * 1000;
const MAX_STATUSES = 5;
const MAX_TEXT = 255;

interface UserState {
  availability_setting: 'AUTO' | 'OFFLINE';
  last_seen_at: string | null;
}

interface SavedStatus {
  status_id: string;
  status_text: string;
  emoji_unicode: string | null;
  emoji_workspace_id: string | null;
  emoji_name: string | null;
  emoji_version_token: string | null;
  starts_at: string | null;
  ends_at: string | null;
  timezone: string;
  saved_at: string;
}

const STATUS_FIELDS = ['status_text', 'emoji_unicode', 'emoji_workspace_id', 'emoji_name', 'emoji_version_token', 'starts_at', 'ends_at', 'timezone'] as const;

const time = (text: string | null) => (text ? Date.parse(text) : NaN);

export function registerPresenceRoutes({ state, router }: ServiceContext, identity: IdentityState): void {
  const states = new Map<string, UserState>();
  const statuses = new Map<string, Map<string, SavedStatus>>();
  let version = 0;
  state.onReset(() => {
    states.clear();
    statuses.clear();
    version = 0;
  });

  const stateOf = (userId: string): UserState => {
    let found = states.get(userId);
    if (!found) states.set(userId, (found = { availability_setting: 'AUTO', last_seen_at: null }));
    return found;
  };
  const availabilityOf = (s: UserState, now: number) =>
    s.availability_setting === 'AUTO' && s.last_seen_at && now - time(s.last_seen_at) < ONLINE_WINDOW_MS ? 'ONLINE' : 'OFFLINE';
  const view = (userId: string, now: number) => {
    const s = stateOf(userId);
    return { user_id: userId, availability_setting: s.availability_setting, availability: availabilityOf(s, now), last_seen_at: s.last_seen_at };
  };
  const statusesOf = (userId: string) => {
    let found = statuses.get(userId);
    if (!found) statuses.set(userId, (found = new Map()));
    return found;
  };

  // Ended statuses are dropped; the one in effect is the latest that has started.
  const ownerView = (userId: string) => {
    const now = Date.now();
    const mine = statusesOf(userId);
    for (const [id, s] of mine) if (s.ends_at && time(s.ends_at) <= now) mine.delete(id);
    const saved = [...mine.values()];
    const started = saved.filter((s) => !s.starts_at || time(s.starts_at) <= now);
    started.sort((a, b) => (time(b.starts_at) || 0) - (time(a.starts_at) || 0));
    const transitions = saved
      .flatMap((s) => [s.starts_at, s.ends_at])
      .map((t) => time(t))
      .filter((t) => Number.isFinite(t) && t > now);
    return {
      server_now: new Date(now).toISOString(),
      status: started[0] ?? null,
      statuses: saved,
      next_transition_at: transitions.length ? new Date(Math.min(...transitions)).toISOString() : null,
    };
  };

  const signedIn = (ctx: RouteContext, handle: (person: Person) => void | Promise<void>) => {
    const person = personOfRequest(identity, ctx.req);
    if (!person) {
      sendError(ctx.res, 401, { error: 'Please log in again.', code: 'invalid_token' });
      return;
    }
    return handle(person);
  };

  const userIdsOf = async (ctx: RouteContext): Promise<string[]> => {
    const { user_ids } = (await readJson<{ user_ids?: unknown }>(ctx.req)) ?? {};
    if (!Array.isArray(user_ids) || !user_ids.every((id) => typeof id === 'string')) throw new BadRequest('user_ids must be a list of ids');
    return user_ids as string[];
  };

  const statusFields = (body: Record<string, unknown>): Omit<SavedStatus, 'status_id' | 'saved_at'> => {
    const text = typeof body.status_text === 'string' ? body.status_text.trim() : '';
    if ([...text].length > MAX_TEXT) throw new BadRequest('status_text is too long');
    const out: Record<string, unknown> = {};
    for (const field of STATUS_FIELDS) out[field] = typeof body[field] === 'string' ? body[field] : null;
    out.status_text = text;
    out.timezone = typeof body.timezone === 'string' ? body.timezone : 'UTC';
    if (out.ends_at && out.starts_at && time(out.ends_at as string) <= time(out.starts_at as string)) throw new BadRequest('ends_at must be after starts_at');
    return out as Omit<SavedStatus, 'status_id' | 'saved_at'>;
  };
  const nextVersion = () => `v${++version}`;

  router.get('/api/v1/users/me/state', (ctx) => signedIn(ctx, (p) => sendJson(ctx.res, 200, { user_state: view(p.userId, Date.now()) })));

  router.post('/api/v1/users/me/state', (ctx) =>
    signedIn(ctx, async (p) => {
      const { availability_setting } = (await readJson<{ availability_setting?: unknown }>(ctx.req)) ?? {};
      if (availability_setting !== 'AUTO' && availability_setting !== 'OFFLINE') throw new BadRequest('availability_setting must be AUTO or OFFLINE');
      stateOf(p.userId).availability_setting = availability_setting;
      sendJson(ctx.res, 200, { success: true });
    }),
  );

  router.post('/api/v1/users/me/state/heartbeat', (ctx) =>
    signedIn(ctx, (p) => {
      const s = stateOf(p.userId);
      s.last_seen_at = new Date().toISOString();
      sendJson(ctx.res, 200, { last_seen_at: s.last_seen_at });
    }),
  );

  router.post('/api/v1/users/presence', (ctx) =>
    signedIn(ctx, async () => {
      const now = Date.now();
      sendJson(ctx.res, 200, { user_states: (await userIdsOf(ctx)).map((id) => view(id, now)) });
    }),
  );

  router.post('/api/v1/users/statuses', (ctx) =>
    signedIn(ctx, async () => {
      const ids = await userIdsOf(ctx);
      const user_statuses = ids.map((id) => {
        const owner = ownerView(id);
        return { user_id: id, status: owner.status, next_transition_at: owner.next_transition_at };
      });
      sendJson(ctx.res, 200, { server_now: new Date().toISOString(), user_statuses });
    }),
  );

  router.get('/api/v1/users/me/statuses', (ctx) => signedIn(ctx, (p) => sendJson(ctx.res, 200, ownerView(p.userId))));

  router.post('/api/v1/users/me/statuses', (ctx) =>
    signedIn(ctx, async (p) => {
      const body = (await readJson<Record<string, unknown>>(ctx.req)) ?? {};
      const id = typeof body.status_id === 'string' && body.status_id ? body.status_id : undefined;
      if (!id) throw new BadRequest('status_id is required');
      const mine = statusesOf(p.userId);
      // A retried create with the same id makes no second status.
      if (!mine.has(id)) {
        const fields = statusFields(body);
        ownerView(p.userId);
        if (mine.size >= MAX_STATUSES) {
          sendError(ctx.res, 400, { error: 'You can save at most 5 statuses.', code: 'status_limit' });
          return;
        }
        mine.set(id, { status_id: id, ...fields, saved_at: nextVersion() });
      }
      sendJson(ctx.res, 200, ownerView(p.userId));
    }),
  );

  router.add('PATCH', '/api/v1/users/me/statuses/:statusId', (ctx) =>
    signedIn(ctx, async (p) => {
      const body = (await readJson<Record<string, unknown>>(ctx.req)) ?? {};
      const mine = statusesOf(p.userId);
      ownerView(p.userId);
      const current = mine.get(ctx.params.statusId);
      if (!current) {
        sendError(ctx.res, 404, { error: 'Status not found', code: 'status_not_found' });
        return;
      }
      if (body.expected_saved_at !== current.saved_at) {
        sendError(ctx.res, 409, { error: 'Someone else saved a newer version of this status.', code: 'status_conflict' });
        return;
      }
      mine.set(current.status_id, { status_id: current.status_id, ...statusFields(body), saved_at: nextVersion() });
      sendJson(ctx.res, 200, ownerView(p.userId));
    }),
  );

  router.delete('/api/v1/users/me/statuses/:statusId', (ctx) =>
    signedIn(ctx, (p) => {
      if (!statusesOf(p.userId).delete(ctx.params.statusId)) {
        sendError(ctx.res, 404, { error: 'Status not found', code: 'status_not_found' });
        return;
      }
      sendJson(ctx.res, 200, ownerView(p.userId));
    }),
  );

  // Another device changes a saved status, giving it a new version.
  router.post('/__local/statuses/:userId/:statusId/touch', ({ res, params }) => {
    const found = statusesOf(params.userId).get(params.statusId);
    if (!found) {
      sendError(res, 404, { error: 'Status not found', code: 'status_not_found' });
      return;
    }
    found.saved_at = nextVersion();
    sendJson(res, 200, found);
  });

  router.get('/__local/presence/:userId', ({ res, params }) => sendJson(res, 200, { user_state: view(params.userId, Date.now()) }));
}
