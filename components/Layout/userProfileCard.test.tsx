import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import React from 'react';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { lightTheme } from '@/lib/theme';
import { UserStore } from '@/lib/storage';

import { UserProfileCard, capitalizedRole } from './UserProfileCard';

const mockOpenDm = jest.fn(async () => 'dm-1');
jest.mock('@/components/Chat/dm', () => ({ useOpenOrCreateDM: () => mockOpenDm }));

const mockMember = jest.fn();
const mockRoomMeta = jest.fn();
jest.mock('@/lib/rooms', () => ({
  ...jest.requireActual('@/lib/rooms'),
  getRoomMember: (...args: unknown[]) => mockMember(...args),
  useGetRoomMeta: (roomId: string | null) => ({ data: roomId ? mockRoomMeta(roomId) : undefined }),
}));

let mockWorkspaceType = 'organization';
jest.mock('./ActiveWorkspace', () => ({ useActiveWorkspace: () => ({ workspace: { id: 'ws', name: 'Northwind', type: mockWorkspaceType }, isLoading: false }) }));

const ME = '00000000-0000-4000-8000-00000000000a';
const GRACE = '00000000-0000-4000-8000-00000000000b';

function renderCard(target: { userId: string; roomId?: string; name?: string }, onClose = jest.fn()) {
  render(
    <ThemeProvider theme={lightTheme}>
      <NativeThemeProvider theme={lightTheme}>
        <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
          <UserProfileCard target={target} onClose={onClose} />
        </QueryClientProvider>
      </NativeThemeProvider>
    </ThemeProvider>,
  );
  return onClose;
}

beforeEach(() => {
  UserStore.setItem({ id: ME });
  mockOpenDm.mockClear();
  mockMember.mockReset();
  mockRoomMeta.mockReset();
  mockWorkspaceType = 'organization';
});

describe('profile card', () => {
  it.each([
    ['OWNER', 'Owner'],
    ['admin', 'Admin'],
    ['GUEST', 'Guest'],
    ['moderator', 'Moderator'],
    [undefined, null],
  ])('role %s reads %s', (role, label) => {
    expect(capitalizedRole(role)).toBe(label);
  });

  it.each<[string, { isDm: boolean; member: Record<string, unknown>; team?: string }, { role: string | null; notInTeam: boolean }]>([
    ['a channel member: role shown', { isDm: false, member: { role: 'ADMIN' } }, { role: 'Admin', notInTeam: false }],
    ['in a direct message: no role', { isDm: true, member: { role: 'MEMBER' } }, { role: null, notInTeam: false }],
    ['someone outside the team', { isDm: false, member: { role: 'GUEST', isWorkspaceMember: false } }, { role: 'Guest', notInTeam: true }],
    ['outside a personal workspace nobody is "not in team"', { isDm: false, member: { role: 'GUEST', isWorkspaceMember: false }, team: 'personal' }, { role: 'Guest', notInTeam: false }],
  ])('%s', async (_, given, expected) => {
    if (given.team) mockWorkspaceType = given.team;
    mockRoomMeta.mockReturnValue({ id: 'room-1', isDm: given.isDm });
    mockMember.mockResolvedValue({ userId: GRACE, name: 'Grace Hopper', email: 'grace@navy.example', ...given.member });
    renderCard({ userId: GRACE, roomId: 'room-1', name: 'Grace' });
    await screen.findByText('grace@navy.example');
    expect(screen.getByTestId('user-profile-name').textContent).toBe('Grace Hopper');
    expect(screen.queryByTestId('user-profile-role')?.textContent ?? null).toBe(expected.role);
    expect(!!screen.queryByTestId('user-profile-not-in-team')).toBe(expected.notInTeam);
  });

  it('"Direct message" closes the card and opens the conversation with that person as recipient', async () => {
    mockMember.mockResolvedValue({ userId: GRACE, name: 'Grace Hopper', email: 'grace@navy.example', type: 'channel_account' });
    mockRoomMeta.mockReturnValue({ id: 'room-1', isDm: false });
    const onClose = renderCard({ userId: GRACE, roomId: 'room-1' });
    await screen.findByText('Channel account');
    fireEvent.click(screen.getByTestId('user-profile-dm'));
    expect(onClose).toHaveBeenCalled();
    await waitFor(() => expect(mockOpenDm).toHaveBeenCalledWith([GRACE], { recipients: [{ id: GRACE, name: 'Grace Hopper' }] }));
  });

  it('shows no "Direct message" on one’s own card', () => {
    renderCard({ userId: ME, name: 'Me' });
    expect(screen.queryByTestId('user-profile-dm')).toBeNull();
  });
});
