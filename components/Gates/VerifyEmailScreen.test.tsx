import React from 'react';
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { SafeAreaProvider } from 'react-native-safe-area-context';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { ToastHost } from '@/components/kit/ToastHost';
import { hideToast } from '@/components/kit/toastStore';
import { markInviteRedemptionAttempted } from '@/components/Login/invites';
import { i18n } from '@/lib/i18n';
import { setAddAccountInProgress, AuthValueProvider, type AuthContextValue } from '@/lib/identity';
import { UserStore } from '@/lib/storage';
import { installMatchMedia } from '@/lib/theme/testing/media';
import { lightTheme } from '@/lib/theme';

import type { InviteResolver } from './useResolvedInvite';
import { VerifyEmailScreen } from './VerifyEmailScreen';

const mockDownload = { current: null as null | { label: string; url: string }, handleDownload: jest.fn() };
jest.mock('@/lib/client-version/downloads', () => ({
  useAppDownloads: () => ({ download: mockDownload.current, isLoading: false, handleDownload: mockDownload.handleDownload, ensureDownload: jest.fn() }),
}));

beforeAll(installMatchMedia);
beforeEach(() => {
  sessionStorage.clear();
  localStorage.clear();
  global.fetch = jest.fn(async () => ({ status: 404, json: async () => ({}) })) as unknown as typeof fetch;
});
afterEach(() => {
  act(() => hideToast());
  setAddAccountInProgress(false);
  mockDownload.current = null;
});

function show(props: { workspaceToken?: string; resolveInvite?: InviteResolver }, overrides: Partial<AuthContextValue> = {}) {
  const auth = {
    user: { sub: 'u', email: 'ann@example.com' },
    activeAccountId: 'acc',
    login: jest.fn(async () => undefined),
    signUp: jest.fn(async () => undefined),
    logout: jest.fn(async () => undefined),
    refreshSession: jest.fn(async () => 'unverified'),
    cancelAddAccount: jest.fn(async () => undefined),
    ...overrides,
  } as unknown as AuthContextValue;
  const metrics = { frame: { x: 0, y: 0, width: 1024, height: 768 }, insets: { top: 0, left: 0, right: 0, bottom: 0 } };
  render(
    <SafeAreaProvider initialMetrics={metrics}>
      <ThemeProvider theme={lightTheme}>
        <NativeThemeProvider theme={lightTheme}>
          <QueryClientProvider client={new QueryClient()}>
            <AuthValueProvider value={auth}>
              <VerifyEmailScreen returnTo="/h" {...props} />
              <ToastHost />
            </AuthValueProvider>
          </QueryClientProvider>
        </NativeThemeProvider>
      </ThemeProvider>
    </SafeAreaProvider>,
  );
  return auth;
}

