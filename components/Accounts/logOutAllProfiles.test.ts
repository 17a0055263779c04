import { logOutAllProfiles } from './logOutAllProfiles';

describe('logOutAllProfiles', () => {
  it('removes every other profile before the signed-in one logs out', async () => {
    const calls: string[] = [];
    const auth = {
      accounts: [{ id: 'a' }, { id: 'b' }, { id: 'c' }] as never,
      activeAccountId: 'b',
      removeAccount: jest.fn(async (id: string) => {
        calls.push(`remove ${id}`);
        return true;
      }),
      logout: jest.fn(async (request: { reason: string; source: string }) => {
        calls.push(`logout ${request.reason} ${request.source}`);
      }),
    };
    await logOutAllProfiles(auth as never);
    expect(calls).toEqual(['remove a', 'remove c', 'logout user_sign_out profile_menu']);
  });

  it('stops at the first failed removal, leaving the signed-in profile signed in', async () => {
    const auth = {
      accounts: [{ id: 'a' }, { id: 'b' }] as never,
      activeAccountId: 'b',
      removeAccount: jest.fn(async () => {
        throw new Error('offline');
      }),
      logout: jest.fn(),
    };
    await expect(logOutAllProfiles(auth as never)).rejects.toThrow('offline');
    expect(auth.logout).not.toHaveBeenCalled();
  });
});
