import React, { useLayoutEffect } from 'react';
import { act, render, waitFor } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';

import { setActiveAccountId } from '@/lib/accounts';
import { AuthValueProvider, type AuthContextValue } from '@/lib/identity';

import {
  EFeatureFlag,
  FeatureFlagQueryKeys,
  ServerFeatureFlagProvider,
  useEnablePlugins,
  useEnableProtectedChannels,
  useIsFeatureFlagEnabled,
  useScheduledTasksV2Status,
  useServerFeatureFlagContext,
  type FeatureFlagsRecord,
  type ServerFeatureFlagContextValue,
} from './index';

jest.mock('expo-network', () => ({
  getNetworkStateAsync: jest.fn(async () => ({ isConnected: true, isInternetReachable: true })),
  addNetworkStateListener: jest.fn(() => ({ remove: () => undefined })),
}));

const ACCOUNT = 'https://issuer.test|alice';
const WORKSPACE = 'ws-1';

interface Seen {
  ctx: ServerFeatureFlagContextValue;
  live: { isEnabled: boolean; isLoaded: boolean };
  debug: { isEnabled: boolean; isLoaded: boolean };
  plugins: boolean;
  protectedChannels: boolean;
  scheduled: { isEnabled: boolean; isSettled: boolean };
}

let seen: Seen;
function Probe() {
  const value: Seen = {
    ctx: useServerFeatureFlagContext(),
    live: useIsFeatureFlagEnabled(EFeatureFlag.EnableLiveChat),
    debug: useIsFeatureFlagEnabled(EFeatureFlag.EnableDebugUI),
    plugins: useEnablePlugins(),
    protectedChannels: useEnableProtectedChannels(),
    scheduled: useScheduledTasksV2Status(),
  };
  useLayoutEffect(() => {
    seen = value;
  });
  return null;
}

function wireRecord(isInternal: boolean, flags: Record<string, unknown>, optIn: Record<string, unknown> = {}) {
  return { data: undefined, is_internal: isInternal, flags, opt_in: optIn };
}

let replies: (() => Response)[];
let fetchMock: jest.Mock;
function reply(body: unknown, status = 200) {
  // jsdom has no Response; apiFetch reads only the status and the text.
  return () => ({ status, ok: status >= 200 && status < 300, text: async () => JSON.stringify(body) }) as unknown as Response;
}

function mount(client: QueryClient, props: { workspaceId?: string | null; isWorkspaceBlocked?: boolean } = {}, accountId: string | null = ACCOUNT) {
  const auth = { activeAccountId: accountId } as AuthContextValue;
  const tree = (p: typeof props) => (
    <QueryClientProvider client={client}>
      <AuthValueProvider value={auth}>
        <ServerFeatureFlagProvider workspaceId={WORKSPACE} {...p}>
          <Probe />
        </ServerFeatureFlagProvider>
      </AuthValueProvider>
    </QueryClientProvider>
  );
  const view = render(tree(props));
  return { ...view, rerenderWith: (p: typeof props) => view.rerender(tree(p)) };
}

const newClient = () => new QueryClient({ defaultOptions: { queries: { retry: false, gcTime: Infinity } } });

beforeEach(() => {
  setActiveAccountId(ACCOUNT);
  replies = [];
  fetchMock = jest.fn(async () => {
    const next = replies.shift();
    if (!next) throw new TypeError('fetch failed');
    return next();
  });
  global.fetch = fetchMock as unknown as typeof fetch;
});

