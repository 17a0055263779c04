import { canDeleteMessage, type DeleteRightsInput } from './permissions';

const ME = 'u-me';
const OTHER = 'u-other';
const user = (userId: string, extra: Partial<DeleteRightsInput['message']> = {}) => ({ role: 'user', userId, ...extra });
const agent = (extra: Partial<DeleteRightsInput['message']> = {}) => ({ role: 'assistant', userId: 'agent', ...extra });

describe('canDeleteMessage', () => {
  it.each<[string, Partial<DeleteRightsInput>, boolean]>([
    ['a member deletes their own message', { message: user(ME) }, true],
    ['a member may not delete another person’s message', { message: user(OTHER) }, false],
    ['an admin deletes another person’s message', { roomRole: 'ADMIN', message: user(OTHER) }, true],
    ['an owner deletes an agent answer anywhere', { roomRole: 'OWNER', message: agent() }, true],
    ['a lower-case role counts the same', { roomRole: 'admin', message: user(OTHER) }, true],
    ['a member deletes an agent answer in a thread they started', { message: agent({ threadRootId: 'root', threadRootUserId: ME }) }, true],
    ['not an agent answer in a thread someone else started', { message: agent({ threadRootId: 'root', threadRootUserId: OTHER }) }, false],
    ['not an agent answer outside any thread', { message: agent({ threadRootUserId: ME }) }, false],
    ['a person’s reply in my thread stays theirs', { message: user(OTHER, { threadRootId: 'root', threadRootUserId: ME }) }, false],
    ['a guest deletes their own message', { roomRole: 'GUEST', message: user(ME) }, true],
    ['without confirmed membership nothing, not even as admin', { isMember: false, roomRole: 'ADMIN', message: user(ME) }, false],
    ['without a signed-in user nothing', { currentUserId: null, message: user(ME) }, false],
  ])('%s', (_name, input, expected) => {
    expect(canDeleteMessage({ isMember: true, currentUserId: ME, message: user(ME), ...input })).toBe(expected);
  });
});
