import React from 'react';
import { act, fireEvent, render, renderHook, screen, waitFor } from '@testing-library/react';
import { SafeAreaProvider } from 'react-native-safe-area-context';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { FetchError } from '@/lib/api';
import { AuthValueProvider, type AuthContextValue } from '@/lib/identity';
import { UserStore } from '@/lib/storage';
import { installMatchMedia } from '@/lib/theme/testing/media';
import { lightTheme } from '@/lib/theme';

import { AccountDeletedScreen, AccountRestrictedScreen } from './AccountGateScreens';
import { accountRestrictionCopy, accountRestrictionFromError, sameInvitedAddress } from './copy';
import { useResolvedInvite, type InviteResolver } from './useResolvedInvite';

const fallback = (_key: string, text: string) => text;

describe('restriction copy', () => {
  it.each([
    ['email_not_allowed', 'Use your work account', 'This environment is restricted to approved company email addresses. Sign out and use your work account.'],
    ['waitlisted', "You're on the waitlist", "Your account is waiting for approval. We'll let you know when it's ready."],
    ['disabled', 'Account disabled', 'This account has been disabled. Contact support if you think this is a mistake.'],
    [null, 'Account disabled', 'This account has been disabled. Contact support if you think this is a mistake.'],
  ] as const)('%s', (restriction, title, body) => {
    expect(accountRestrictionCopy(fallback, restriction)).toEqual({ title, body });
  });

  it.each([
    [new FetchError('x', { statusCode: 403, code: 'ACCOUNT_WAITLISTED' }), 'waitlisted'],
    [new FetchError('x', { statusCode: 403, code: 'ACCOUNT_DISABLED' }), 'disabled'],
    [new FetchError('x', { statusCode: 403, code: 'ACCOUNT_EMAIL_NOT_ALLOWED' }), 'email_not_allowed'],
    [new FetchError('x', { statusCode: 500, code: 'OTHER' }), null],
    [Object.assign(new Error('x'), { code: 'ACCOUNT_WAITLISTED' }), null],
  ])('restriction from %p', (error, expected) => {
    expect(accountRestrictionFromError(error)).toBe(expected);
  });

  it.each([
    [' Ann@Example.com ', 'ann@example.com', true],
    ['ann@example.com', 'bob@example.com', false],
    ['', '', false],
    [undefined, 'ann@example.com', false],
  ])('sameInvitedAddress(%p, %p) is %p', (a, b, expected) => {
    expect(sameInvitedAddress(a, b)).toBe(expected);
  });
});

describe('useResolvedInvite', () => {
  beforeEach(() => jest.useFakeTimers());
  afterEach(() => jest.useRealTimers());

  const flush = () => act(async () => undefined);
  const advance = (ms: number) => act(async () => void jest.advanceTimersByTime(ms));

  it('retries 1000, 3000 and 9000 ms apart, then gives up with no invitation', async () => {
    const resolve = jest.fn<ReturnType<InviteResolver>, [string]>(() => Promise.reject(new Error('down')));
    const { result } = renderHook(() => useResolvedInvite('tok', resolve));
    await flush();
    expect(resolve).toHaveBeenCalledTimes(1);
    expect(result.current.isResolving).toBe(true);
    for (const [wait, calls] of [
      [1000, 2],
      [3000, 3],
    ] as const) {
      await advance(wait - 1);
      expect(resolve).toHaveBeenCalledTimes(calls - 1);
      await advance(1);
      expect(resolve).toHaveBeenCalledTimes(calls);
    }
    // 4000 ms spent: the next wait of 9000 still ends before 15 s, so a fourth call comes.
    await advance(8999);
    expect(resolve).toHaveBeenCalledTimes(3);
    await advance(1);
    expect(resolve).toHaveBeenCalledTimes(4);
    await flush();
    expect(result.current).toEqual({ resolved: null, isResolving: false });
    await advance(60000);
    expect(resolve).toHaveBeenCalledTimes(4);
  });

  it('stops when the elapsed time plus the next wait reaches 15 s', async () => {
    const resolve = jest.fn<ReturnType<InviteResolver>, [string]>(
      () => new Promise((_r, reject) => setTimeout(() => reject(new Error('slow')), 5000)),
    );
    const { result } = renderHook(() => useResolvedInvite('tok', resolve));
    await advance(5000); // first failure at 5 s: 5 + 1 < 15, wait 1 s
    await advance(1000);
    expect(resolve).toHaveBeenCalledTimes(2);
    await advance(5000); // second failure at 11 s: 11 + 3 < 15, wait 3 s
    await advance(3000);
    expect(resolve).toHaveBeenCalledTimes(3);
    await advance(5000); // third failure at 19 s: over the limit
    expect(result.current).toEqual({ resolved: null, isResolving: false });
    await advance(20000);
    expect(resolve).toHaveBeenCalledTimes(3);
  });

  it('holds the outcome of its own token only and cancels retries of an old one', async () => {
    let failTok = true;
    const resolve = jest.fn<ReturnType<InviteResolver>, [string]>(async (token) => {
      if (token === 'old' && failTok) throw new Error('down');
      return { email: `${token}@example.com` };
    });
    const { result, rerender } = renderHook(({ token }) => useResolvedInvite(token, resolve), { initialProps: { token: 'old' as string | null } });
    await flush();
    rerender({ token: 'new' });
    expect(result.current.isResolving).toBe(true);
    await flush();
    expect(result.current).toEqual({ resolved: { email: 'new@example.com' }, isResolving: false });
    failTok = false;
    await advance(30000);
    expect(resolve.mock.calls.map(([t]) => t)).toEqual(['old', 'new']);
    rerender({ token: null });
    expect(result.current).toEqual({ resolved: null, isResolving: false });
  });
});