describe('flag rules', () => {
  it.each([
    ['absent from flags', {}, false],
    ['exactly true', { live_chat: true }, true],
    ['the string "true"', { live_chat: 'true' }, false],
    ['1', { live_chat: 1 }, false],
    ['false', { live_chat: false }, false],
  ])('a flag that is %s reads as %s', async (_label, flags, expected) => {
    replies.push(reply(wireRecord(false, flags)));
    mount(newClient());
    await waitFor(() => expect(seen.ctx.isLoaded).toBe(true));
    expect(seen.live).toEqual({ isEnabled: expected, isLoaded: true });
    expect(seen.debug.isEnabled).toBe(false);
  });

  it.each([
    [false, false],
    [true, true],
  ])('plugins on for an internal user %s gives %s', async (isInternal, expected) => {
    replies.push(reply(wireRecord(isInternal, { plugins: true })));
    mount(newClient());
    await waitFor(() => expect(seen.ctx.isLoaded).toBe(true));
    expect(seen.plugins).toBe(expected);
  });

  it('asks for the flags of the active workspace, with the flag maps unconverted', async () => {
    replies.push(reply(wireRecord(true, { scheduled_tasks_v2: true }, { live_chat: { choice: null, description: 'Live rooms' } })));
    mount(newClient());
    await waitFor(() => expect(seen.ctx.isLoaded).toBe(true));
    const [url] = fetchMock.mock.calls[0];
    expect(url).toBe('http://127.0.0.1:3000/api/v1/users/me/feature-flags?workspace_id=ws-1');
    expect(seen.ctx.data).toEqual({
      isInternal: true,
      flags: { scheduled_tasks_v2: true },
      optIn: { live_chat: { choice: null, description: 'Live rooms' } },
    });
    expect(seen.scheduled).toEqual({ isEnabled: true, isSettled: true });
  });

  it('a blocked workspace is loaded with no data and makes no request', async () => {
    mount(newClient(), { isWorkspaceBlocked: true });
    expect(seen.ctx.isLoaded).toBe(true);
    expect(seen.ctx.data).toBeUndefined();
    expect(fetchMock).not.toHaveBeenCalled();
    await expect(seen.ctx.saveChoice('live_chat', true)).rejects.toThrow('Feature flag workspace is not ready');
    await expect(seen.ctx.refreshChoices()).rejects.toThrow('Feature flag workspace is not ready');
  });

  it('restored flags apply at once but are not loaded until a fresh fetch succeeds', async () => {
    const client = newClient();
    const restored: FeatureFlagsRecord = { isInternal: false, flags: { protected_channels: true }, optIn: {} };
    client.setQueryData(FeatureFlagQueryKeys.flags(ACCOUNT, WORKSPACE), restored);
    let release!: () => void;
    fetchMock.mockImplementationOnce(
      () => new Promise<Response>((resolve) => (release = () => resolve(reply(wireRecord(false, { protected_channels: false }))()))),
    );
    mount(client);
    expect(seen.ctx.data).toEqual(restored);
    expect(seen.ctx.isLoaded).toBe(false);
    expect(seen.protectedChannels).toBe(false);
    await waitFor(() => expect(fetchMock).toHaveBeenCalledTimes(1));
    await act(async () => release());
    await waitFor(() => expect(seen.ctx.isLoaded).toBe(true));
    expect(seen.ctx.data?.flags).toEqual({ protected_channels: false });
  });

  it('a failed fetch keeps the last record and reports the error; protected channels stay off', async () => {
    const client = newClient();
    client.setQueryData(FeatureFlagQueryKeys.flags(ACCOUNT, WORKSPACE), { isInternal: false, flags: { protected_channels: true }, optIn: {} });
    replies.push(reply({ error: 'boom' }, 500));
    mount(client);
    await waitFor(() => expect(seen.ctx.error).toBeTruthy());
    expect(seen.ctx.data?.flags).toEqual({ protected_channels: true });
    expect(seen.protectedChannels).toBe(false);
    expect(seen.scheduled.isSettled).toBe(true);
  });

  it('a workspace switch starts a new key and waits for its first fetch', async () => {
    replies.push(reply(wireRecord(false, { live_chat: true })));
    const view = mount(newClient());
    await waitFor(() => expect(seen.ctx.isLoaded).toBe(true));
    let release!: () => void;
    fetchMock.mockImplementationOnce(() => new Promise<Response>((resolve) => (release = () => resolve(reply(wireRecord(false, {}))()))));
    view.rerenderWith({ workspaceId: 'ws-2' });
    await waitFor(() => expect(seen.ctx.isLoaded).toBe(false));
    expect(seen.live.isEnabled).toBe(false);
    await waitFor(() => expect(fetchMock).toHaveBeenCalledTimes(2));
    await act(async () => release());
    await waitFor(() => expect(seen.ctx.isLoaded).toBe(true));
    expect(fetchMock.mock.calls[1][0]).toContain('workspace_id=ws-2');
  });
});

