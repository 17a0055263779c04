import { act, fireEvent, render, screen } from '@testing-library/react';
import React from 'react';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { ToastHost } from '@/components/kit/ToastHost';
import { hideToast } from '@/components/kit/toastStore';
import { AccountSwitchToast, SWITCH_TOAST_VISIBLE_MS } from '@/components/Layout/AccountSwitchToast';
import { saveSwitchToast, SWITCH_TOAST_DELAY_MS } from '@/lib/accounts';
import { connectivity } from '@/lib/connectivity';
import { AuthValueProvider, type AuthContextValue } from '@/lib/identity';
import { installMatchMedia } from '@/lib/theme/testing/media';
import { lightTheme } from '@/lib/theme';

import { invitationLines, workspaceTokenFromReturnTo } from './invites';
import { SignInCard } from './SignInCard';

function authValue(extra: Partial<AuthContextValue> = {}): AuthContextValue {
  const none = jest.fn(() => Promise.resolve());
  return {
    user: null,
    isLoading: false,
    isAuthenticated: false,
    isInitialized: true,
    isAccountDeleted: false,
    accountRestriction: null,
    isEmailUnverified: false,
    error: null,
    networkError: null,
    initError: null,
    accounts: [],
    activeAccountId: null,
    isSwitchingAccount: false,
    switchAccountError: null,
    login: none,
    loginWithGoogle: none,
    loginWithApple: none,
    signUp: none,
    logout: none,
    getAccessToken: jest.fn(() => Promise.resolve(null)),
    initializeAuth: jest.fn(() => Promise.resolve(true)),
    refreshSession: jest.fn(() => Promise.resolve('cleared' as const)),
    cancelAddAccount: none,
    switchAccount: none,
    addAccount: none,
    removeAccount: none,
    updateActiveAccountInternalUser: none,
    addPreLogoutCleanup: jest.fn(),
    ...extra,
  };
}

const wrap = (node: React.ReactNode, auth = authValue()) => (
  <ThemeProvider theme={lightTheme}>
    <NativeThemeProvider theme={lightTheme}>
      <AuthValueProvider value={auth}>{node}</AuthValueProvider>
    </NativeThemeProvider>
  </ThemeProvider>
);

beforeAll(installMatchMedia);
beforeEach(() => {
  sessionStorage.clear();
  act(() => connectivity.setDeviceOnline(true));
});

const tr = (_key: string, fallback: string, values: Record<string, string> = {}) => fallback.replace(/{{(\w+)}}/g, (_m, k) => values[k]);

describe('invitation lines', () => {
  it.each([
    [{ inviterName: 'Ada', workspaceName: 'Analytical', role: 'ADMIN', email: 'b@x.io' }, ['Ada invited you to join Analytical', 'Joining as Admin', 'Continue as b@x.io']],
    [{ inviterName: 'Ada' }, ['Ada invited you to join Corvessa']],
    [{ workspaceName: 'Analytical', role: 'member' }, ["You've been invited to join Analytical", 'Joining as Member']],
    [{}, ["You've been invited to join Corvessa"]],
  ])('%j', (invite, lines) => {
    expect(invitationLines(invite, tr)).toEqual(lines);
  });

  it.each([
    ['/join?token=abc', 'abc'],
    ['/(protected)/join?token=t2', 't2'],
    ['/join', undefined],
    ['/h?token=abc', undefined],
    [undefined, undefined],
  ])('workspace token of return route %s is %s', (route, token) => {
    expect(workspaceTokenFromReturnTo(route)).toBe(token);
  });
});

describe('sign-in card', () => {
  it('disables every button offline and says to connect', () => {
    render(wrap(<SignInCard />));
    const names = ['Continue with Google', 'Continue with Apple', 'Continue with Email'];
    for (const name of names) expect(screen.getByRole('button', { name }).getAttribute('aria-disabled')).not.toBe('true');
    act(() => connectivity.setDeviceOnline(false));
    expect(screen.getByText('Connect to the internet to sign in.')).toBeTruthy();
    for (const name of names) expect(screen.getByRole('button', { name }).getAttribute('aria-disabled')).toBe('true');
  });

  it('marks the pressed method "Signing in..." and passes a safe return route', async () => {
    const login = jest.fn(() => new Promise<void>(() => undefined));
    render(wrap(<SignInCard returnTo="//evil.example/x" />, authValue({ login })));
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Continue with Email' }));
    });
    expect(screen.getByText('Signing in...')).toBeTruthy();
    expect(login).toHaveBeenCalledWith(expect.objectContaining({ returnTo: '/' }));
    expect(screen.getByRole('button', { name: 'Continue with Google' }).getAttribute('aria-disabled')).toBe('true');
  });
});

describe('account switch toast', () => {
  const switchToast = (auth: AuthContextValue) => (
    <>
      <AccountSwitchToast />
      <ToastHost />
    </>
  );
  afterEach(() => {
    act(() => hideToast());
    jest.useRealTimers();
  });

  it('shows "Logged into" for the account switched to, once, after 500 ms', () => {
    jest.useFakeTimers();
    saveSwitchToast({ id: 'iss|b', user: { sub: 'b', name: 'Grace Hopper', email: 'grace@example.com' }, lastUsed: 0 });
    const auth = authValue({ activeAccountId: 'iss|b' });
    const { unmount } = render(wrap(switchToast(auth), auth));
    act(() => void jest.advanceTimersByTime(SWITCH_TOAST_DELAY_MS - 1));
    expect(screen.queryByText('Logged into')).toBeNull();
    act(() => void jest.advanceTimersByTime(1));
    const card = screen.getByRole('status');
    expect(card.textContent).toContain('Logged into');
    expect(card.textContent).toContain('Grace Hopper');
    expect(card.textContent).toContain('grace@example.com');
    expect(document.querySelector('[data-toast-type="accountSwitch"]')).toBeTruthy();
    act(() => void jest.advanceTimersByTime(SWITCH_TOAST_VISIBLE_MS));
    expect(screen.queryByText('Logged into')).toBeNull();
    unmount();
    render(wrap(switchToast(auth), auth));
    act(() => void jest.advanceTimersByTime(SWITCH_TOAST_DELAY_MS));
    expect(screen.queryByText('Logged into')).toBeNull();
  });

  it('leaves a toast saved for another account alone', () => {
    saveSwitchToast({ id: 'iss|b', user: { sub: 'b', name: 'Grace' }, lastUsed: 0 });
    render(wrap(<AccountSwitchToast />, authValue({ activeAccountId: 'iss|a' })));
    expect(sessionStorage.getItem('ACCOUNT_SWITCH_TOAST')).toContain('iss|b');
  });

  it('a screen that goes away within the 500 ms hands the toast to the next one', () => {
    jest.useFakeTimers();
    saveSwitchToast({ id: 'iss|b', user: { sub: 'b', name: 'Grace' }, lastUsed: 0 });
    const auth = authValue({ activeAccountId: 'iss|b' });
    const first = render(wrap(switchToast(auth), auth));
    act(() => void jest.advanceTimersByTime(SWITCH_TOAST_DELAY_MS / 2));
    first.unmount();
    expect(sessionStorage.getItem('ACCOUNT_SWITCH_TOAST')).toContain('iss|b');
    render(wrap(switchToast(auth), auth));
    expect(sessionStorage.getItem('ACCOUNT_SWITCH_TOAST')).toBeNull();
    act(() => void jest.advanceTimersByTime(SWITCH_TOAST_DELAY_MS));
    expect(screen.getAllByText('Logged into')).toHaveLength(1);
  });
});
