import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import React, { useState, type ReactNode } from 'react';
import { Text } from 'react-native';
import { SafeAreaProvider } from 'react-native-safe-area-context';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { forgetGatedInvite, gatedInvite, gatedInviteOfRoute } from '@/components/Gates/useResolvedInvite';
import { ProtectedGate } from '@/components/Layout/ProtectedGate';
import { OverlayHostProvider, PortalProvider, PROTECTED_OVERLAY_PROVIDER_NAME } from '@/components/overlays';
import { FetchError } from '@/lib/api';
import {
  getActiveAccountId,
  getStoredAccounts,
  saveAccounts,
  setActiveAccountId,
  type LogoutRequest,
  type StoredAccount,
} from '@/lib/accounts';
import { createAccountOperations, AuthValueProvider, type AuthContextValue } from '@/lib/identity';
import { installMatchMedia } from '@/lib/theme/testing/media';
import { lightTheme } from '@/lib/theme';

import { JoinScreen } from './JoinScreen';
import * as workspaces from '@/lib/workspaces';
import { ManageProfilesModal } from './ManageProfilesModal';

const mockRouter = { replace: jest.fn(), push: jest.fn() };
jest.mock('expo-router', () => {
  const { Text: RNText } = jest.requireActual('react-native');
  return {
    useRouter: () => mockRouter,
    usePathname: () => globalThis.location.pathname,
    useGlobalSearchParams: () => ({}),
    useRootNavigationState: () => undefined,
    Redirect: ({ href }: { href: string }) => <RNText>{`redirect:${href}`}</RNText>,
  };
});
jest.mock('@/components/frame/PageTitle', () => ({ PageTitle: () => null }));
jest.mock('@/lib/routes/bundles', () => ({ schedulePreloadHotRouteBundles: () => () => undefined, schedulePreloadMarkdownParser: () => () => undefined }));
// The gate's choice is what is under test here; the verification screen has tests of its own.
jest.mock('@/components/Gates/VerifyEmailScreen', () => {
  const { Text: RNText } = jest.requireActual('react-native');
  return {
    VerifyEmailScreen: ({ workspaceToken, returnTo }: { workspaceToken?: string; returnTo?: string }) => <RNText>{`verify token=${workspaceToken ?? '-'} route=${returnTo}`}</RNText>,
  };
});
jest.mock('@/lib/workspaces', () => ({
  ...jest.requireActual('@/lib/workspaces'),
  resolveInviteShared: jest.fn(),
  acceptInvitation: jest.fn(),
  setActiveWorkspace: jest.fn(),
  postUsersOnboarding: jest.fn(),
}));

const resolveInviteShared = workspaces.resolveInviteShared as jest.Mock;
const api = workspaces as jest.Mocked<typeof workspaces>;

beforeAll(installMatchMedia);
beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  forgetGatedInvite();
  jest.clearAllMocks();
});

function Providers({ auth, children }: { auth: AuthContextValue; children: ReactNode }) {
  const [client] = useState(() => new QueryClient({ defaultOptions: { queries: { retry: false } } }));
  return (
    <ThemeProvider theme={lightTheme}>
      <NativeThemeProvider theme={lightTheme}>
        <SafeAreaProvider initialMetrics={{ frame: { x: 0, y: 0, width: 1024, height: 768 }, insets: { top: 0, left: 0, right: 0, bottom: 0 } }}>
          <QueryClientProvider client={client}>
            {/* The identity sits above the portals, as in the root layout. */}
            <AuthValueProvider value={auth}>
              <PortalProvider>
                <OverlayHostProvider name={PROTECTED_OVERLAY_PROVIDER_NAME}>{children}</OverlayHostProvider>
              </PortalProvider>
            </AuthValueProvider>
          </QueryClientProvider>
        </SafeAreaProvider>
      </NativeThemeProvider>
    </ThemeProvider>
  );
}

const account = (letter: string, name: string, lastUsed: number): StoredAccount => ({
  id: `https://id.example|${letter}`,
  user: { sub: letter, name, email: `${name.toLowerCase()}@example.com` },
  lastUsed,
});
const ANN = account('a', 'Ann', 1);
const BOB = account('b', 'Bob', 100);
const CY = account('c', 'Cy', 300);

// The dialog over the token paths' own account operations and the real account store.
function ManagedDialog({ onClose, providerLogout, login }: { onClose: () => void; providerLogout: (r: LogoutRequest) => Promise<void>; login: jest.Mock }) {
  const [accounts, setAccounts] = useState(getStoredAccounts);
  const [active, setActive] = useState(getActiveAccountId);
  const [ops] = useState(() =>
    createAccountOperations({
      signedInAccountId: () => getActiveAccountId(),
      signedInUserId: () => undefined,
      providerLogout,
      initialize: async () => setActive(getActiveAccountId()),
      setAccounts,
      reloadAt: () => undefined,
    }),
  );
  const auth = {
    accounts,
    activeAccountId: active ?? null,
    previousAccountId: null,
    isSwitchingAccount: false,
    login,
    logout: ops.handleLogout,
    removeAccount: async (id: string, request?: LogoutRequest) => void (await ops.removeAccount(id, request)),
    switchAccount: ops.switchAccount,
  } as unknown as AuthContextValue;
  return (
    <Providers auth={auth}>
      <ManageProfilesModal isOpen onClose={onClose} />
    </Providers>
  );
}