describe('saveChoice', () => {
  it('puts the choice under the encoded key and replaces the cached record with the reply', async () => {
    replies.push(reply(wireRecord(true, {}, { 'a b': { choice: null, description: 'x' } })));
    const client = newClient();
    mount(client);
    await waitFor(() => expect(seen.ctx.isLoaded).toBe(true));
    replies.push(reply(wireRecord(true, { 'a b': true }, { 'a b': { choice: true, description: 'x' } })));
    await act(async () => {
      await seen.ctx.saveChoice('a b', true);
    });
    const put = fetchMock.mock.calls[1];
    expect(put[0]).toBe('http://127.0.0.1:3000/api/v1/users/me/feature-flags/a%20b?workspace_id=ws-1');
    expect(put[1]).toMatchObject({ method: 'PUT', body: JSON.stringify({ enabled: true }) });
    await waitFor(() => expect(seen.ctx.data?.optIn['a b'].choice).toBe(true));

    replies.push(reply(wireRecord(true, {}, { 'a b': { choice: null, description: 'x' } })));
    await act(async () => {
      await seen.ctx.saveChoice('a b', null);
    });
    expect(fetchMock.mock.calls[2][1].body).toBe(JSON.stringify({ enabled: null }));
    await waitFor(() => expect(seen.ctx.data?.optIn['a b'].choice).toBeNull());
    expect(client.getMutationCache().getAll().every((m) => m.meta?.persist === false)).toBe(true);
  });

  it('a failed save rejects and leaves the cached record', async () => {
    replies.push(reply(wireRecord(true, { live_chat: true })));
    mount(newClient());
    await waitFor(() => expect(seen.ctx.isLoaded).toBe(true));
    replies.push(reply({ error: 'nope' }, 500));
    await act(async () => {
      await expect(seen.ctx.saveChoice('live_chat', false)).rejects.toThrow('nope');
    });
    expect(seen.ctx.data?.flags).toEqual({ live_chat: true });
    expect(seen.ctx.isSaving).toBe(false);
  });

  it('a reply that comes after an account switch is not applied', async () => {
    replies.push(reply(wireRecord(true, { live_chat: true })));
    const client = newClient();
    mount(client);
    await waitFor(() => expect(seen.ctx.isLoaded).toBe(true));
    fetchMock.mockImplementationOnce(async () => {
      setActiveAccountId('https://issuer.test|bob');
      return reply(wireRecord(true, { live_chat: false }))();
    });
    await act(async () => {
      await expect(seen.ctx.saveChoice('live_chat', false)).rejects.toThrow('Feature flag account changed');
    });
    expect(client.getQueryData<FeatureFlagsRecord>(FeatureFlagQueryKeys.flags(ACCOUNT, WORKSPACE))?.flags).toEqual({ live_chat: true });
  });
});

it('outside a provider the value is empty and both functions reject', async () => {
  render(<Probe />);
  expect(seen.ctx).toMatchObject({ data: undefined, isLoaded: false, error: null, isSaving: false, isPaused: false });
  await expect(seen.ctx.refreshChoices()).rejects.toThrow('Feature flag workspace is not ready');
  await expect(seen.ctx.saveChoice('x', true)).rejects.toThrow('Feature flag workspace is not ready');
});
