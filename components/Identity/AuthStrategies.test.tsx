import '@/lib/identity/testing/env';
import 'fake-indexeddb/auto';

import React from 'react';
import { act, render, screen } from '@testing-library/react';

import {
  AUTH_ACTION_KEYS,
  AUTH_STATE_KEYS,
  useAuthActions,
  useAuthState,
  type AuthActions,
  type AuthState,
  resetIdentityConfigurationForTests,
  setIdentityConfiguration,
  resetCookieStateForTests,
  resetCookieSessionForTests,
  resetFlagsForTests,
} from '@/lib/identity';
import { installLocks, MemoryLockManager } from '@/lib/identity/testing/locks';

jest.mock('@/lib/query/IdentityQueryPersistProvider', () => ({
  IdentityQueryPersistProvider: ({ children }: { children: React.ReactNode }) => children,
}));

// eslint-disable-next-line import/first
import { CookieAuthProvider } from './CookieAuthProvider';
// eslint-disable-next-line import/first
import { TokenPathProvider, type TokenPathOps } from './TokenPathProvider';
// eslint-disable-next-line import/first
import { wrap } from './testUtils';

// Both sign-in strategies stand behind the one interface, and a screen that only acts is never rendered again
// when the sign-in state moves.

const SERVICE_USER = { id: '2d1c9a7e-1111-4222-8333-444455556666', email: 'me@example.com' };

const tokenOps: TokenPathOps = {
  user: { sub: 'auth0|me', email: 'me@example.com', emailVerified: true },
  login: async () => undefined,
  getAccessToken: async () => 'token-path-token',
  logout: async () => undefined,
  logsOutLegacyUsers: true,
};

const strategies: [string, () => void, (children: React.ReactNode) => React.ReactElement, string][] = [
  [
    'cookie',
    () => setIdentityConfiguration({ provider: 'workos', workosClientId: 'client_T' }),
    (children) => <CookieAuthProvider>{children}</CookieAuthProvider>,
    'cookie-token',
  ],
  ['token path', () => setIdentityConfiguration({ provider: 'auth0' }), (children) => <TokenPathProvider ops={tokenOps}>{children}</TokenPathProvider>, 'token-path-token'],
];

interface Seen {
  stateRenders: AuthState[];
  actionRenders: AuthActions[];
}
let seen: Seen;

function StateConsumer() {
  const state = useAuthState();
  seen.stateRenders.push(state);
  return <>{state.isInitialized ? 'ready' : 'waiting'}</>;
}

function ActionsConsumer() {
  seen.actionRenders.push(useAuthActions());
  return null;
}

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  installLocks(new MemoryLockManager());
  resetIdentityConfigurationForTests();
  resetCookieStateForTests();
  resetCookieSessionForTests();
  resetFlagsForTests();
  seen = { stateRenders: [], actionRenders: [] };
  global.fetch = jest.fn(async (url: string) => {
    const path = new URL(url).pathname;
    const body =
      path === '/api/v1/auth/accounts'
        ? { accounts: [{ session_id: 's1', account_id: 'user_1', email: 'me@example.com', email_verified: true }] }
        : path === '/api/v1/auth/refresh'
          ? { access_token: 'cookie-token', expires_in: 900 }
          : { success: true, user: SERVICE_USER };
    return { status: 200, text: async () => JSON.stringify(body) } as Response;
  }) as unknown as typeof fetch;
});

describe.each(strategies)('the %s strategy', (_name, configure, provider, token) => {
  test('fills the one interface: every state member, every action a function', async () => {
    configure();
    render(wrap(provider(<StateConsumer />)));
    await screen.findByText('ready', undefined, { timeout: 5000 });
    const state = seen.stateRenders.at(-1)!;
    const required = AUTH_STATE_KEYS.filter((key) => key !== 'previousAccountId');
    expect(required.filter((key) => !(key in state))).toEqual([]);
    expect(Object.keys(state).filter((key) => !(AUTH_STATE_KEYS as readonly string[]).includes(key))).toEqual([]);
  });

  test('an actions consumer renders once while the state moves, and its actions keep working', async () => {
    configure();
    render(wrap(provider(<><StateConsumer /><ActionsConsumer /></>)));
    await screen.findByText('ready', undefined, { timeout: 5000 });
    expect(seen.stateRenders.length).toBeGreaterThan(1);
    expect(seen.stateRenders[0].isInitialized).toBe(false);
    expect(seen.actionRenders).toHaveLength(1);
    const [actions] = seen.actionRenders;
    expect(AUTH_ACTION_KEYS.filter((key) => typeof actions[key] !== 'function')).toEqual([]);
    await act(async () => {
      await expect(actions.getAccessToken()).resolves.toBe(token);
    });
    expect(seen.actionRenders).toHaveLength(1);
  });
});