describe('gate screens', () => {
  beforeAll(installMatchMedia);
  beforeEach(() => UserStore.removeItem?.());

  function auth(overrides: Partial<AuthContextValue> = {}) {
    return {
      logout: jest.fn(async () => undefined),
      initializeAuth: jest.fn(async () => true),
      updateActiveAccountInternalUser: jest.fn(async () => undefined),
      ...overrides,
    } as unknown as AuthContextValue;
  }

  function show(node: React.ReactNode, value: AuthContextValue) {
    const metrics = { frame: { x: 0, y: 0, width: 1024, height: 768 }, insets: { top: 0, left: 0, right: 0, bottom: 0 } };
    render(
      <SafeAreaProvider initialMetrics={metrics}>
        <ThemeProvider theme={lightTheme}>
          <NativeThemeProvider theme={lightTheme}>
            <AuthValueProvider value={value}>{node}</AuthValueProvider>
          </NativeThemeProvider>
        </ThemeProvider>
      </SafeAreaProvider>,
    );
  }

  it('a waitlisted account sees its copy and only "Sign out"', async () => {
    const value = auth();
    show(<AccountRestrictedScreen restriction="waitlisted" />, value);
    expect(screen.getByText("You're on the waitlist")).toBeTruthy();
    expect(screen.getAllByRole('button').map((b) => b.textContent)).toEqual(['Sign out']);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Sign out' })));
    expect(value.logout).toHaveBeenCalledWith({ reason: 'account_restricted', source: 'account_restricted', initiator: 'user' });
  });

  it('restore, then sign-in with the stored user', async () => {
    UserStore.setItem({ id: 'u1' });
    const value = auth();
    const restoreUser = jest.fn(async () => ({}));
    show(<AccountDeletedScreen restoreUser={restoreUser} />, value);
    expect(screen.getByText('Account Deleted')).toBeTruthy();
    expect(screen.getByText('You can restore your account to continue using it.')).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Restore Account' })));
    expect(restoreUser).toHaveBeenCalledTimes(1);
    expect(value.initializeAuth).toHaveBeenCalledTimes(1);
    expect(value.updateActiveAccountInternalUser).toHaveBeenCalledWith({ id: 'u1' });
  });

  it('a waitlisted restore shows the waitlist body and leaves only "Sign out"', async () => {
    const value = auth();
    const restoreUser = jest.fn(async () => Promise.reject(new FetchError('no', { statusCode: 403, code: 'ACCOUNT_WAITLISTED' })));
    show(<AccountDeletedScreen restoreUser={restoreUser} />, value);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Restore Account' })));
    expect(screen.getByText("Your account is waiting for approval. We'll let you know when it's ready.")).toBeTruthy();
    expect(screen.queryByText('You can restore your account to continue using it.')).toBeNull();
    expect(screen.getAllByRole('button').map((b) => b.textContent)).toEqual(['Sign out']);
    expect(value.initializeAuth).not.toHaveBeenCalled();
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Sign out' })));
    expect(value.logout).toHaveBeenCalledWith({ reason: 'account_deleted', source: 'account_deleted', initiator: 'user' });
  });

  it('another failure shows the generic text and the screen stays usable', async () => {
    const restoreUser = jest.fn(async () => Promise.reject(new FetchError('boom', { statusCode: 500 })));
    show(<AccountDeletedScreen restoreUser={restoreUser} />, auth());
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Restore Account' })));
    expect(screen.getByText('Failed to restore account. Please try again.')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Restore Account' }).getAttribute('aria-disabled')).not.toBe('true');
  });

  it('a failed sign-in after a restore retries without restoring again', async () => {
    const initializeAuth = jest.fn().mockRejectedValueOnce(new Error('x')).mockResolvedValue(true);
    const restoreUser = jest.fn(async () => ({}));
    show(<AccountDeletedScreen restoreUser={restoreUser} />, auth({ initializeAuth }));
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Restore Account' })));
    expect(screen.getByText('Account restored, but sign-in failed. Please try again or sign out.')).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Restore Account' })));
    await waitFor(() => expect(initializeAuth).toHaveBeenCalledTimes(2));
    expect(restoreUser).toHaveBeenCalledTimes(1);
    expect(screen.queryByText('Account restored, but sign-in failed. Please try again or sign out.')).toBeNull();
  });
});
