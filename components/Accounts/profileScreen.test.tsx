import { act, fireEvent, render, screen } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import React, { useState, type ReactNode } from 'react';
import { Text } from 'react-native';
import { SafeAreaProvider } from 'react-native-safe-area-context';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { clearProfileMenuRequest, useProfileMenuRequested } from '@/components/navigation/profileMenuRequest';
import { useAccountSwitcher } from '@/components/navigation/useAccountSwitcher';
import type { MenuItem } from '@/components/overlays';
import type { StoredAccount } from '@/lib/accounts';
import { AuthValueProvider, type AuthContextValue } from '@/lib/identity';
import { installMatchMedia, setMedia } from '@/lib/theme/testing/media';
import { lightTheme } from '@/lib/theme';

import { ProfileScreen } from './ProfileScreen';

const mockRouter = { replace: jest.fn(), push: jest.fn(), back: jest.fn(), canGoBack: jest.fn(() => true) };
jest.mock('expo-router', () => {
  const { Text: RNText } = jest.requireActual('react-native');
  return {
    useRouter: () => mockRouter,
    Redirect: ({ href }: { href: string }) => <RNText>{`redirect:${href}`}</RNText>,
  };
});
jest.mock('@/components/frame/PageTitle', () => ({ PageTitle: () => null }));
jest.mock('@/lib/presence', () => ({
  ...jest.requireActual('@/lib/presence'),
  useUserStateContext: () => ({ userState: null, isLoading: false, isUpdating: false, updateAvailabilitySetting: async () => undefined }),
}));

const ANN: StoredAccount = { id: 'https://id.example|a', user: { sub: 'a', name: 'Ann', email: 'ann@example.com' }, lastUsed: 1 };
const auth = {
  accounts: [ANN],
  activeAccountId: ANN.id,
  previousAccountId: null,
  isSwitchingAccount: false,
  login: jest.fn(),
  logout: jest.fn(async () => undefined),
  removeAccount: jest.fn(),
  switchAccount: jest.fn(),
} as unknown as AuthContextValue;

function Providers({ children }: { children: ReactNode }) {
  const [client] = useState(() => new QueryClient({ defaultOptions: { queries: { retry: false } } }));
  return (
    <ThemeProvider theme={lightTheme}>
      <NativeThemeProvider theme={lightTheme}>
        <SafeAreaProvider initialMetrics={{ frame: { x: 0, y: 0, width: 390, height: 844 }, insets: { top: 0, left: 0, right: 0, bottom: 0 } }}>
          <QueryClientProvider client={client}>
            <AuthValueProvider value={auth}>{children}</AuthValueProvider>
          </QueryClientProvider>
        </SafeAreaProvider>
      </NativeThemeProvider>
    </ThemeProvider>
  );
}

function MenuRequestProbe() {
  return <Text testID="menu-requested">{String(useProfileMenuRequested())}</Text>;
}

function collectLabels(items: MenuItem[], into: Record<string, string> = {}): Record<string, string> {
  for (const item of items) {
    if ('label' in item && item.label) into[item.key] = item.label;
    if ('items' in item) collectLabels(item.items, into);
  }
  return into;
}

// The profile menu's labels by item key, as the rail's profile button builds it.
function MenuLabels() {
  const items = useAccountSwitcher({ onSettings: () => undefined, onSupport: () => undefined });
  return <Text testID="menu-labels">{JSON.stringify(collectLabels(items))}</Text>;
}

const menuLabels = (): Record<string, string> => JSON.parse(screen.getByTestId('menu-labels').textContent ?? '{}');

beforeAll(installMatchMedia);
beforeEach(() => {
  jest.clearAllMocks();
  clearProfileMenuRequest();
});

describe('the profile page', () => {
  it.each([
    ['goes back where the user came from', true, 'back'],
    ['goes home when there is nothing to go back to', false, 'replace'],
  ])('on a narrow window its back button %s', (_name, canGoBack, call) => {
    setMedia({ width: 390 });
    mockRouter.canGoBack.mockReturnValue(canGoBack);
    render(
      <Providers>
        <ProfileScreen />
      </Providers>,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    if (call === 'back') expect(mockRouter.back).toHaveBeenCalledTimes(1);
    else expect(mockRouter.replace).toHaveBeenCalledWith('/h');
  });

  it('on a wide window hands over to the profile menu on its way to "/"', () => {
    setMedia({ width: 1440 });
    render(
      <Providers>
        <ProfileScreen />
        <MenuRequestProbe />
      </Providers>,
    );
    expect(screen.getByText('redirect:/')).toBeTruthy();
    expect(screen.getByTestId('menu-requested').textContent).toBe('true');
  });

  it('names every action it shares with the profile menu as the menu does', () => {
    setMedia({ width: 390 });
    render(
      <Providers>
        <ProfileScreen />
        <MenuLabels />
      </Providers>,
    );
    const labels = menuLabels();
    const shared = ['addProfile', 'manageProfiles', 'logOutAllProfiles', 'settings', 'support', 'logout'];
    const onPage = shared.map((key) => [key, screen.queryAllByRole('button', { name: labels[key] }).length > 0]);
    expect(onPage).toEqual(shared.map((key) => [key, true]));
    expect(labels.logOutAllProfiles).toBe('Log out of all profiles');
    expect(labels.support).toBe('Contact support');
  });

  it('logs out from its logout row', async () => {
    setMedia({ width: 390 });
    render(
      <Providers>
        <ProfileScreen />
        <MenuLabels />
      </Providers>,
    );
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: menuLabels().logout }));
    });
    expect(auth.logout).toHaveBeenCalledWith({ reason: 'user_sign_out', source: 'profile_menu', initiator: 'user' });
  });
});
