import { localServiceFixture } from '../testing/service';

import { SEEDED_PEOPLE, seededRoomId, SIGNED_IN_EMAIL } from './seed';
import { PENDING_INVITE_EMAIL } from './seedSharing';

const [ALEX, PRIYA, JONAS] = SEEDED_PEOPLE;
const local = localServiceFixture();
const alex = local.client;
const as = local.as;

// #design: Priya owns it, Alex is an admin, Corvessa a member; Jonas is outside.
const design = () => seededRoomId('design');

describe('sharing a channel', () => {
  test('the members list ends with pending invitations and who sent them', async () => {
    const { body } = await alex.get(`/channels/${design()}/members/search?limit=50`);
    const last = body.members.at(-1);
    expect(last).toMatchObject({ email: PENDING_INVITE_EMAIL, is_invitation: true, status: 'INVITED', invited_by: ALEX.userId, user_id: null });
    expect(body.total).toBe(body.members.length);
    expect((await alex.get(`/channels/${design()}/members/search?q=ruiz`)).body.members.map((m: { email: string }) => m.email)).toEqual([PENDING_INVITE_EMAIL]);
  });

  test('a preview tells members, people to add, people to invite and broken addresses apart', async () => {
    const { body } = await alex.post(`/channels/${design()}/members/preview`, { emails: [PRIYA.email, JONAS.email, 'new@elsewhere.test', PENDING_INVITE_EMAIL, 'nope@'] });
    expect(body.entries.map((e: { status: string }) => e.status)).toEqual(['already_member', 'will_add', 'will_invite', 'already_invited', 'invalid']);
    expect(body.entries[1]).toMatchObject({ user_id: JONAS.userId, name: JONAS.name });
  });

  test('a batch answers per address, with a code for those who already have access', async () => {
    const { body } = await alex.post(`/channels/${design()}/members/batch`, {
      members: [{ user_id: JONAS.userId, role: 'GUEST' }, { email: PRIYA.email }, { email: 'new@elsewhere.test' }, { email: 'broken' }, { email: 'x@y.io', role: 'ADMIN' }],
    });
    expect(body.results.map((r: { success: boolean; code?: string }) => (r.success ? 'ok' : r.code))).toEqual(['ok', 'already_member', 'ok', 'invalid_email', 'role_not_allowed']);
    expect(body).toMatchObject({ added_count: 1, invited_count: 1, error_count: 3 });
    const jonas = await as(JONAS.email);
    expect((await jonas.get(`/channels/${design()}/meta`)).body.meta.ownership_level).toBe('GUEST');
    const invited = (await alex.get(`/channels/${design()}/members/search?q=elsewhere`)).body.members[0];
    expect(invited).toMatchObject({ is_invitation: true, invited_by: ALEX.userId });
  });

  test.each([
    ['the owner makes an admin a member', PRIYA.email, () => ALEX.userId, 'MEMBER', 204],
    ['an admin cannot change the owner', SIGNED_IN_EMAIL, () => PRIYA.userId, 'MEMBER', 403],
    ['an admin makes a member a guest', SIGNED_IN_EMAIL, () => 'agent', 'GUEST', 204],
    ['nobody is made owner by a role change', PRIYA.email, () => ALEX.userId, 'OWNER', 400],
  ])('%s', async (_, email, target, role, status) => {
    const who = await as(email);
    const id = target() === 'agent' ? (await alex.get(`/channels/${design()}/members/search?q=corvessa`)).body.members[0].user_id : target();
    expect((await who.patch(`/channels/${design()}/members/${id}`, { role })).status).toBe(status);
  });

  test('an invitation is cancelled by admins or the person who sent it, not by other members', async () => {
    await alex.post(`/channels/${design()}/members/batch`, { members: [{ user_id: JONAS.userId, role: 'MEMBER' }] });
    const jonas = await as(JONAS.email);
    expect((await jonas.post(`/channels/${design()}/invitations/cancel`, { email: PENDING_INVITE_EMAIL })).status).toBe(403);
    await jonas.post(`/channels/${design()}/members/batch`, { members: [{ email: 'friend@elsewhere.test' }] });
    expect((await jonas.post(`/channels/${design()}/invitations/cancel`, { email: 'friend@elsewhere.test' })).status).toBe(204);
    expect((await alex.post(`/channels/${design()}/invitations/cancel`, { email: PENDING_INVITE_EMAIL })).status).toBe(204);
    expect((await alex.post(`/channels/${design()}/invitations/cancel`, { email: PENDING_INVITE_EMAIL })).status).toBe(404);
  });
});
