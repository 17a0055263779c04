import { randomUUID } from 'node:crypto';

import { objectBody, personHandler, roomHandler, type ChatContext } from '../chat/guard';
import type { Room } from '../chat/model';
import { BadRequest, readJson, sendEmpty, sendError, sendJson } from '../http';
import type { RouteContext } from '../router';
import { teamOf, SEEDED_WORKSPACE } from '../routes/workspaces';
import type { ServiceContext } from '../server';

import { contentProblem, frontmatterDescription, frontmatterName } from './content';
import { SEED_SKILLS } from './seed';

// Custom skills: personal, team and platform ones with drafts, published versions and settings, and how each
// room loads the shared ones. Every edit names the `updated_at` it started from and a stale one answers 409.

type OwnerType = 'PERSONAL' | 'WORKSPACE' | 'PLATFORM';
type Mode = 'AUTO' | 'ALWAYS' | 'OFF';
const MODES: readonly Mode[] = ['AUTO', 'ALWAYS', 'OFF'];
/** Skills a room may load on every message. */
export const MAX_ALWAYS_SKILLS = 2;

interface Version {
  version: number;
  content: string;
  published_at: string;
}

interface SkillRecord {
  skill_id: string;
  name: string;
  owner_type: OwnerType;
  owner_user_id: string | null;
  // A personal skill restricted to one workspace; null when global.
  workspace_id: string | null;
  visibility: 'PRIVATE' | 'ALL_RUNS';
  updated_at: string;
  archived_at: string | null;
  draft: { content: string; updated_at: string };
  versions: Version[];
}

interface Setting {
  mode: Mode;
  updated_at: string;
}

interface SkillsState {
  enabled: boolean;
  operators: Set<string>;
  skills: Map<string, SkillRecord>;
  roomModes: Map<string, Setting>;
  policies: Map<string, Setting>;
  clock: number;
}

const CONFLICT = { error: 'This skill changed since you opened it.', code: 'skill_conflict' };
const MODE_CONFLICT = { error: 'This setting changed since you opened it.', code: 'skill_setting_conflict' };
const DISABLED = { error: 'Custom skills are not enabled.', code: 'skills_disabled' };
const NOT_FOUND = { error: 'Skill not found', code: 'skill_not_found' };

const published = (skill: SkillRecord) => (skill.versions.length ? skill.versions[skill.versions.length - 1].version : null);

function wire(skill: SkillRecord) {
  const { owner_user_id: _owner, ...rest } = skill;
  void _owner;
  return { ...rest, description: frontmatterDescription(skill.draft.content), published_version: published(skill) };
}