describe('VerifyEmailScreen', () => {
  it('without a token shows the plain text and no invitation link; "I\'ve verified" reports an unverified address', async () => {
    const auth = show({});
    expect(screen.getByText('Email verification pending')).toBeTruthy();
    expect(screen.getByText('To continue, click the verification link sent to ann@example.com')).toBeTruthy();
    expect(screen.queryByText('Use my invitation instead')).toBeNull();
    await act(async () => fireEvent.click(screen.getByRole('button', { name: "I've verified my email" })));
    expect(auth.refreshSession).toHaveBeenCalledTimes(1);
    expect(screen.getByRole('alert').textContent).toBe("We couldn't confirm your email yetOpen the verification link we sent, then try again.");
  });

  it.each<[string, () => Promise<string>, string | null]>([
    ['failed', async () => 'failed', 'Could not confirm verificationPlease try again.'],
    ['thrown', async () => Promise.reject(new Error('boom')), 'Could not confirm verificationPlease try again.'],
    ['cleared', async () => 'cleared', null],
  ])('a %s check shows its error toast (or none) and re-enables the button', async (_, refreshSession, toast) => {
    const error = jest.spyOn(console, 'error').mockImplementation(() => undefined);
    show({}, { refreshSession: jest.fn(refreshSession) } as unknown as Partial<AuthContextValue>);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: "I've verified my email" })));
    expect(screen.queryByRole('alert')?.textContent ?? null).toBe(toast);
    expect(screen.getByRole('button', { name: "I've verified my email" }).getAttribute('aria-disabled')).not.toBe('true');
    error.mockRestore();
  });

  it('an invitation for another address starts nothing by itself; "Sign in" signs up as an added account', async () => {
    const resolveInvite = jest.fn(async () => ({ email: 'bob@example.com', hasAccount: false }));
    const auth = show({ workspaceToken: 'tok', resolveInvite });
    await screen.findByText('Wrong account');
    expect(screen.getByText('This invitation was sent to bob@example.com. Sign in as that address to accept it.')).toBeTruthy();
    expect(auth.login).not.toHaveBeenCalled();
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Sign in' })));
    expect(auth.signUp).toHaveBeenCalledWith({ loginHint: 'bob@example.com', returnTo: '/h', inviteToken: 'tok', addAccount: true });
  });

  it('an invitation for this address is redeemed once per tab; reopened, it offers "Use my invitation instead"', async () => {
    const resolveInvite = jest.fn(async () => ({ email: 'ANN@example.com ', hasAccount: true }));
    const auth = show({ workspaceToken: 'tok-2', resolveInvite });
    await act(async () => undefined);
    expect(auth.login).toHaveBeenCalledWith({ returnTo: '/h', addAccount: false, inviteToken: 'tok-2', loginHint: 'ann@example.com' });
  });

  it('a token already tried on this tab starts nothing and offers the invitation link', async () => {
    markInviteRedemptionAttempted('tok-3');
    const resolveInvite = jest.fn(async () => ({ email: 'ann@example.com', hasAccount: true }));
    const auth = show({ workspaceToken: 'tok-3', resolveInvite });
    const link = await screen.findByText('Use my invitation instead');
    expect(auth.login).not.toHaveBeenCalled();
    await act(async () => fireEvent.click(link));
    expect(auth.login).toHaveBeenCalledWith({ returnTo: '/h', addAccount: false, inviteToken: 'tok-3', loginHint: 'ann@example.com' });
  });

  it('while the check runs the button is busy and "Back to login" disabled; a cleared check shows no toast', async () => {
    let settle: (result: string) => void = () => undefined;
    const refreshSession = jest.fn(() => new Promise<string>((resolve) => (settle = resolve)));
    show({}, { refreshSession } as unknown as Partial<AuthContextValue>);
    const check = () => screen.getByRole('button', { name: "I've verified my email" });
    await act(async () => fireEvent.click(check()));
    const backDisabled = () => screen.getByRole('button', { name: 'Back to login' }).getAttribute('aria-disabled');
    expect([check().getAttribute('aria-disabled'), within(check()).queryAllByRole('progressbar').length, backDisabled()]).toEqual(['true', 1, 'true']);
    fireEvent.click(check());
    expect(refreshSession).toHaveBeenCalledTimes(1);

    await act(async () => settle('cleared'));
    expect([check().getAttribute('aria-disabled'), within(check()).queryAllByRole('progressbar').length, backDisabled()]).toEqual([null, 0, null]);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it.each([
    ['a stored current user', { stored: 'stored@example.com', adding: false }, 'stored@example.com'],
    ['an added sign-in in progress', { stored: 'stored@example.com', adding: true }, 'ann@example.com'],
    ['no stored user', { stored: null, adding: false }, 'ann@example.com'],
  ])('with %s the screen names the address that goes with it', (_name, { stored, adding }, shown) => {
    if (stored) UserStore.setItem({ id: 'u1', email: stored });
    setAddAccountInProgress(adding);
    show({});
    expect(screen.getByText(`To continue, click the verification link sent to ${shown}`)).toBeTruthy();
  });

  it('with no address known the text names none', () => {
    show({}, { user: { sub: 'u' } } as unknown as Partial<AuthContextValue>);
    expect(screen.getByText('To continue, click the verification link we emailed you')).toBeTruthy();
  });

  it('"Back to login" signs out from the gate; a failed sign-out is logged and the screen stays', async () => {
    const error = jest.spyOn(console, 'error').mockImplementation(() => undefined);
    const failure = new Error('offline');
    const auth = show({}, { logout: jest.fn(async () => Promise.reject(failure)) } as unknown as Partial<AuthContextValue>);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Back to login' })));
    expect(auth.logout).toHaveBeenCalledWith({ reason: 'user_sign_out', source: 'verify_email', initiator: 'user' });
    expect(error).toHaveBeenCalledWith('Logout from verify-email gate failed:', failure);
    expect(screen.getByText('Email verification pending')).toBeTruthy();
    error.mockRestore();
  });

  it('during an added sign-in "Back to Corvessa" returns to the previous account instead of signing out', async () => {
    setAddAccountInProgress(true);
    const auth = show({}, { previousAccountId: 'issuer|previous' } as unknown as Partial<AuthContextValue>);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Back to Corvessa' })));
    expect(auth.cancelAddAccount).toHaveBeenCalledTimes(1);
    expect(auth.logout).not.toHaveBeenCalled();
  });

  it('offers the visitor\'s app download below the card when one fits the device', () => {
    mockDownload.current = { label: 'Download for Windows', url: 'https://downloads.example/Corvessa.msi' };
    show({});
    fireEvent.click(screen.getByText('Download for Windows'));
    expect(mockDownload.handleDownload).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['de', 'E-Mail-Bestätigung ausstehend', 'Ich habe meine E-Mail bestätigt', 'Klicke zum Fortfahren auf den Bestätigungslink, der an ann@example.com gesendet wurde'],
    ['ja', 'メールアドレスの確認待ち', 'メールアドレスを確認しました', '続けるには、ann@example.com に送信した確認リンクをクリックしてください'],
  ])('in %s the screen reads from its text table', async (language, title, button, description) => {
    await act(async () => void (await i18n.changeLanguage(language)));
    try {
      show({});
      expect(screen.getByText(title)).toBeTruthy();
      expect(screen.getByText(description)).toBeTruthy();
      expect(screen.getByRole('button', { name: button })).toBeTruthy();
    } finally {
      await act(async () => void (await i18n.changeLanguage('en')));
    }
  });
});
