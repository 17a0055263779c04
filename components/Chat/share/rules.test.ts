import { BULK_ADD_MAX, extractEmailAddresses, newAddressesWithin, parseEmailList } from './emailList';
import { memberRowActions, type RowAction, type RowContext, type RowMember } from './memberRules';

describe('address lists', () => {
  it.each([
    ['commas', 'a@x.io,b@y.io', ['a@x.io', 'b@y.io']],
    ['semicolons, spaces, tabs and new lines', 'a@x.io; b@y.io\tc@z.io\nd@w.io  e@v.io', ['a@x.io', 'b@y.io', 'c@z.io', 'd@w.io', 'e@v.io']],
    ['angle brackets take the address out of a name', 'Ann Lee <Ann@X.io>, "Bob" <bob@y.io>', ['ann@x.io', 'bob@y.io']],
    ['lower-cased, repeats dropped, first order kept', 'B@y.io, a@x.io, b@Y.IO', ['b@y.io', 'a@x.io']],
    ['words and broken addresses are skipped', 'hello a@x.io @nope b@ c@d e@f.g', ['a@x.io', 'e@f.g']],
  ])('%s', (_, text, expected) => {
    expect(extractEmailAddresses(text)).toEqual(expected);
  });

  it.each([
    ['one address is not a list', 'a@x.io', null],
    ['the same address twice is one', 'a@x.io, A@x.io', null],
    ['two addresses are', 'a@x.io b@x.io', ['a@x.io', 'b@x.io']],
  ])('%s', (_, text, expected) => {
    expect(parseEmailList(text)).toEqual(expected);
  });

  it('cuts a list at the people still allowed and skips those already chosen', () => {
    const list = Array.from({ length: 60 }, (_, i) => `p${i}@x.io`);
    expect(newAddressesWithin(list, new Set(), 0)).toEqual({ added: list.slice(0, BULK_ADD_MAX), dropped: 10, fresh: 60 });
    const chosen = new Set(['p0@x.io', 'p1@x.io']);
    const cut = newAddressesWithin(list, chosen, 45);
    expect(cut.added).toEqual(['p2@x.io', 'p3@x.io', 'p4@x.io', 'p5@x.io', 'p6@x.io']);
    expect(cut.dropped).toBe(53);
    expect(newAddressesWithin(list, new Set(), BULK_ADD_MAX).added).toEqual([]);
  });
});

describe('member row menus', () => {
  const ME = 'me';
  const member = (role: RowMember['role'], over: Partial<RowMember> = {}): RowMember => ({
    userId: 'them',
    role,
    isInvitation: false,
    isWorkspaceMember: true,
    ...over,
  });
  const ctx = (currentRole: RowContext['currentRole'], over: Partial<RowContext> = {}): RowContext => ({
    currentUserId: ME,
    currentRole,
    ownership: { canTransfer: currentRole === 'OWNER', canRecover: false, canAssignAdmin: false },
    busy: false,
    ownerCanLeave: false,
    ...over,
  });
  const names = (actions: RowAction[]) =>
    actions.map((a) => (a.kind === 'role' ? `role:${a.role}` : a.kind === 'owner' ? `owner:${a.action}` : a.kind)).join(' ');
  const ROLES = 'role:ADMIN role:MEMBER role:GUEST';

  it.each<[string, RowMember, RowContext, string]>([
    ['owner on a member: roles, transfer, remove', member('MEMBER'), ctx('OWNER'), `${ROLES} owner:transfer remove`],
    ['owner on an admin: roles, transfer, remove', member('ADMIN'), ctx('OWNER'), `${ROLES} owner:transfer remove`],
    ['owner on another owner: nothing to change', member('OWNER'), ctx('OWNER'), ''],
    ['admin on a member: roles and remove', member('MEMBER'), ctx('ADMIN'), `${ROLES} remove`],
    ['admin on another admin: only remove', member('ADMIN'), ctx('ADMIN'), 'remove'],
    ['member on a guest: remove only', member('GUEST'), ctx('MEMBER'), 'remove'],
    ['member on an admin: nothing', member('ADMIN'), ctx('MEMBER'), ''],
    ['guest on a member: nothing', member('MEMBER'), ctx('GUEST'), ''],
    ['owner while saving: no transfer', member('MEMBER'), ctx('OWNER', { busy: true }), `${ROLES} remove`],
    ['transfer only to active workspace members', member('MEMBER', { isDeactivated: true }), ctx('OWNER'), `${ROLES} remove`],
    ['nobody from outside the workspace becomes owner', member('GUEST', { isWorkspaceMember: false }), ctx('OWNER'), `${ROLES} remove`],
    ['with no owner, an admin appoints one', member('MEMBER'), ctx('ADMIN', { ownership: { canTransfer: false, canRecover: true, canAssignAdmin: true } }), `${ROLES} owner:recover remove`],
    ['an admin may appoint themselves owner', member('ADMIN', { userId: ME }), ctx('ADMIN', { ownership: { canTransfer: false, canRecover: true, canAssignAdmin: false } }), 'owner:recover leave'],
    ['own row as member: leave', member('MEMBER', { userId: ME }), ctx('MEMBER'), 'leave'],
    ['own row as owner: transfer (someone is chosen in the dialog)', member('OWNER', { userId: ME }), ctx('OWNER'), 'owner:transfer'],
    ['own row as owner who may leave', member('OWNER', { userId: ME }), ctx('OWNER', { ownerCanLeave: true }), 'owner:transfer leave'],
    ['own row as owner while saving', member('OWNER', { userId: ME }), ctx('OWNER', { busy: true }), ''],
    ['an outsider to the room may appoint an admin', member('MEMBER'), ctx(null, { ownership: { canTransfer: false, canRecover: false, canAssignAdmin: true } }), 'make-admin'],
    ['an admin is not offered "Make channel admin"', member('MEMBER'), ctx('ADMIN', { ownership: { canTransfer: false, canRecover: false, canAssignAdmin: true } }), `${ROLES} remove`],
    ['no appointing while changes are pending', member('GUEST'), ctx(null, { busy: true, ownership: { canTransfer: false, canRecover: false, canAssignAdmin: true } }), ''],
    ['invitation: admins cancel it', member(null, { isInvitation: true, invitedBy: 'someone' }), ctx('ADMIN'), 'cancel-invite'],
    ['invitation: the person who invited cancels it', member(null, { isInvitation: true, invitedBy: ME }), ctx('MEMBER'), 'cancel-invite'],
    ['invitation: other members cannot', member(null, { isInvitation: true, invitedBy: 'someone' }), ctx('MEMBER'), ''],
  ])('%s', (_, row, context, expected) => {
    expect(names(memberRowActions(row, context))).toBe(expected);
  });
});
