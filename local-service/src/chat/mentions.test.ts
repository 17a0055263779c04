import { localServiceFixture } from '../testing/service';
import { SEEDED_WORKSPACE } from '../routes/workspaces';

import { SEEDED_EMOJIS } from './emojiRoutes';
import { PIXEL_PNG } from './fileRoutes';
import { SEEDED_CONTACTS, SEEDED_PEOPLE, seededRoomId } from './seed';

const [, PRIYA, JONAS] = SEEDED_PEOPLE;
const WS = SEEDED_WORKSPACE.id;

const local = localServiceFixture();
const alex = local.client;

describe('mention search', () => {
  const search = async (q: string, limit = 5) =>
    (await alex.get(`/channels/${seededRoomId('design')}/mentions/search?workspace_id=${WS}&q=${encodeURIComponent(q)}&limit=${limit}`)).body.users as {
      id: string;
      type: string;
      name: string;
    }[];

  test('members first, then workspace people outside the room (WS), then contacts (CONTACT); cut at the limit', async () => {
    const all = await search('', 50);
    const types = all.map((u) => u.type);
    expect(types.indexOf('WS')).toBeGreaterThan(types.lastIndexOf('user'));
    expect(types.indexOf('CONTACT')).toBeGreaterThan(types.lastIndexOf('WS'));
    expect(all.find((u) => u.id === JONAS.userId)?.type).toBe('WS');
    expect(all.find((u) => u.id === PRIYA.userId)?.type).toBe('user');
    expect(all.filter((u) => u.type === 'CONTACT').map((u) => u.id)).toEqual(SEEDED_CONTACTS.map((c) => c.email));
    expect(await search('', 2)).toHaveLength(2);
    expect((await search('DANA')).map((u) => [u.type, u.name])).toEqual([['CONTACT', 'Dana Whitfield']]);
  });

  test('a person added through the control route can be found by name', async () => {
    const added = await (
      await fetch(`${local.url}/__local/chat/people`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ name: 'Alice Moreau', email: 'alice@northwind.studio' }) })
    ).json();
    expect((await search('ali')).map((u) => u.id)).toContain(added.user_id);
  });
});

test('channel search by type CHANNELS gives channels with their id and name, at most the limit', async () => {
  const { body } = await alex.get('/channels/search?q=&limit=1&channel_type=CHANNELS');
  expect(body.channels).toHaveLength(1);
  expect(body.channels[0]).toMatchObject({ channel_id: body.channels[0].id, channel_name: expect.any(String), is_dm: false, is_thread: false });
  const dms = (await alex.get('/channels/search?channel_type=CHANNELS&limit=50')).body.channels.filter((c: { is_dm: boolean }) => c.is_dm);
  expect(dms).toEqual([]);
});

describe('workspace emoji', () => {
  const upload = (name: string, type = 'image/png', body: Buffer = PIXEL_PNG, auth = true) => {
    const form = new FormData();
    form.append('name', name);
    form.append('image', new Blob([new Uint8Array(body)], { type }), 'face.png');
    return fetch(`${local.url}/api/v1/workspaces/${WS}/emojis`, { method: 'POST', body: form, headers: auth ? { Authorization: `Bearer ${local.token}` } : {} });
  };
  const list = async () => (await (await fetch(`${local.url}/api/v1/public/workspaces/${WS}/emojis`)).json()).emojis as { name: string; url: string; version: number }[];

  test('the public list holds the seeded emoji; an upload joins it and its image is served as uploaded', async () => {
    expect((await list()).map((e) => e.name)).toEqual(SEEDED_EMOJIS.map((e) => e.name).sort());
    const reply = await upload('party-1');
    expect(reply.status).toBe(200);
    const added = (await list()).find((e) => e.name === 'party-1')!;
    const image = await fetch(`${local.url}${added.url}`);
    expect(image.headers.get('content-type')).toBe('image/png');
    expect(image.headers.get('x-content-type-options')).toBe('nosniff');
    expect(Buffer.from(await image.arrayBuffer()).equals(PIXEL_PNG)).toBe(true);
  });

  test.each([
    ['a name with a path in it', '../evil', 'image/png', 400],
    ['upper case', 'Party', 'image/png', 400],
    ['a type that is not an image', 'doc', 'text/html', 400],
    ['an SVG upload', 'vector', 'image/svg+xml', 400],
    ['a name in use', 'shipit', 'image/png', 409],
  ])('refuses %s', async (_, name, type, status) => {
    expect((await upload(name, type)).status).toBe(status);
    expect((await list()).map((e) => e.name)).toEqual(SEEDED_EMOJIS.map((e) => e.name).sort());
  });

  test('uploads and deletions need a signed-in person; a delete names the version it saw', async () => {
    expect((await upload('anon', 'image/png', PIXEL_PNG, false)).status).toBe(401);
    const shipit = (await list()).find((e) => e.name === 'shipit')!;
    const del = (v: string) => fetch(`${local.url}/api/v1/workspaces/${WS}/emojis/shipit?v=${v}`, { method: 'DELETE', headers: { Authorization: `Bearer ${local.token}` } });
    expect((await del(String(shipit.version + 100))).status).toBe(409);
    expect((await del(String(shipit.version))).status).toBe(204);
    expect((await list()).map((e) => e.name)).not.toContain('shipit');
    expect((await del(String(shipit.version))).status).toBe(404);
  });
});