function openDialog(stored: StoredAccount[], activeId: string) {
  saveAccounts(stored);
  setActiveAccountId(activeId);
  const onClose = jest.fn();
  const providerLogout = jest.fn(async () => undefined);
  const login = jest.fn(async () => undefined);
  render(<ManagedDialog onClose={onClose} providerLogout={providerLogout} login={login} />);
  return { onClose, providerLogout, login };
}

describe('manage-profiles dialog', () => {
  it.each([
    {
      name: 'the only account logs out as a profile-menu sign-out',
      stored: [ANN],
      remove: 'Log out of Ann',
      loggedOut: true,
      active: undefined,
      remaining: [] as string[],
      closed: false,
    },
    { name: 'another account is removed and the current one stays', stored: [ANN, BOB], remove: 'Remove Bob', loggedOut: false, active: ANN.id, remaining: ['Ann'], closed: false },
    {
      name: 'the active one of three switches to the most recently used and closes the dialog',
      stored: [ANN, BOB, CY],
      remove: 'Remove Ann',
      loggedOut: false,
      active: CY.id,
      remaining: ['Bob', 'Cy'],
      closed: true,
    },
  ])('$name', async ({ stored, remove, loggedOut, active, remaining, closed }) => {
    const { onClose, providerLogout } = openDialog(stored, ANN.id);
    fireEvent.click(screen.getByRole('button', { name: remove }));
    await waitFor(() => expect(getStoredAccounts().map((a) => a.user.name).sort()).toEqual(remaining));
    await waitFor(() => expect(getActiveAccountId()).toBe(active));
    if (loggedOut) expect(providerLogout).toHaveBeenCalledWith({ reason: 'user_sign_out', source: 'profile_menu', initiator: 'user' });
    else expect(providerLogout).not.toHaveBeenCalled();
    expect(onClose).toHaveBeenCalledTimes(closed ? 1 : 0);
  });

  it('lists every profile with its address, marks the current one, switches to another and starts an added sign-in', async () => {
    const { login } = openDialog([ANN, BOB], ANN.id);
    expect(screen.getByText('Manage profiles')).toBeTruthy();
    expect(screen.getByText('ann@example.com')).toBeTruthy();
    expect(screen.getByText('bob@example.com')).toBeTruthy();
    expect(screen.getAllByText('Current')).toHaveLength(1);

    fireEvent.click(screen.getByRole('button', { name: 'Add profile' }));
    expect(login).toHaveBeenCalledWith({ addAccount: true });

    fireEvent.click(screen.getByRole('button', { name: 'Switch to Bob' }));
    await waitFor(() => expect(getActiveAccountId()).toBe(BOB.id));
    // The next screen of that account greets it.
    expect(JSON.parse(sessionStorage.getItem('ACCOUNT_SWITCH_TOAST') ?? 'null')).toMatchObject({ accountId: BOB.id, name: 'Bob' });
  });
});

describe('invitation memory of the protected layout', () => {
  const signedIn = (over: Partial<AuthContextValue> = {}) =>
    ({
      isLoading: false,
      isAuthenticated: true,
      isInitialized: true,
      isEmailUnverified: false,
      isSwitchingAccount: false,
      isAccountDeleted: false,
      accountRestriction: null,
      error: null,
      networkError: null,
      initError: null,
      activeAccountId: ANN.id,
      accounts: [ANN],
      ...over,
    }) as unknown as AuthContextValue;
  const signedOut = signedIn({ isAuthenticated: false, activeAccountId: null });

  function gate(auth: AuthContextValue, route: string) {
    window.history.replaceState(null, '', route);
    return (
      <Providers auth={auth}>
        <ProtectedGate>
          <Text>application</Text>
        </ProtectedGate>
      </Providers>
    );
  }

  it.each([
    ['/join?token=tok-1', { token: 'tok-1', route: '/join?token=tok-1' }],
    ['/(protected)/join?token=tok-2&x=1', { token: 'tok-2', route: '/(protected)/join?token=tok-2&x=1' }],
    ['/join', null],
    ['/join?token=', null],
    ['/joined?token=tok-3', null],
    ['//evil.example/join?token=tok-4', null],
    ['https://evil.example/join?token=tok-5', null],
  ])('the route %s names %p', (route, expected) => {
    expect(gatedInviteOfRoute(route)).toEqual(expected);
  });

  it('keeps the token of /join through the sign-in and hands it, with its route, to the verification screen', () => {
    const view = render(gate(signedIn({ isInitialized: false }), '/join?token=tok-1'));
    expect(gatedInvite()).toEqual({ token: 'tok-1', route: '/join?token=tok-1' });
    // The sign-in completes somewhere else, with an address still to verify.
    view.rerender(gate(signedIn({ isEmailUnverified: true }), '/h'));
    expect(screen.getByText('verify token=tok-1 route=/join?token=tok-1')).toBeTruthy();
  });

  it('forgets it when signed out, and when the application renders', () => {
    const view = render(gate(signedIn({ isInitialized: false }), '/join?token=tok-1'));
    view.rerender(gate(signedOut, '/h'));
    expect(screen.getByText(/^redirect:\/login/)).toBeTruthy();
    expect(gatedInvite()).toBeNull();

    view.rerender(gate(signedIn({ isInitialized: false }), '/join?token=tok-2'));
    view.rerender(gate(signedIn(), '/h'));
    expect(screen.getByText('application')).toBeTruthy();
    expect(gatedInvite()).toBeNull();
    view.rerender(gate(signedIn({ isEmailUnverified: true }), '/h'));
    expect(screen.getByText('verify token=- route=/h')).toBeTruthy();
  });

  it('shows the verification screen for a stored user whose address is not verified', () => {
    sessionStorage.setItem('session_currentUser', JSON.stringify({ id: 'u1', email: 'ann@example.com', emailVerified: false }));
    render(gate(signedIn(), '/join?token=tok-9'));
    expect(screen.getByText('verify token=tok-9 route=/join?token=tok-9')).toBeTruthy();
  });
});

