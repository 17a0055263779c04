import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import React from 'react';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { ToastHost } from '@/components/kit/ToastHost';
import { hideToast, toastStore } from '@/components/kit/toastStore';
import type { StoredAccount } from '@/lib/accounts';
import { AuthValueProvider, type AuthContextValue } from '@/lib/identity';
import { UserStore } from '@/lib/storage';
import { installMatchMedia, setMedia } from '@/lib/theme/testing/media';
import { lightTheme } from '@/lib/theme';

import type { WorkspaceSummary } from './ActiveWorkspace';
import {
  CELEBRATION_MS,
  CONFETTI_PIECE_COUNT,
  consumeWelcomeConfetti,
  makeConfettiPieces,
  markWelcomeConfettiPending,
  resetCelebrationForTests,
  WELCOME_CONFETTI_TIMING,
  WelcomeConfettiPendingStore,
} from './welcomeCelebration';
import { TEAM_REQUEST_TOAST_MS, WELCOME_TOAST_MS, WelcomeToast } from './WelcomeToast';

const workspaceState: { workspace?: WorkspaceSummary; isLoading: boolean } = { isLoading: false };
jest.mock('./ActiveWorkspace', () => ({ useActiveWorkspace: () => workspaceState }));
jest.mock('expo-network', () => ({
  getNetworkStateAsync: jest.fn(async () => ({ isConnected: true, isInternetReachable: true })),
  addNetworkStateListener: jest.fn(() => ({ remove: () => undefined })),
}));

const TEAM: WorkspaceSummary = { id: 'ws-team', name: 'Northwind Studio', type: 'ORG' };
const PERSONAL: WorkspaceSummary = { id: 'ws-me', name: 'Ann', type: 'PERSONAL' };
const ACCOUNT: StoredAccount = {
  id: 'iss|ann',
  user: { sub: 'ann', name: 'Ann Lee', email: 'ann@example.com' },
  internalUser: { id: 'u-ann', name: 'Ann Lee', email: 'ann@example.com' },
  lastUsed: 1,
};

function domainInfo(body: unknown | 'never') {
  const mock = jest.fn(() =>
    body === 'never' ? new Promise(() => undefined) : Promise.resolve({ status: 200, ok: true, text: async () => JSON.stringify(body) }),
  );
  global.fetch = mock as unknown as typeof fetch;
  return mock;
}

function mount() {
  const auth = { user: ACCOUNT.user, accounts: [ACCOUNT], activeAccountId: ACCOUNT.id } as unknown as AuthContextValue;
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <ThemeProvider theme={lightTheme}>
      <NativeThemeProvider theme={lightTheme}>
        <QueryClientProvider client={client}>
          <AuthValueProvider value={auth}>
            <WelcomeToast />
            <ToastHost />
          </AuthValueProvider>
        </QueryClientProvider>
      </NativeThemeProvider>
    </ThemeProvider>,
  );
}

const confetti = () => screen.queryByTestId('welcome-confetti');
const pending = () => WelcomeConfettiPendingStore.getItem() === true;

beforeAll(installMatchMedia);
beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  resetCelebrationForTests();
  setMedia({ width: 1280, reducedMotion: false });
  UserStore.setItem({ id: 'u-ann', email: 'ann@example.com' });
  Object.assign(workspaceState, { workspace: TEAM, isLoading: false });
  domainInfo({ inferred_domain: null });
});
afterEach(() => {
  act(() => hideToast());
  jest.useRealTimers();
});

describe('welcome mark', () => {
  it('is consumed once', () => {
    markWelcomeConfettiPending();
    expect(consumeWelcomeConfetti()).toBe(true);
    expect(consumeWelcomeConfetti()).toBe(false);
  });
});

describe('welcome toast', () => {
  it.each<[string, WorkspaceSummary, unknown, string, number]>([
    ['a team', TEAM, null, 'Welcome to Northwind Studio team in Corvessa 🎉', WELCOME_TOAST_MS],
    ['a personal workspace without a company domain', PERSONAL, { inferred_domain: null }, 'Welcome to Corvessa 🎉', WELCOME_TOAST_MS],
    ['a personal workspace with a company domain', PERSONAL, { inferred_domain: 'acme.com' }, 'Request a team workspace', TEAM_REQUEST_TOAST_MS],
  ])('in %s, greets with the matching toast', async (_, workspace, info, title, duration) => {
    workspaceState.workspace = workspace;
    const fetched = domainInfo(info);
    markWelcomeConfettiPending();
    mount();
    await waitFor(() => expect(toastStore.list()).toHaveLength(1));
    const [toast] = toastStore.list();
    expect(toast.duration).toBe(duration);
    expect(fetched).toHaveBeenCalledTimes(workspace.type === 'PERSONAL' ? 1 : 0);
    if (toast.type === 'accountSwitch') {
      expect(toast.title).toBe(title);
      expect(screen.getByRole('status').textContent).toContain('ann@example.com');
    } else {
      expect(toast).toMatchObject({ type: 'information', icon: null, title, message: 'Contact support to request approval for a team workspace for your organization.' });
      const open = jest.spyOn(window, 'open').mockImplementation(() => null);
      fireEvent.click(screen.getByRole('button', { name: 'Contact support' }));
      expect(open).toHaveBeenCalledWith('http://127.0.0.1:3000/support', '_blank', 'noopener,noreferrer');
      open.mockRestore();
    }
    expect(confetti()).toBeTruthy();
    expect(pending()).toBe(false);
  });

  it('waits for the workspace and for the stored user to be this account', async () => {
    markWelcomeConfettiPending();
    workspaceState.isLoading = true;
    const view = mount();
    expect(toastStore.list()).toHaveLength(0);
    view.unmount();
    expect(pending()).toBe(true);

    workspaceState.isLoading = false;
    act(() => UserStore.setItem({ id: 'u-other', email: 'other@example.com' }));
    markWelcomeConfettiPending();
    mount();
    expect(toastStore.list()).toHaveLength(0);
    expect(confetti()).toBeNull();
    expect(pending()).toBe(true);
  });
});