export function registerSkillRoutes(context: ServiceContext, chat: ChatContext): void {
  const { router } = context;
  const team = teamOf(context.state);
  const s = {} as SkillsState;
  // Strictly increasing times, so two edits within one millisecond still differ.
  const stamp = () => {
    s.clock = Math.max(s.clock + 1, Date.now());
    return new Date(s.clock).toISOString();
  };
  const create = (owner_type: OwnerType, content: string, ownerUserId: string | null, workspaceId: string | null, publish: boolean): SkillRecord => {
    const at = stamp();
    const skill: SkillRecord = {
      skill_id: randomUUID(),
      name: frontmatterName(content)!,
      owner_type,
      owner_user_id: ownerUserId,
      workspace_id: workspaceId,
      visibility: 'ALL_RUNS',
      updated_at: at,
      archived_at: null,
      draft: { content, updated_at: at },
      versions: publish ? [{ version: 1, content, published_at: at }] : [],
    };
    s.skills.set(skill.skill_id, skill);
    return skill;
  };
  context.state.onReset(() => {
    Object.assign(s, { enabled: true, operators: new Set(), skills: new Map(), roomModes: new Map(), policies: new Map(), clock: 0 });
    for (const seed of SEED_SKILLS) create(seed.owner_type, seed.content, null, seed.owner_type === 'WORKSPACE' ? SEEDED_WORKSPACE.id : null, seed.published);
  });

  /** Who may read and write an owner's skills; answers the refusal itself. */
  const ownerAccess = (ctx: RouteContext, owner: OwnerType, userId: string, write: boolean): boolean => {
    if (!s.enabled) return sendError(ctx.res, 403, DISABLED), false;
    if (owner === 'WORKSPACE') {
      if (ctx.params.workspaceId !== SEEDED_WORKSPACE.id) return sendError(ctx.res, 404, { error: 'Workspace not found' }), false;
      if (team.roleOf(userId) === 'GUEST') return sendError(ctx.res, 403, { error: 'Workspace skills require active membership in this workspace.', code: 'forbidden' }), false;
      if (write && !team.isManager(userId)) return sendError(ctx.res, 403, { error: 'Only workspace owners and admins can change workspace skills.', code: 'forbidden' }), false;
    }
    if (owner === 'PLATFORM' && write && !s.operators.has(userId)) {
      return sendError(ctx.res, 403, { error: 'Only operators can change platform skills.', code: 'forbidden' }), false;
    }
    return true;
  };
  const ownedBy = (skill: SkillRecord, owner: OwnerType, userId: string) =>
    skill.owner_type === owner && (owner !== 'PERSONAL' || skill.owner_user_id === userId) && (owner !== 'WORKSPACE' || skill.workspace_id === SEEDED_WORKSPACE.id);

  const skillFor = (ctx: RouteContext, owner: OwnerType, userId: string, write: boolean): SkillRecord | undefined => {
    if (!ownerAccess(ctx, owner, userId, write)) return undefined;
    const skill = s.skills.get(ctx.params.skillId ?? '');
    if (!skill || !ownedBy(skill, owner, userId)) return sendError(ctx.res, 404, NOT_FOUND), undefined;
    return skill;
  };
  /** The body when it names the skill's current revision; a stale one answers 409. */
  const fresh = (ctx: RouteContext, skill: SkillRecord, updatedAt: unknown): boolean => {
    if (typeof updatedAt !== 'string' || updatedAt === '') throw new BadRequest('updated_at is required');
    if (updatedAt !== skill.updated_at) return sendError(ctx.res, 409, CONFLICT), false;
    return true;
  };
  const nameTaken = (owner: OwnerType, userId: string, name: string) =>
    [...s.skills.values()].some((other) => ownedBy(other, owner, userId) && other.name === name && !other.archived_at);

  const owners: [OwnerType, string][] = [
    ['PERSONAL', '/api/v1/me/skills'],
    ['WORKSPACE', '/api/v1/workspaces/:workspaceId/skills'],
    ['PLATFORM', '/api/v1/platform/skills'],
  ];
  for (const [owner, base] of owners) {
    router.get(base, personHandler(chat, (ctx, userId) => {
      if (!ownerAccess(ctx, owner, userId, false)) return;
      const skills = [...s.skills.values()].filter((skill) => ownedBy(skill, owner, userId)).map(wire);
      sendJson(ctx.res, 200, { skills });
    }));

    router.post(base, personHandler(chat, async (ctx, userId) => {
      if (!ownerAccess(ctx, owner, userId, true)) return;
      const body = objectBody(await readJson(ctx.req));
      const problem = contentProblem(body.content);
      if (problem) throw new BadRequest(problem);
      const content = body.content as string;
      if (nameTaken(owner, userId, frontmatterName(content)!)) return sendError(ctx.res, 409, { error: 'A skill with this name already exists.', code: 'skill_name_taken' });
      const workspaceId = owner === 'WORKSPACE' ? SEEDED_WORKSPACE.id : owner === 'PERSONAL' && typeof body.workspace_id === 'string' ? body.workspace_id : null;
      sendJson(ctx.res, 201, wire(create(owner, content, owner === 'PERSONAL' ? userId : null, workspaceId, false)));
    }));

    router.get(`${base}/:skillId`, personHandler(chat, (ctx, userId) => {
      const skill = skillFor(ctx, owner, userId, false);
      if (skill) sendJson(ctx.res, 200, wire(skill));
    }));

    router.put(`${base}/:skillId/draft`, personHandler(chat, async (ctx, userId) => {
      const skill = skillFor(ctx, owner, userId, true);
      if (!skill) return;
      const body = objectBody(await readJson(ctx.req));
      if (!fresh(ctx, skill, body.updated_at)) return;
      const problem = contentProblem(body.content, skill.name);
      if (problem) throw new BadRequest(problem);
      const at = stamp();
      skill.draft = { content: body.content as string, updated_at: at };
      skill.updated_at = at;
      sendJson(ctx.res, 200, wire(skill));
    }));

    router.post(`${base}/:skillId/publish`, personHandler(chat, async (ctx, userId) => {
      const skill = skillFor(ctx, owner, userId, true);
      if (!skill) return;
      if (!fresh(ctx, skill, objectBody(await readJson(ctx.req)).updated_at)) return;
      if (skill.archived_at) throw new BadRequest('An archived skill cannot be published.');
      const last = skill.versions[skill.versions.length - 1];
      if (last && last.content === skill.draft.content) throw new BadRequest('The draft is already published.');
      const at = stamp();
      skill.versions.push({ version: (last?.version ?? 0) + 1, content: skill.draft.content, published_at: at });
      skill.updated_at = at;
      sendJson(ctx.res, 200, wire(skill));
    }));

    router.post(`${base}/:skillId/restore`, personHandler(chat, async (ctx, userId) => {
      const skill = skillFor(ctx, owner, userId, true);
      if (!skill) return;
      const body = objectBody(await readJson(ctx.req));
      if (!fresh(ctx, skill, body.updated_at)) return;
      const version = skill.versions.find((v) => v.version === body.version);
      if (!version) throw new BadRequest('version must name a published version');
      const at = stamp();
      skill.draft = { content: version.content, updated_at: at };
      skill.updated_at = at;
      sendJson(ctx.res, 200, wire(skill));
    }));

    router.add('PATCH', `${base}/:skillId`, personHandler(chat, async (ctx, userId) => {
      const skill = skillFor(ctx, owner, userId, true);
      if (!skill) return;
      const body = objectBody(await readJson(ctx.req));
      const changes = ['global', 'workspace_id', 'visibility', 'archive'].filter((key) => key in body);
      if (changes.length !== 1) throw new BadRequest('Send exactly one of global, workspace_id, visibility, archive');
      if (!fresh(ctx, skill, body.updated_at)) return;
      const [change] = changes;
      if ((change === 'global' || change === 'workspace_id') && owner !== 'PERSONAL') throw new BadRequest('Only personal skills are restricted to a workspace');
      if (change === 'global') {
        if (body.global !== true) throw new BadRequest('global must be true');
        skill.workspace_id = null;
      } else if (change === 'workspace_id') {
        if (body.workspace_id !== SEEDED_WORKSPACE.id) throw new BadRequest('workspace_id must name one of your workspaces');
        skill.workspace_id = body.workspace_id;
      } else if (change === 'visibility') {
        if (body.visibility !== 'PRIVATE' && body.visibility !== 'ALL_RUNS') throw new BadRequest('visibility must be PRIVATE or ALL_RUNS');
        skill.visibility = body.visibility;
      } else {
        if (body.archive !== true) throw new BadRequest('archive must be true');
        skill.archived_at = stamp();
      }
      skill.updated_at = stamp();
      sendJson(ctx.res, 200, wire(skill));
    }));

    router.delete(`${base}/:skillId`, personHandler(chat, (ctx, userId) => {
      const skill = skillFor(ctx, owner, userId, true);
      if (!skill || !fresh(ctx, skill, ctx.url.searchParams.get('updated_at'))) return;
      s.skills.delete(skill.skill_id);
      sendEmpty(ctx.res);
    }));
  }

  router.post('/api/v1/me/skills/:skillId/copy-to-workspace', personHandler(chat, async (ctx, userId) => {
    const skill = skillFor(ctx, 'PERSONAL', userId, false);
    if (!skill) return;
    const body = objectBody(await readJson(ctx.req));
    if (body.workspace_id !== SEEDED_WORKSPACE.id) throw new BadRequest('workspace_id must name one of your workspaces');
    if (!team.isManager(userId)) return sendError(ctx.res, 403, { error: 'Only workspace owners and admins can add workspace skills.', code: 'forbidden' });
    const version = skill.versions.find((v) => v.version === body.version);
    if (!version || version.version !== published(skill)) return sendError(ctx.res, 409, { error: 'Only the published version can be copied.', code: 'skill_conflict' });
    if (nameTaken('WORKSPACE', userId, skill.name)) return sendError(ctx.res, 409, { error: 'The workspace already has a skill with this name.', code: 'skill_name_taken' });
    sendJson(ctx.res, 201, wire(create('WORKSPACE', version.content, null, SEEDED_WORKSPACE.id, true)));
  }));

  router.get('/api/v1/skills/status', personHandler(chat, (ctx, userId) => sendJson(ctx.res, 200, { enabled: s.enabled, operator: s.operators.has(userId) })));

  // ---- how rooms load shared skills

  const roomKey = (room: Room, skillId: string) => `${room.id}:${skillId}`;
  const policyKey = (skillId: string) => `${SEEDED_WORKSPACE.id}:${skillId}`;
  // Shared skills, and the person's own personal ones (which only they see, with their states).
  const inRoom = (userId: string) => [...s.skills.values()].filter((skill) => skill.owner_type !== 'PERSONAL' || skill.owner_user_id === userId);
  const stateOf = (skill: SkillRecord, room: Room, mode: Mode): string => {
    if (skill.archived_at) return 'archived';
    if (published(skill) === null) return 'unpublished';
    if (skill.owner_type === 'PERSONAL' && skill.workspace_id !== null && skill.workspace_id !== room.workspaceId) return 'outside_boundary';
    if (skill.owner_type === 'PERSONAL' && skill.visibility === 'PRIVATE' && room.kind !== 'DM') return 'private_audience';
    if (skill.owner_type === 'PLATFORM' && s.policies.get(policyKey(skill.skill_id))?.mode === 'OFF') return 'off_by_workspace';
    if (mode === 'OFF') return 'off_by_channel';
    return mode === 'ALWAYS' ? 'active_always' : 'active_auto';
  };
  const entry = (skill: SkillRecord, room: Room) => {
    const setting = s.roomModes.get(roomKey(room, skill.skill_id));
    const policy = s.policies.get(policyKey(skill.skill_id));
    const mode = setting?.mode ?? 'AUTO';
    return {
      skill: wire(skill),
      state: stateOf(skill, room, mode),
      mode,
      updated_at: setting?.updated_at ?? null,
      policy_mode: policy?.mode ?? null,
      policy_updated_at: policy?.updated_at ?? null,
    };
  };
  const canManageModes = (userId: string) => team.roleOf(userId) !== 'GUEST';

  router.get('/api/v1/channels/:roomId/skills', roomHandler(chat, 'member', (ctx, room, userId) => {
    if (!s.enabled) return sendError(ctx.res, 403, DISABLED);
    if (ctx.url.searchParams.get('workspace_id') !== room.workspaceId) throw new BadRequest('workspace_id must be the room’s workspace');
    const notMember = team.roleOf(userId) === 'GUEST';
    const skills = inRoom(userId)
      .filter((skill) => !notMember || skill.owner_type !== 'WORKSPACE')
      .map((skill) => entry(skill, room));
    sendJson(ctx.res, 200, { skills, not_member: notMember, can_manage_modes: canManageModes(userId) });
  }));

  const modeOf = (value: unknown): Mode => {
    if (!MODES.includes(value as Mode)) throw new BadRequest(`mode must be one of ${MODES.join(', ')}`);
    return value as Mode;
  };
  /** A setting's revision check: null names a setting never made. */
  const settingFresh = (ctx: RouteContext, setting: Setting | undefined, updatedAt: unknown) => {
    if (updatedAt !== null && typeof updatedAt !== 'string') throw new BadRequest('updated_at is required (null before the first change)');
    if ((setting?.updated_at ?? null) !== updatedAt) return sendError(ctx.res, 409, MODE_CONFLICT), false;
    return true;
  };

  router.put('/api/v1/channels/:roomId/skills/:skillId', roomHandler(chat, 'member', async (ctx, room, userId) => {
    if (!s.enabled) return sendError(ctx.res, 403, DISABLED);
    if (!canManageModes(userId)) return sendError(ctx.res, 403, { error: 'You can’t change skills in this room.', code: 'forbidden' });
    const skill = s.skills.get(ctx.params.skillId);
    if (!skill || skill.owner_type === 'PERSONAL') return sendError(ctx.res, 404, NOT_FOUND);
    const body = objectBody(await readJson(ctx.req));
    const mode = modeOf(body.mode);
    const key = roomKey(room, skill.skill_id);
    if (!settingFresh(ctx, s.roomModes.get(key), body.updated_at ?? null)) return;
    if (skill.archived_at) throw new BadRequest('An archived skill has no mode.');
    if (stateOf(skill, room, mode) === 'off_by_workspace') return sendError(ctx.res, 409, { error: 'This skill is turned off across the workspace.', code: 'skill_off_by_workspace' });
    if (mode === 'ALWAYS') {
      const always = [...s.roomModes.entries()].filter(([k, v]) => k.startsWith(`${room.id}:`) && k !== key && v.mode === 'ALWAYS').length;
      if (always >= MAX_ALWAYS_SKILLS) throw new BadRequest('A room can load at most two skills on every message.');
    }
    s.roomModes.set(key, { mode, updated_at: stamp() });
    sendJson(ctx.res, 200, entry(skill, room));
  }));

  router.put('/api/v1/workspaces/:workspaceId/skills/:skillId/policy', personHandler(chat, async (ctx, userId) => {
    if (!s.enabled) return sendError(ctx.res, 403, DISABLED);
    if (ctx.params.workspaceId !== SEEDED_WORKSPACE.id) return sendError(ctx.res, 404, { error: 'Workspace not found' });
    if (!team.isManager(userId)) return sendError(ctx.res, 403, { error: 'Only workspace owners and admins can change this.', code: 'forbidden' });
    const skill = s.skills.get(ctx.params.skillId);
    if (!skill || skill.owner_type !== 'PLATFORM') return sendError(ctx.res, 404, NOT_FOUND);
    const body = objectBody(await readJson(ctx.req));
    const mode = modeOf(body.mode);
    const key = policyKey(skill.skill_id);
    if (!settingFresh(ctx, s.policies.get(key), body.updated_at ?? null)) return;
    const setting = { mode, updated_at: stamp() };
    s.policies.set(key, setting);
    sendJson(ctx.res, 200, { mode, updated_at: setting.updated_at });
  }));

  // Tests turn skills off, make someone an operator, or change a skill behind the client's back.
  router.put('/__local/skills', async ({ req, res }) => {
    const body = objectBody(await readJson(req));
    if (typeof body.enabled === 'boolean') s.enabled = body.enabled;
    if (typeof body.operator_email === 'string') {
      const person = [...chat.identity.people.values()].find((p) => p.email === body.operator_email);
      if (!person) throw new BadRequest('operator_email must name a signed-in person');
      s.operators.add(person.userId);
    }
    sendJson(res, 200, { enabled: s.enabled, operators: [...s.operators] });
  });
  router.post('/__local/skills/:skillId/touch', ({ res, params }) => {
    const skill = s.skills.get(params.skillId);
    if (!skill) return sendError(res, 404, NOT_FOUND);
    skill.updated_at = stamp();
    sendJson(res, 200, wire(skill));
  });
}