describe('/join', () => {
  const auth = { login: jest.fn(async () => undefined), signUp: jest.fn(async () => undefined) } as unknown as AuthContextValue;
  const show = (token?: string) => render(<Providers auth={auth}>{<JoinScreen token={token} />}</Providers>);

  it.each([
    ['a working switch', async () => ({ success: true })],
    ['a failed switch', async () => Promise.reject(new FetchError('down', { statusCode: 500 }))],
  ])('an accepted invitation lands in its room after %s', async (_name, switcher) => {
    api.acceptInvitation.mockResolvedValue({ success: true, workspaceId: 'ws-2', channelId: 'ch-1' });
    api.setActiveWorkspace.mockImplementation(switcher);
    show('tok-accept-' + _name);
    await waitFor(() => expect(mockRouter.replace).toHaveBeenCalledWith('/r/ch-1'));
    expect(api.setActiveWorkspace).toHaveBeenCalledWith('ws-2');
  });

  it('an invitation for another address offers to sign in as it, returning to the invitation', async () => {
    api.acceptInvitation.mockRejectedValue(new FetchError('Forbidden', { statusCode: 403 }));
    resolveInviteShared.mockResolvedValue({ email: 'zoe@example.com', hasAccount: false });
    show('tok-other');
    await screen.findByText('This invitation was sent to zoe@example.com. Sign in as that address to accept it.');
    fireEvent.click(screen.getByRole('button', { name: 'Sign in' }));
    expect(auth.signUp).toHaveBeenCalledWith({ loginHint: 'zoe@example.com', returnTo: '/join?token=tok-other', inviteToken: 'tok-other', addAccount: true });
  });

  it('a refused invitation without an address shows the failure and tries again on request', async () => {
    api.acceptInvitation.mockRejectedValueOnce(new FetchError('', { statusCode: 410 })).mockResolvedValueOnce({ success: true });
    show('tok-gone');
    await screen.findByText('Failed to accept invitation');
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    await waitFor(() => expect(mockRouter.replace).toHaveBeenCalledWith('/'));
    expect(api.acceptInvitation).toHaveBeenCalledTimes(2);
  });

  it('without a token lists the pending invitations, or goes to compose when there are none to choose', async () => {
    api.postUsersOnboarding.mockResolvedValueOnce({
      status: 'pending_invitations',
      invitations: [{ id: 'i1', workspaceId: 'ws-2', workspaceName: 'Harbour', email: 'ann@example.com', role: 'GUEST' }],
    });
    const view = show();
    await screen.findByText('You’re invited');
    expect(screen.getByText('Team: Harbour')).toBeTruthy();
    expect(screen.getByText('Invited as guest')).toBeTruthy();
    expect(screen.getByText('Open your email invitation link to accept.')).toBeTruthy();
    view.unmount();

    api.postUsersOnboarding.mockResolvedValueOnce({ status: 'create_personal', workspaceId: 'ws-1' });
    show();
    await waitFor(() => expect(mockRouter.replace).toHaveBeenCalledWith('/'));
  });

  it('without a token reports a failed lookup', async () => {
    api.postUsersOnboarding.mockRejectedValueOnce(new Error('down'));
    show();
    await screen.findByText('Failed to load invitations.');
    api.postUsersOnboarding.mockResolvedValueOnce({ status: 'pending_invitations', invitations: [] });
    await act(async () => void fireEvent.click(screen.getByRole('button', { name: 'Try again' })));
    await screen.findByText('No pending invitations');
  });
});
