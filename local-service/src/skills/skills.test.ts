import { startLocalService, type LocalService } from '../server';
import { chatClient, type ChatClient } from '../testing/chatClient';
import { signInForAccessToken } from '../testing/signIn';
import { SEEDED_WORKSPACE } from '../routes/workspaces';

let service: LocalService;

beforeAll(async () => {
  service = await startLocalService({ port: 0, distDir: '/nonexistent', quiet: true });
});
afterAll(() => service.close());
beforeEach(() => fetch(`${service.url}/__local/reset`, { method: 'POST' }));

const WS = `/workspaces/${SEEDED_WORKSPACE.id}/skills`;
const client = async (email: string): Promise<ChatClient> => chatClient(service.url, await signInForAccessToken(service.url, email));
const local = (method: string, path: string, body: unknown) =>
  fetch(`${service.url}/__local${path}`, { method, headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
const skillText = (name: string, body = 'Do the thing.') => `---\nname: ${name}\ndescription: A test skill\n---\n\n${body}\n`;

describe('a personal skill from draft to published version', () => {
  test('create, save a draft, publish, restore an old version; a stale updated_at answers 409', async () => {
    const me = await client('grace@example.com');
    const created = await me.post('/me/skills', { content: skillText('weekly-digest'), workspace_id: SEEDED_WORKSPACE.id });
    expect(created.status).toBe(201);
    expect(created.body).toEqual(expect.objectContaining({ name: 'weekly-digest', owner_type: 'PERSONAL', published_version: null, workspace_id: SEEDED_WORKSPACE.id }));
    const id = created.body.skill_id;

    const first = await me.post(`/me/skills/${id}/publish`, { updated_at: created.body.updated_at });
    expect(first.body.published_version).toBe(1);
    const draft = await me.put(`/me/skills/${id}/draft`, { content: skillText('weekly-digest', 'Version two.'), updated_at: first.body.updated_at });
    expect(draft.status).toBe(200);
    // The draft answered with a newer revision: the old one is refused.
    const stale = await me.put(`/me/skills/${id}/draft`, { content: skillText('weekly-digest', 'Lost edit.'), updated_at: first.body.updated_at });
    expect(stale.status).toBe(409);
    const second = await me.post(`/me/skills/${id}/publish`, { updated_at: draft.body.updated_at });
    expect(second.body.published_version).toBe(2);
    const restored = await me.post(`/me/skills/${id}/restore`, { version: 1, updated_at: second.body.updated_at });
    expect(restored.body.draft.content).toBe(skillText('weekly-digest'));
    expect(restored.body.published_version).toBe(2);

    const list = await me.get('/me/skills');
    expect(list.body.skills.map((s: { name: string }) => s.name)).toEqual(['weekly-digest']);
    // Someone else neither sees nor opens it.
    const other = await client('heidi@example.com');
    expect((await other.get('/me/skills')).body.skills).toEqual([]);
    expect((await other.get(`/me/skills/${id}`)).status).toBe(404);
  });

  test.each([
    ['content over 32 KiB', 400, skillText('big', 'x'.repeat(32 * 1024))],
    ['no frontmatter name', 400, 'Just text, no frontmatter.'],
    ['a name that is no slug', 400, skillText('Not A Slug')],
    ['exactly 32 KiB, multi-byte text included', 201, (() => { const head = skillText('edge', 'é'); return head + 'y'.repeat(32 * 1024 - Buffer.byteLength(head)); })()],
  ])('creating with %s answers %i', async (_case, status, content) => {
    const me = await client('grace@example.com');
    expect((await me.post('/me/skills', { content })).status).toBe(status);
  });

  test('a draft whose frontmatter renames the skill is refused', async () => {
    const me = await client('grace@example.com');
    const created = await me.post('/me/skills', { content: skillText('fixed-slug') });
    const renamed = await me.put(`/me/skills/${created.body.skill_id}/draft`, { content: skillText('other-slug'), updated_at: created.body.updated_at });
    expect(renamed.status).toBe(400);
    expect(renamed.body.error).toContain('fixed-slug');
  });
});

describe('who may change which skills', () => {
  test.each([
    ['OWNER', 'WORKSPACE', 201],
    ['ADMIN', 'WORKSPACE', 201],
    ['MEMBER', 'WORKSPACE', 403],
    ['OWNER', 'PLATFORM', 403],
  ])('a team %s creating a %s skill answers %i', async (role, owner, status) => {
    const me = await client('grace@example.com');
    await local('PUT', '/workspaces/role', { email: 'grace@example.com', role });
    const path = owner === 'WORKSPACE' ? WS : '/platform/skills';
    expect((await me.post(path, { content: skillText('team-skill') })).status).toBe(status);
    // Reading stays open to members either way.
    expect((await me.get(path)).status).toBe(200);
  });

  test('an operator edits platform skills; with skills turned off every list is refused', async () => {
    const me = await client('grace@example.com');
    await local('PUT', '/skills', { operator_email: 'grace@example.com' });
    expect((await me.get('/skills/status')).body).toEqual({ enabled: true, operator: true });
    expect((await me.post('/platform/skills', { content: skillText('platform-new') })).status).toBe(201);
    await local('PUT', '/skills', { enabled: false });
    expect((await me.get('/skills/status')).body.enabled).toBe(false);
    for (const path of ['/me/skills', WS, '/platform/skills']) expect((await me.get(path)).status).toBe(403);
  });

  test('copy to workspace takes only the published version and needs a team manager', async () => {
    const me = await client('grace@example.com');
    const created = await me.post('/me/skills', { content: skillText('shared-later') });
    const id = created.body.skill_id;
    const copy = (version: number) => me.post(`/me/skills/${id}/copy-to-workspace`, { workspace_id: SEEDED_WORKSPACE.id, version });
    expect((await copy(1)).status).toBe(409);
    await me.post(`/me/skills/${id}/publish`, { updated_at: created.body.updated_at });
    await local('PUT', '/workspaces/role', { email: 'grace@example.com', role: 'MEMBER' });
    expect((await copy(1)).status).toBe(403);
    await local('PUT', '/workspaces/role', { email: 'grace@example.com', role: 'ADMIN' });
    const copied = await copy(1);
    expect(copied.status).toBe(201);
    expect(copied.body).toEqual(expect.objectContaining({ owner_type: 'WORKSPACE', name: 'shared-later', published_version: 1 }));
  });
});

describe('room skill modes and the workspace policy', () => {
  const setup = async () => {
    const me = await client('grace@example.com');
    const room = await me.post('/channels', { name: `skills-${Math.random().toString(36).slice(2, 8)}` });
    const roomId = room.body.id ?? room.body.channel?.id;
    const list = async () => (await me.get(`/channels/${roomId}/skills?workspace_id=${SEEDED_WORKSPACE.id}`)).body;
    return { me, roomId, list };
  };
  const entryOf = (list: any, name: string) => list.skills.find((e: any) => e.skill.name === name);

  test('modes change with their revision; a third ALWAYS is refused; a stale revision answers 409', async () => {
    const { me, roomId, list } = await setup();
    const start = await list();
    expect(start).toEqual(expect.objectContaining({ not_member: false, can_manage_modes: true }));
    expect(entryOf(start, 'release-notes')).toEqual(expect.objectContaining({ mode: 'AUTO', state: 'active_auto', updated_at: null }));
    expect(entryOf(start, 'brand-voice').state).toBe('unpublished');

    const set = (name: string, mode: string, updatedAt: string | null) => me.put(`/channels/${roomId}/skills/${entryOf(start, name).skill.skill_id}`, { mode, updated_at: updatedAt });
    const always = await set('release-notes', 'ALWAYS', null);
    expect(always.body).toEqual(expect.objectContaining({ mode: 'ALWAYS', state: 'active_always' }));
    expect((await set('release-notes', 'OFF', null)).status).toBe(409);
    expect((await set('meeting-notes', 'ALWAYS', null)).status).toBe(200);
    expect((await set('brand-voice', 'ALWAYS', null)).status).toBe(400);
    const off = await set('release-notes', 'OFF', always.body.updated_at);
    expect(off.body.state).toBe('off_by_channel');
  });

  test('a workspace policy turns a platform skill off in every room, for team managers only', async () => {
    const { me, list } = await setup();
    const platform = entryOf(await list(), 'meeting-notes');
    const policy = (mode: string, updatedAt: string | null) =>
      me.put(`/workspaces/${SEEDED_WORKSPACE.id}/skills/${platform.skill.skill_id}/policy`, { mode, updated_at: updatedAt });
    const off = await policy('OFF', null);
    expect(off.status).toBe(200);
    expect(entryOf(await list(), 'meeting-notes')).toEqual(expect.objectContaining({ state: 'off_by_workspace', policy_updated_at: off.body.updated_at }));
    await local('PUT', '/workspaces/role', { email: 'grace@example.com', role: 'MEMBER' });
    expect((await policy('AUTO', off.body.updated_at)).status).toBe(403);
  });
});