describe('welcome celebration', () => {
  it('a remount within the celebration replays the confetti, not the toast; later, nothing', () => {
    jest.useFakeTimers();
    markWelcomeConfettiPending();
    const first = mount();
    expect(toastStore.list()).toHaveLength(1);
    act(() => void jest.advanceTimersByTime(WELCOME_CONFETTI_TIMING.teardownMs - 1));
    expect(confetti()).toBeTruthy();
    act(() => void jest.advanceTimersByTime(1));
    expect(confetti()).toBeNull();
    first.unmount();
    act(() => hideToast());

    const second = mount();
    expect(confetti()).toBeTruthy();
    expect(toastStore.list()).toHaveLength(0);
    second.unmount();

    act(() => void jest.advanceTimersByTime(CELEBRATION_MS));
    mount();
    expect(confetti()).toBeNull();
    expect(toastStore.list()).toHaveLength(0);
  });

  it.each([
    ['re-arms the welcome when the same user is still stored', 'u-ann', true],
    ['does not re-arm it for another user', 'u-other', false],
  ])('leaving before the toast was out %s', (_, nextUser, rearmed) => {
    workspaceState.workspace = PERSONAL;
    domainInfo('never');
    markWelcomeConfettiPending();
    const view = mount();
    expect(confetti()).toBeTruthy();
    expect(pending()).toBe(false);
    if (nextUser !== 'u-ann') act(() => UserStore.setItem({ id: nextUser }));
    view.unmount();
    UserStore.setItem({ id: 'u-ann', email: 'ann@example.com' });
    expect(pending()).toBe(rearmed);
  });

  it('shows no confetti under reduced motion, but still the toast', () => {
    setMedia({ reducedMotion: true });
    markWelcomeConfettiPending();
    mount();
    expect(toastStore.list()).toHaveLength(1);
    expect(confetti()).toBeNull();
  });

  it('never takes pointer events', () => {
    markWelcomeConfettiPending();
    mount();
    expect(getComputedStyle(confetti()!).pointerEvents).toBe('none');
  });
});

describe('confetti pieces', () => {
  it('follow the colour cycle, sizes and ranges of a burst', () => {
    let seed = 7;
    const random = () => ((seed = (seed * 16807) % 2147483647) - 1) / 2147483646;
    const pieces = makeConfettiPieces(lightTheme, 1000, 800, random);
    expect(pieces).toHaveLength(CONFETTI_PIECE_COUNT);
    const c = lightTheme.color;
    expect(pieces.slice(0, 6).map((p) => p.color)).toEqual([c.blue[50], c.green[50], c.yellow[50], c.red[50], c.purple[50], c.blue[50]]);
    for (const p of pieces) {
      expect(p.width).toBeGreaterThanOrEqual(6);
      expect(p.width).toBeLessThanOrEqual(14);
      expect(p.height).toBeCloseTo(p.width * 1.6);
      expect(p.radius).toBeCloseTo(p.width / 4);
      expect(p.top).toBeCloseTo(-p.height);
      expect(p.left).toBeGreaterThanOrEqual(0);
      expect(p.left).toBeLessThanOrEqual(1000);
      expect(Math.abs(p.drift)).toBeLessThanOrEqual(80);
      expect(Math.abs(p.spin)).toBeGreaterThanOrEqual(360);
      expect(Math.abs(p.spin)).toBeLessThanOrEqual(900);
      expect(p.delay).toBeLessThanOrEqual(400);
      expect(p.duration).toBeGreaterThanOrEqual(1275);
      expect(p.duration).toBeLessThanOrEqual(1725);
      expect(p.fall).toBe(900);
      expect(p.delay + p.duration).toBeLessThanOrEqual(WELCOME_CONFETTI_TIMING.slowestPieceMs);
    }
    expect(new Set(pieces.map((p) => Math.sign(p.spin)))).toEqual(new Set([-1, 1]));
  });
});
