import type { AgentSessions } from '../agent-sessions';
import { objectBody, ROOM_ERRORS, signedIn, type ChatContext } from '../chat/guard';
import { BadRequest, readJson, sendError, sendJson } from '../http';
import { teamOf } from '../routes/workspaces';
import type { ServiceContext } from '../server';

import { AUTO_ID, SEED_ALIASES, SEED_MODELS, type SeedModel } from './seed';

// The model catalog of a session, a room or the team: every model with the levels asked for, the team's picker
// preferences, and the credit access and selection permissions that tests switch through /__local/models.

export const REASONING_LEVELS = ['adaptive', 'low', 'medium', 'high', 'xhigh', 'max'];

type Wire = Record<string, unknown>;

interface Controls {
  // Sent as they are (snake_case wire form), or left out when null.
  creditAccess: Wire | null;
  selectionPermissions: Wire | null;
  // Answer with `choices` (the authoritative list) besides `options`.
  choices: boolean;
  // Models listed but not selectable.
  unselectable: Set<string>;
}

const fresh = (): Controls => ({ creditAccess: null, selectionPermissions: null, choices: false, unselectable: new Set() });

const isObjectOrNull = (value: unknown): value is Wire | null => value === null || (typeof value === 'object' && !Array.isArray(value));
const textList = (value: unknown): string[] | null => (Array.isArray(value) && value.every((v) => typeof v === 'string') ? (value as string[]) : null);

function creditAllowed(credit: Wire | null, model: SeedModel): boolean {
  if (!credit) return true;
  if (model.kind === 'auto') return credit.auto_available !== false;
  const available = textList(credit.available_models);
  return available ? available.includes(model.value) : credit.access !== 'restricted';
}

function selectionAllowed(permissions: Wire | null, model: SeedModel): boolean {
  if (!permissions || model.kind === 'auto') return true;
  const allowed = permissions.allowed_models as { any_catalog?: unknown; ids?: unknown } | null | undefined;
  if (!allowed) return true;
  return allowed.any_catalog === true || (textList(allowed.ids) ?? []).includes(model.value);
}

export function registerModelRoutes({ router, state }: ServiceContext, chat: ChatContext, sessions: AgentSessions): void {
  let controls = fresh();
  state.onReset(() => {
    controls = fresh();
  });
  const team = teamOf(state);

  const catalogFor = (userId: string, levels: string[]) => {
    const manager = team.isManager(userId);
    const permissions: Wire | null = controls.selectionPermissions
      ? { can_manage_models: manager, manage_reason: manager ? null : 'admin_required', ...controls.selectionPermissions }
      : null;
    const options = SEED_MODELS.map((model) => {
      const offered = model.reasoning_levels.filter((level) => levels.includes(level));
      const allowed = selectionAllowed(permissions, model);
      return {
        value: model.value,
        kind: model.kind,
        provider: model.provider,
        copy_key: model.copy_key,
        label: null,
        badge: model.badge,
        selectable: !controls.unselectable.has(model.value),
        selection_allowed: allowed,
        selection_reason: allowed ? null : ((permissions?.model_reason as string | undefined) ?? 'admin_disabled'),
        credit_allowed: creditAllowed(controls.creditAccess, model),
        credit_exempt: model.credit_exempt === true,
        reasoning_default: offered.includes(model.reasoning_default) ? model.reasoning_default : (offered[0] ?? null),
        reasoning_levels: offered,
      };
    });
    return {
      version: 'local-v1',
      default: AUTO_ID,
      aliases: SEED_ALIASES,
      options,
      ...(controls.choices ? { choices: options.filter((option) => option.selection_allowed) } : {}),
      workspace_preferences: { enabled_models: team.modelPicker.enabled_models, default_model: team.modelPicker.default_model },
      ...(controls.creditAccess ? { credit_access: controls.creditAccess } : {}),
      ...(permissions ? { selection_permissions: permissions } : {}),
      workspace: { id: chat.store().workspaceId, can_manage_models: manager },
    };
  };

  // The scope is the first of session, channel and workspace that the query names.
  router.get('/api/v1/models/catalog', (ctx) => {
    const person = signedIn(chat, ctx);
    if (!person) return;
    const q = ctx.url.searchParams;
    const levels = q.getAll('reasoning_level');
    for (const level of levels) if (!REASONING_LEVELS.includes(level)) throw new BadRequest(`reasoning_level ${level} is not known`);
    const store = chat.store();
    const sessionId = q.get('session_id');
    const channelId = q.get('channel_id');
    const workspaceId = q.get('workspace_id');
    if (sessionId) {
      const session = sessions.current().sessions.get(sessionId);
      if (!session) return sendError(ctx.res, 404, { error: 'This session does not exist.', code: 'session_not_found' });
      if (!sessions.canRead(session, person.userId)) return sendError(ctx.res, 403, { error: 'You do not have access to this session.', code: 'forbidden' });
    } else if (channelId) {
      const found = store.access(channelId, person.userId);
      if ('error' in found) {
        const { status, body } = ROOM_ERRORS[found.error];
        return sendError(ctx.res, status, body);
      }
    } else if (workspaceId && workspaceId !== store.workspaceId) {
      return sendError(ctx.res, 404, { error: 'Workspace not found', code: 'workspace_not_found' });
    }
    sendJson(ctx.res, 200, { model_catalog: catalogFor(person.userId, levels.length ? levels : REASONING_LEVELS) });
  });

  // Tests switch credit access, selection permissions, the choices list and unselectable models; a key left out
  // stays as it is, null clears it.
  router.put('/__local/models', async ({ req, res }) => {
    const body = objectBody(await readJson(req));
    const next = { ...controls, unselectable: new Set(controls.unselectable) };
    if ('credit_access' in body) {
      if (!isObjectOrNull(body.credit_access)) throw new BadRequest('credit_access must be an object or null');
      next.creditAccess = body.credit_access;
    }
    if ('selection_permissions' in body) {
      if (!isObjectOrNull(body.selection_permissions)) throw new BadRequest('selection_permissions must be an object or null');
      next.selectionPermissions = body.selection_permissions;
    }
    if ('choices' in body) {
      if (typeof body.choices !== 'boolean') throw new BadRequest('choices must be true or false');
      next.choices = body.choices;
    }
    if ('unselectable' in body) {
      const ids = textList(body.unselectable);
      if (!ids) throw new BadRequest('unselectable must be a list of model ids');
      next.unselectable = new Set(ids);
    }
    controls = next;
    sendJson(res, 200, describe(controls));
  });
  router.get('/__local/models', ({ res }) => sendJson(res, 200, describe(controls)));
}

const describe = (controls: Controls) => ({
  credit_access: controls.creditAccess,
  selection_permissions: controls.selectionPermissions,
  choices: controls.choices,
  unselectable: [...controls.unselectable],
});
