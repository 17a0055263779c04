import { localServiceFixture } from '../testing/service';

import { SEEDED_PEOPLE, seededRoomId, SIGNED_IN_EMAIL } from './seed';

const [, PRIYA] = SEEDED_PEOPLE;
const room = seededRoomId;
const local = localServiceFixture();
const alex = local.client;
const as = local.as;
const requestsOf = async (roomId: string) =>
  ((await (await fetch(`${local.url}/__local/chat/rooms/${roomId}/settings-requests`)).json()).requests as { kind: string; status: number; body: unknown }[]);

describe('access schema', () => {
  test.each([
    // who, room, may change access, conversions
    ['an admin of a private channel', SIGNED_IN_EMAIL, 'design', true, []],
    ['a plain member of a team channel', PRIYA.email, 'launch-plan', false, []],
    ['a member of a direct message', SIGNED_IN_EMAIL, 'dm-alex-priya', false, ['CHANNEL']],
  ])('%s', async (_, email, key, access, conversions) => {
    const client = await as(email);
    const { status, body } = await client.get(`/channels/${room(key)}/access-schema`);
    expect(status).toBe(200);
    expect(body.access_schema).toMatchObject({
      editable: { visibility: access, membership_policy: access, type: conversions.length > 0 },
      type_conversions: conversions,
    });
  });

  test('a channel offers members-only with individual subscription only, and the team with both policies', async () => {
    const { body } = await alex.get(`/channels/${room('launch-plan')}/access-schema`);
    expect(body.access_schema.visibility).toEqual({
      current: 'WORKSPACE',
      options: [
        { value: 'MEMBERS_ONLY', allowed_membership_policies: ['SUBSCRIBERS_ONLY'] },
        { value: 'WORKSPACE', allowed_membership_policies: ['SUBSCRIBERS_ONLY', 'WORKSPACE_MEMBERSHIP'] },
      ],
    });
    expect(body.access_schema.membership_policy).toEqual({ current: 'SUBSCRIBERS_ONLY' });
  });
});

describe('meta update', () => {
  test.each([
    ['visibility by a plain member', PRIYA.email, 'launch-plan', { visibility: 'MEMBERS_ONLY' }, 403],
    ['replies by a plain member', PRIYA.email, 'launch-plan', { replies_enabled: false }, 403],
    ['a policy the visibility does not allow', SIGNED_IN_EMAIL, 'design', { membership_policy: 'WORKSPACE_MEMBERSHIP' }, 400],
    ['visibility in a direct message', SIGNED_IN_EMAIL, 'dm-alex-priya', { visibility: 'WORKSPACE' }, 403],
    ['replies in a direct message by its member', SIGNED_IN_EMAIL, 'dm-alex-priya', { replies_enabled: true }, 204],
    ['the default agent by an admin', SIGNED_IN_EMAIL, 'design', { model: 'openai/gpt-6-luna' }, 204],
    ['a default agent that is not text', SIGNED_IN_EMAIL, 'design', { model: 7 }, 400],
  ])('%s: %i', async (_, email, key, body, status) => {
    const client = await as(email);
    const before = (await client.get(`/channels/${room(key)}/meta`)).body.meta;
    expect((await client.put(`/channels/${room(key)}/meta`, body)).status).toBe(status);
    const after = (await client.get(`/channels/${room(key)}/meta`)).body.meta;
    if (status !== 204) expect(after).toEqual({ ...before, updated_on: after.updated_on });
  });

  test('members-only with team membership is refused as a pair; the team with it is kept', async () => {
    const path = `/channels/${room('launch-plan')}/meta`;
    expect((await alex.put(path, { visibility: 'MEMBERS_ONLY', membership_policy: 'WORKSPACE_MEMBERSHIP' })).status).toBe(400);
    expect((await alex.put(path, { membership_policy: 'WORKSPACE_MEMBERSHIP' })).status).toBe(204);
    expect((await alex.get(path)).body.meta).toMatchObject({ membership_policy: 'WORKSPACE_MEMBERSHIP' });
    expect((await alex.put(path, { model: 'openai/gpt-6-luna' })).status).toBe(204);
    expect((await alex.get(path)).body.meta.channel_settings.agent_settings.default_agent).toBe('openai/gpt-6-luna');
  });
});

describe('conversion of a direct message', () => {
  const dm = () => room('dm-alex-priya');

  test.each([
    ['a blank name', { type: 'CHANNEL', name: '   ' }, 400],
    ['no type', { name: 'roadmap' }, 400],
    ['a name over 30 characters', { type: 'CHANNEL', name: 'x'.repeat(31) }, 400],
  ])('%s is refused and changes nothing', async (_, body, status) => {
    expect((await alex.post(`/channels/${dm()}/convert`, body)).status).toBe(status);
    expect((await alex.get(`/channels/${dm()}/meta`)).body.meta).toMatchObject({ type: 'DM', is_dm: true });
  });

  test('becomes a named members-only channel owned by the converter; the log keeps the order', async () => {
    expect((await alex.put(`/channels/${dm()}/meta`, { replies_enabled: true })).status).toBe(204);
    expect((await alex.post(`/channels/${dm()}/convert`, { type: 'CHANNEL', name: '  roadmap ' })).status).toBe(204);
    expect((await alex.get(`/channels/${dm()}/meta`)).body.meta).toMatchObject({
      type: 'CHANNEL',
      is_dm: false,
      name: 'roadmap',
      ownership_level: 'OWNER',
      membership_policy: 'SUBSCRIBERS_ONLY',
    });
    expect((await alex.get(`/channels/${dm()}/access-schema`)).body.access_schema.type_conversions).toEqual([]);
    expect((await requestsOf(dm())).map((r) => [r.kind, r.status])).toEqual([
      ['meta', 204],
      ['convert', 204],
    ]);
  });

  test('a channel cannot be converted, and someone outside the room cannot reach it', async () => {
    expect((await alex.post(`/channels/${room('design')}/convert`, { type: 'CHANNEL', name: 'x' })).status).toBe(400);
    const grace = await as('grace@example.com');
    expect((await grace.post(`/channels/${dm()}/convert`, { type: 'CHANNEL', name: 'mine' })).status).toBe(403);
  });
});
