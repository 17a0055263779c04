import { SEEDED_PEOPLE, SIGNED_IN_EMAIL, seededRoomId } from '../chat/seed';
import { startLocalService, type LocalService } from '../server';
import { chatClient, type ChatClient } from '../testing/chatClient';
import { signInForAccessToken } from '../testing/signIn';

let service: LocalService;
let alex: ChatClient;
let priya: ChatClient;
const PRIYA = SEEDED_PEOPLE[1].email;
const WS = '0190a7c2-5b1e-7c3a-9f00-6a1d2e3f4a5b';

const local = async (path: string, body: unknown, method = 'POST') => {
  const res = await fetch(`${service.url}/__local${path}`, { method, headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
  return res.json();
};
// A channel owned by Alex with Priya as a member.
const room = async (name: string, count = 2): Promise<string> => (await local('/chat/seed', { room: name, count, members: [SIGNED_IN_EMAIL, PRIYA] })).room_id;

beforeAll(async () => {
  service = await startLocalService({ port: 0, distDir: '/nonexistent', quiet: true });
});
afterAll(() => service.close());
beforeEach(async () => {
  await fetch(`${service.url}/__local/reset`, { method: 'POST' });
  alex = chatClient(service.url, await signInForAccessToken(service.url, SIGNED_IN_EMAIL));
  priya = chatClient(service.url, await signInForAccessToken(service.url, PRIYA));
});

describe('revision-checked edits', () => {
  test.each([
    ['room facts', (id: string) => `/channels/${id}/context/facts`, { facts: [{ text: 'Ship on Tuesdays' }] }, 'facts'],
    ['room instructions', (id: string) => `/channels/${id}/context/instructions`, { text: 'Answer briefly' }, 'text'],
    ['personal facts', () => `/workspaces/${WS}/context/me/facts/private`, { facts: [{ text: 'I work in CET' }] }, 'facts'],
    ['workspace instructions', () => `/workspaces/${WS}/context/instructions`, { text: 'Use British spelling' }, 'text'],
  ])('%s: saves against the current revision; a stale one is refused with nothing stale returned', async (_name, path, edit, field) => {
    const id = await room(`rev-${field}-${Math.random()}`);
    const first = await alex.put(path(id), { ...edit, revision: 0 });
    expect(first.status).toBe(200);
    expect(first.body.revision).toBe(1);
    const stale = await alex.put(path(id), { ...edit, revision: 0 });
    expect(stale.status).toBe(409);
    expect(stale.body).toEqual({ error: expect.any(String), code: 'revision_conflict' });
    expect(stale.body[field]).toBeUndefined();
  });

  test('a revision bumped behind the client answers its next save with 409', async () => {
    const id = await room('bumped');
    await alex.put(`/channels/${id}/context/facts`, { facts: [{ text: 'Mine', subject: 'ops' }], revision: 0 });
    expect(await local('/context/bump', { scope: 'room', room_id: id, kind: 'facts', facts: ['Theirs'] })).toEqual({ revision: 2 });
    expect((await alex.put(`/channels/${id}/context/facts`, { facts: [{ text: 'Again' }], revision: 1 })).status).toBe(409);
    const now = await alex.get(`/channels/${id}/context/facts`);
    expect(now.body).toMatchObject({ revision: 2, facts: [{ text: 'Theirs' }], can_edit: true, has_messages: true });
  });

  test('kept facts keep their ids; an id the record no longer holds is a conflict', async () => {
    const id = await room('ids');
    const saved = await alex.put(`/channels/${id}/context/facts`, { facts: [{ text: ' A ', subject: 'x' }, { text: 'B' }], revision: 0 });
    const [a, b] = saved.body.facts;
    expect(saved.body.facts).toEqual([{ id: a.id, text: 'A', subject: 'x' }, { id: b.id, text: 'B', subject: null }]);
    const kept = await alex.put(`/channels/${id}/context/facts`, { facts: [{ id: b.id, text: 'B2' }], revision: 1 });
    expect(kept.body.facts).toEqual([{ id: b.id, text: 'B2', subject: null }]);
    expect((await alex.put(`/channels/${id}/context/facts`, { facts: [{ id: a.id, text: 'A' }], revision: 2 })).status).toBe(409);
  });

  test.each([
    ['65 facts', { facts: Array.from({ length: 65 }, (_, i) => ({ text: `F${i}` })), revision: 0 }, 422],
    ['an empty fact', { facts: [{ text: '  ' }], revision: 0 }, 400],
    ['no revision', { facts: [] }, 400],
  ])('refuses %s', async (_name, body, status) => {
    const id = await room(`bad-${status}-${Math.random()}`);
    expect((await alex.put(`/channels/${id}/context/facts`, body)).status).toBe(status);
    expect((await alex.get(`/channels/${id}/context/facts`)).body.revision).toBe(0);
  });

  test('a room before its first message takes no instructions; a save posts a notice in the room', async () => {
    const empty = await room('empty', 0);
    expect((await alex.get(`/channels/${empty}/context/instructions`)).body).toMatchObject({ has_messages: false, can_edit: false });
    expect((await alex.put(`/channels/${empty}/context/instructions`, { text: 'x', revision: 0 })).body.code).toBe('room_empty');
    const busy = await room('busy', 1);
    await priya.put(`/channels/${busy}/context/instructions`, { text: 'Be brief', revision: 0 });
    const stored = await (await fetch(`${service.url}/__local/chat/rooms/${busy}/messages`)).json();
    expect(JSON.stringify(stored)).toContain("Priya Nair updated this room's instructions.");
  });
});

describe('role rules', () => {
  test('workspace context is edited by owners and admins only', async () => {
    await local('/workspaces/role', { email: PRIYA, role: 'MEMBER' }, 'PUT');
    expect((await priya.get(`/workspaces/${WS}/context`)).body.can_edit).toBe(false);
    expect((await priya.put(`/workspaces/${WS}/context/facts`, { facts: [{ text: 'x' }], revision: 0 })).status).toBe(403);
    await local('/workspaces/role', { email: PRIYA, role: 'ADMIN' }, 'PUT');
    expect((await priya.put(`/workspaces/${WS}/context/facts`, { facts: [{ text: 'x' }], revision: 0 })).status).toBe(200);
  });

  test('only a room manager seals it, and sealing revokes its links for good', async () => {
    const source = await room('source');
    const destination = await room('destination');
    expect((await priya.put(`/channels/${destination}/context/links/${source}`)).body).toMatchObject({ active: true });
    expect((await priya.get(`/channels/${source}/context/seal`)).body).toEqual({ sealed: false, can_edit: false });
    expect((await priya.put(`/channels/${source}/context/seal`, { sealed: true })).status).toBe(403);
    expect((await alex.put(`/channels/${source}/context/seal`, { sealed: true })).body).toEqual({ sealed: true, can_edit: true });
    expect((await alex.put(`/channels/${source}/context/seal`, { sealed: false })).status).toBe(200);
    const page = await priya.get(`/channels/${destination}/context/links?direction=incoming`);
    expect(page.body).toMatchObject({ links: [{ source_id: source, destination_id: destination, active: false, reason: 'grant_revoked', can_remove: true }], member_count: 2 });
  });
});

describe('links', () => {
  test('pages of each direction, with names, who may remove and who may create', async () => {
    const destination = await room('hub');
    const sources = [];
    for (let i = 0; i < 11; i += 1) sources.push(await room(`src-${i}`));
    for (const source of sources) await priya.put(`/channels/${destination}/context/links/${source}`);
    const first = await alex.get(`/channels/${destination}/context/links?direction=incoming`);
    expect(first.body.links).toHaveLength(10);
    expect(first.body.can_create).toBe(true);
    const second = await alex.get(`/channels/${destination}/context/links?direction=incoming&cursor=${first.body.next_cursor}`);
    expect(second.body).toMatchObject({ links: [{ name: expect.stringMatching(/^src-/) }], next_cursor: null });
    const outgoing = await alex.get(`/channels/${sources[0]}/context/links?direction=outgoing`);
    expect(outgoing.body).toMatchObject({ links: [{ name: 'hub', active: true, can_remove: true }] });
    expect(outgoing.body.member_count).toBeUndefined();
    // Jonas is in neither room: he may not link them; Priya made the links but Alex owns the rooms.
    const jonas = chatClient(service.url, await signInForAccessToken(service.url, SEEDED_PEOPLE[2].email));
    expect((await jonas.put(`/channels/${destination}/context/links/${sources[0]}`)).status).toBe(403);
    expect((await alex.delete(`/channels/${destination}/context/links/${sources[0]}`)).status).toBe(204);
    expect((await alex.delete(`/channels/${destination}/context/links/${sources[0]}`)).status).toBe(404);
  });

  test('a member who neither made a link nor manages a room cannot remove it', async () => {
    const [a, b] = [await room('a'), await room('b')];
    await alex.put(`/channels/${b}/context/links/${a}`);
    const page = await priya.get(`/channels/${b}/context/links?direction=incoming`);
    expect(page.body.links[0].can_remove).toBe(false);
    expect((await priya.delete(`/channels/${b}/context/links/${a}`)).status).toBe(403);
  });
});

describe('evidence', () => {
  const LAUNCH = seededRoomId('launch-plan');
  const DESIGN = seededRoomId('design');
  const evidence = (who: ChatClient, destination: string, source: string, query = '') => who.get(`/channels/${destination}/context/sources/${source}${query}`);
  const file = async (token: string, destination: string, source: string, name: string) =>
    fetch(`${service.url}/api/v1/channels/${destination}/context/sources/${source}/files/${encodeURIComponent(name)}`, { headers: { Authorization: `Bearer ${token}` } });

  test('a destination member reads a source they are not in: its memory, its messages by page, one cited message and an attached file', async () => {
    const token = await signInForAccessToken(service.url, SEEDED_PEOPLE[2].email);
    const jonas = chatClient(service.url, token);
    expect((await jonas.get(`/messages/${DESIGN}/history?limit=5`)).status).toBe(403);

    const readme = await evidence(jonas, LAUNCH, DESIGN);
    expect(readme.status).toBe(200);
    expect(readme.body).toMatchObject({ ref: 'readme', kind: 'document', source: { id: DESIGN, name: 'design' }, next_cursor: null });
    expect(readme.body.markdown).toContain('# design');
    expect(readme.body.markdown).toContain('The new onboarding flow has 4 screens');
    // The agent's answer is cited, not its progress steps.
    expect(readme.body.markdown).toContain('All text pairs pass **WCAG AA**');
    expect(readme.body.markdown).not.toContain('Reading the palette tokens');
    const cited = /\[m:([0-9a-f-]{36})\]/.exec(readme.body.markdown);
    expect(cited).not.toBeNull();

    const first = await evidence(jonas, LAUNCH, DESIGN, '?ref=messages');
    expect(first.body.messages).toHaveLength(20);
    expect(first.body.next_cursor).toEqual(expect.any(String));
    const second = await evidence(jonas, LAUNCH, DESIGN, `?ref=messages&cursor=${first.body.next_cursor}`);
    const ids = [...first.body.messages, ...second.body.messages].map((m: { id: string }) => m.id);
    expect(new Set(ids).size).toBe(ids.length);
    expect([...ids].sort().reverse()).toEqual(ids);
    expect(first.body.messages[0]).toEqual({ id: expect.any(String), author: { id: expect.any(String), name: expect.any(String), role: expect.any(String) }, created_at: expect.any(String), text: expect.any(String), attachments: [] });

    const one = await evidence(jonas, LAUNCH, DESIGN, `?ref=m:${cited![1].toUpperCase()}`);
    expect(one.body).toMatchObject({ ref: `m:${cited![1]}`, kind: 'messages', messages: [{ id: cited![1] }], next_cursor: null });

    const withFile = [...first.body.messages, ...second.body.messages].find((m: { attachments: unknown[] }) => m.attachments.length);
    expect(withFile.author.name).toBe('Priya Nair');
    expect(withFile.attachments).toEqual([{ path: 'files/onboarding-sketches.md', file_name: 'onboarding-sketches.md', mime_type: 'text/markdown' }]);
    const bytes = await file(token, LAUNCH, DESIGN, withFile.attachments[0].path);
    expect(bytes.status).toBe(200);
    expect(bytes.headers.get('content-type')).toBe('text/markdown');
    expect(await bytes.text()).toContain('# Onboarding sketches');
  });

  test.each([
    ['someone outside the destination', async () => ({ destination: LAUNCH, source: DESIGN, email: 'outsider@example.com' }), 403],
    ['a room that is not linked as a source', async () => ({ destination: LAUNCH, source: await room('not-linked'), email: SIGNED_IN_EMAIL }), 404],
    ['a destination that does not exist', async () => ({ destination: '0190a7c2-0000-7000-8000-000000000000', source: DESIGN, email: SIGNED_IN_EMAIL }), 404],
    [
      'a source sealed after it was linked',
      async () => {
        await alex.put(`/channels/${DESIGN}/context/seal`, { sealed: true });
        return { destination: LAUNCH, source: DESIGN, email: SIGNED_IN_EMAIL };
      },
      403,
    ],
  ])('%s is refused, for the evidence and its files alike', async (_name, arrange, status) => {
    const { destination, source, email } = await arrange();
    const token = await signInForAccessToken(service.url, email);
    expect((await evidence(chatClient(service.url, token), destination, source, '?ref=messages')).status).toBe(status);
    expect((await file(token, destination, source, 'files/onboarding-sketches.md')).status).toBe(status);
  });

  test.each([
    ['a path that climbs out to a stored file no message attaches', '../general/images/pixel.png'],
    ['an unknown file', 'files/nothing.md'],
  ])('%s is not served', async (_name, name) => {
    const token = await signInForAccessToken(service.url, SIGNED_IN_EMAIL);
    expect((await file(token, LAUNCH, DESIGN, name)).status).toBe(404);
  });

  test('a cited message that the source does not hold is not found', async () => {
    expect((await evidence(alex, LAUNCH, DESIGN, '?ref=m:0190a7c2-0000-7000-8000-000000000000')).status).toBe(404);
  });
});

describe('personal context', () => {
  test('moving a fact between private and shared feeds workspace memory; clearing memory keeps it empty', async () => {
    const saved = await alex.put(`/workspaces/${WS}/context/me/facts/private`, { facts: [{ text: 'Our fiscal year starts in April' }], revision: 0 });
    const factId = saved.body.facts[0].id;
    const moved = await alex.put(`/workspaces/${WS}/context/me/facts/${factId}/visibility`, { visibility: 'SHARED' });
    expect(moved.body.private_facts.facts).toEqual([]);
    expect(moved.body.shared_facts.facts).toEqual([expect.objectContaining({ id: factId })]);
    const memory = await priya.get(`/workspaces/${WS}/context/memory?ref=workspace`);
    expect(JSON.stringify(memory.body.nodes)).toContain('Our fiscal year starts in April');
    expect((await alex.get(`/workspaces/${WS}/context/me`)).body.memory.nodes.length).toBeGreaterThan(0);
    expect((await alex.delete(`/workspaces/${WS}/context/me/memory`)).status).toBe(204);
    expect((await alex.get(`/workspaces/${WS}/context/me`)).body.memory.nodes).toEqual([]);
  });
});
