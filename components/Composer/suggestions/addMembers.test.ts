import { showErrorToast, showSuccessToast } from '@/components/kit/toastStore';

import { batchAdditions, mentionRoomKind, reportBatch, unaddableText } from './AddMembersDialog';

jest.mock('@/components/kit/toastStore', () => ({ showErrorToast: jest.fn(), showSuccessToast: jest.fn() }));

const success = showSuccessToast as jest.Mock;
const error = showErrorToast as jest.Mock;

describe('Add members', () => {
  beforeEach(() => {
    success.mockClear();
    error.mockClear();
  });

  it('sends everyone with an e-mail in one batch: members as members, contacts with the chosen role only for admins', () => {
    const members = [
      { userId: 'u1', name: 'Ann', email: 'ann@x.io' },
      { userId: 'u2', name: 'No mail', email: null },
    ];
    const contacts = [{ email: 'dee@x.io', name: 'Dee' }];
    expect(batchAdditions(members, contacts, 'MEMBER', true)).toEqual({
      members: [
        { email: 'ann@x.io', user_id: 'u1', role: 'MEMBER' },
        { email: 'dee@x.io', role: 'MEMBER' },
      ],
    });
    expect(batchAdditions(members, contacts, 'MEMBER', false).members[1]).toEqual({ email: 'dee@x.io', role: 'GUEST' });
  });

  it.each([
    [{ addedCount: 2, invitedCount: 1 }, 2, 'success', ['Added 2 members, sent 1 invitations']],
    [{ addedCount: 0, invitedCount: 3 }, 3, 'success', ['Sent 3 invitations', 'They will be added when they accept']],
    [{ addedCount: 1, invitedCount: 0 }, 1, 'success', ['Added 1 members']],
    [{ addedCount: 0, invitedCount: 0 }, 1, 'success', ['User is already a member']],
    [{ addedCount: 0, invitedCount: 0 }, 2, 'success', ['Users are already members']],
    [
      { addedCount: 1, errorCount: 2, results: [{ email: 'a@x.io', success: false, error: 'Already a member' }, { email: 'b', success: false, error: 'Not a valid e-mail address' }, { email: 'c@x.io', success: true }] },
      3,
      'error',
      ['Failed to add 2 members', 'a@x.io: Already a member, b: Not a valid e-mail address'],
    ],
    [{ errorCount: 1 }, 1, 'error', ['Failed to add 1 members', 'Please try again']],
  ])('reports %j', (reply, people, kind, args) => {
    reportBatch(reply, people);
    const shown = kind === 'success' ? success : error;
    expect(shown).toHaveBeenCalledTimes(1);
    expect(shown.mock.calls[0].filter((a: unknown) => a !== undefined)).toEqual(args);
  });

  it.each([
    [{ isDm: true }, false, "Some people mentioned aren't in this direct message. To add people, convert it into a private channel in its settings."],
    [{}, true, "Some people mentioned aren't in this channel."],
    [{}, false, "Some people mentioned aren't in this channel. To add them, contact a channel owner or admin."],
    [{ isThread: true }, false, "Some people mentioned aren't in this thread. To add them, contact a thread owner or admin."],
    [{ isLive: true, isThread: true }, false, "Some people mentioned aren't in this live call. To add them, contact a live call owner or admin."],
  ])('the notice for %j (follows the workspace: %s)', (room, follows, text) => {
    expect(unaddableText(mentionRoomKind(room), follows)).toBe(text);
  });
});
