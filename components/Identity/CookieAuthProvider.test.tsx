import '@/lib/identity/testing/env';

import React from 'react';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';

import {
  resetIdentityConfigurationForTests,
  setIdentityConfiguration,
  resetCookieStateForTests,
  resetCookieSessionForTests,
} from '@/lib/identity';
import { installLocks, MemoryLockManager } from '@/lib/identity/testing/locks';
import { hideToast, toastStore } from '@/components/kit/toastStore';

jest.mock('@/lib/query/IdentityQueryPersistProvider', () => ({
  IdentityQueryPersistProvider: ({ children }: { children: React.ReactNode }) => children,
}));

// eslint-disable-next-line import/first
import { CookieAuthProvider } from './CookieAuthProvider';
// eslint-disable-next-line import/first
import { probe, Probe, wrap } from './testUtils';



const USER = { id: '2d1c9a7e-1111-4222-8333-444455556666', email: 'c@example.com' };
let calls: string[];
beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  installLocks(new MemoryLockManager());
  resetIdentityConfigurationForTests();
  resetCookieStateForTests();
  resetCookieSessionForTests();
  setIdentityConfiguration({ provider: 'workos', workosClientId: 'client_T' });
  probe.seen = undefined;
  calls = [];
  global.fetch = jest.fn(async (url: string, init: RequestInit = {}) => {
    const path = new URL(url).pathname;
    calls.push(`${init.method ?? 'GET'} ${path}`);
    const body =
      path === '/api/v1/auth/accounts'
        ? { accounts: [{ session_id: 's1', account_id: 'user_1', email: 'c@example.com', email_verified: true }] }
        : path === '/api/v1/auth/refresh'
          ? { access_token: 'tok-1', expires_in: 900 }
          : { success: true, user: USER };
    return { status: 200, text: async () => JSON.stringify(body) } as Response;
  }) as unknown as typeof fetch;
});

afterEach(() => act(() => hideToast()));

const toasts = () => toastStore.list().map(({ type, title, message }) => ({ type, title, message }));

describe('cookie provider', () => {
  test('initialises the listed account: one refresh, one user upsert, the account stored with its user', async () => {
    render(wrap(<CookieAuthProvider><Probe showState /></CookieAuthProvider>));
    await screen.findByText('ready', undefined, { timeout: 5000 });
    expect(calls.filter((c) => c === 'POST /api/v1/auth/refresh')).toHaveLength(1);
    expect(calls.filter((c) => c === 'PUT /api/v1/users')).toHaveLength(1);
    expect(probe.seen!.activeAccountId).toBe('http://127.0.0.1:3000/user_management/client_T|user_1');
    await expect(probe.seen!.getAccessToken()).resolves.toBe('tok-1');
    expect(JSON.parse(localStorage.getItem('multiAccounts')!)[0]).toMatchObject({ cookieBacked: true, internalUser: USER });
  });

  test('while another tab holds a sign-in, this tab says so and can cancel it', async () => {
    localStorage.setItem('cookieAuthLoginReservation', JSON.stringify({ owner: 'other-tab', expires: Date.now() + 600_000, logoutMarkers: [] }));
    render(wrap(<CookieAuthProvider><Probe showState /></CookieAuthProvider>));
    await screen.findByText('Sign-in in progress in another tab', undefined, { timeout: 5000 });
    expect(calls).not.toContain('GET /api/v1/auth/accounts');
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Cancel that sign-in' })));
    await screen.findByText('ready', undefined, { timeout: 5000 });
    expect(localStorage.getItem('cookieAuthLoginReservation')).toBeNull();
  });

  test('an account_limit return shows the error toast while the current account stays', async () => {
    window.history.replaceState(null, '', '/login?auth_error=account_limit&return_to=%2F');
    render(wrap(<CookieAuthProvider><Probe showState /></CookieAuthProvider>));
    await waitFor(() => expect(toasts()).toEqual([{ type: 'error', title: 'You can add up to 3 profiles.', message: 'Log out of a profile to add another.' }]), { timeout: 5000 });
    await waitFor(() => expect(probe.seen?.isAuthenticated).toBe(true), { timeout: 5000 });
    expect(window.location.search).toBe('');
  });

  test('a removal the service cannot confirm says "Signed out locally" in an info toast', async () => {
    render(wrap(<CookieAuthProvider><Probe showState /></CookieAuthProvider>));
    await screen.findByText('ready', undefined, { timeout: 5000 });
    const base = global.fetch as jest.Mock;
    global.fetch = jest.fn(async (url: string, init?: RequestInit) =>
      new URL(url).pathname === '/api/v1/auth/logout' ? ({ status: 503, text: async () => '{"error":"unavailable"}' } as Response) : base(url, init),
    ) as unknown as typeof fetch;
    await act(async () => probe.seen!.removeAccount(probe.seen!.activeAccountId!));
    expect(toasts()).toEqual([{ type: 'information', title: 'Signed out locally', message: 'Remote session revocation could not be confirmed.' }]);
  });
});
