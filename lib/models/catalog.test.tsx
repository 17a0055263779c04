import React from 'react';
import { act, renderHook, waitFor } from '@testing-library/react';
import { focusManager, QueryClient, QueryClientProvider } from '@tanstack/react-query';

import { getModelCatalog, modelCatalogPollInterval, useModelCatalog, type ModelCatalog } from './index';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1' } }));
jest.mock('@/lib/identity', () => ({ useOptionalAuthState: () => ({ activeAccountId: 'iss|acct' }) }));
jest.mock('@/lib/storage', () => ({ ActiveWorkspaceIdStore: {}, useStoreValue: () => 'ws-active' }));

const T0 = Date.parse('2026-03-01T12:00:00Z');
let catalog: () => Record<string, unknown>;
let calls: URL[];

beforeEach(() => {
  calls = [];
  catalog = () => ({ version: 'v1', options: [] });
  (globalThis as { fetch: unknown }).fetch = jest.fn(async (input: string) => {
    calls.push(new URL(input));
    return { status: 200, ok: true, text: async () => JSON.stringify({ model_catalog: catalog() }) };
  });
});

afterEach(() => jest.useRealTimers());

function wrapper(client = new QueryClient()) {
  return function Wrapper({ children }: { children: React.ReactNode }) {
    return <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  };
}

const iso = (ms: number) => new Date(ms).toISOString();

describe('catalog request', () => {
  it('asks for every level and only the narrowest scope; alias keys stay as sent', async () => {
    catalog = () => ({ aliases: { 'vendor_x/model_a': 'vendor_x/model_b' }, workspace_preferences: { enabled_models: ['m1'] } });
    const reply = await getModelCatalog({ workspaceId: 'w', channelId: 'c', sessionId: 's' });
    await getModelCatalog({ workspaceId: 'w', channelId: 'c' });
    await getModelCatalog({ workspaceId: 'w' });
    const levels = 'reasoning_level=adaptive&reasoning_level=low&reasoning_level=medium&reasoning_level=high&reasoning_level=xhigh&reasoning_level=max';
    expect(calls.map((url) => `${url.pathname}?${url.searchParams}`)).toEqual([
      `/api/v1/models/catalog?${levels}&session_id=s`,
      `/api/v1/models/catalog?${levels}&channel_id=c`,
      `/api/v1/models/catalog?${levels}&workspace_id=w`,
    ]);
    expect(reply).toEqual({ aliases: { 'vendor_x/model_a': 'vendor_x/model_b' }, workspacePreferences: { enabledModels: ['m1'] } });
  });

  it('keys the query by account and scope, falling back to the active workspace', async () => {
    const client = new QueryClient();
    const { result } = renderHook(() => useModelCatalog(null, { live: false }), { wrapper: wrapper(client) });
    await waitFor(() => expect(result.current.isSuccess).toBe(true));
    expect(calls[0].searchParams.get('workspace_id')).toBe('ws-active');
    expect(client.getQueryCache().getAll().map((q) => q.queryKey)).toEqual([['room', 'modelCatalog', 'iss|acct', 'workspace', 'ws-active']]);
    expect(client.getQueryCache().getAll()[0].meta).toEqual({ persist: false });
  });
});

describe('catalog polling', () => {
  const permissions = { allowed_models: { any_catalog: true } };

  it.each<[string, ModelCatalog | null, boolean, number | null, number, number | false]>([
    ['a plain room catalog is not polled', { options: [] }, false, null, T0, false],
    ['a plain session catalog every minute', { options: [] }, true, null, T0, 60000],
    ['permissions every minute', { selectionPermissions: {} }, false, null, T0, 60000],
    ['pending permissions every second at first', { selectionPermissions: { modelReason: 'temporarily_unavailable' } }, false, T0, T0 + 2999, 1000],
    ['pending permissions every minute after 3 s', { selectionPermissions: { thinkingReason: 'temporarily_unavailable' } }, false, T0, T0 + 3000, 60000],
    ['pending credit evidence every second at first', { creditAccess: { enforced: true, reason: 'evidence_unavailable' } }, false, T0, T0 + 10, 1000],
    ['enforced credits until the period ends', { creditAccess: { enforced: true, creditPeriodEnd: iso(T0 + 12000) } }, false, null, T0, 12000],
    ['enforced credits at most every 30 s', { creditAccess: { enforced: true, creditPeriodEnd: iso(T0 + 600000) } }, false, null, T0, 30000],
    ['enforced credits after the period ended', { creditAccess: { enforced: true, creditPeriodEnd: iso(T0 - 1) } }, false, null, T0, 30000],
    ['enforced credits without an end', { creditAccess: { enforced: true } }, false, null, T0, 30000],
  ])('%s', (_, given, isSession, since, now, interval) => expect(modelCatalogPollInterval(given, isSession, since, now)).toBe(interval));

  it('polls every second for the first 3 s of pending permissions, then every minute', async () => {
    jest.useFakeTimers({ now: T0 });
    catalog = () => ({ selection_permissions: { ...permissions, model_reason: 'temporarily_unavailable' } });
    renderHook(() => useModelCatalog('room-1'), { wrapper: wrapper() });
    await waitFor(() => expect(calls).toHaveLength(1));
    await act(() => jest.advanceTimersByTimeAsync(3000));
    expect(calls).toHaveLength(4);
    await act(() => jest.advanceTimersByTimeAsync(59000));
    expect(calls).toHaveLength(4);
    await act(() => jest.advanceTimersByTimeAsync(1000));
    expect(calls).toHaveLength(5);
  });

  it('with enforced credits polls at the period end, then every 30 s; not at all when not live', async () => {
    jest.useFakeTimers({ now: T0 });
    catalog = () => ({ selection_permissions: permissions, credit_access: { enforced: true, credit_period_end: iso(T0 + 5000) } });
    renderHook(() => useModelCatalog('room-1'), { wrapper: wrapper() });
    renderHook(() => useModelCatalog('room-2', { live: false }), { wrapper: wrapper() });
    await waitFor(() => expect(calls).toHaveLength(2));
    await act(() => jest.advanceTimersByTimeAsync(5000));
    expect(calls.map((url) => url.searchParams.get('channel_id'))).toEqual(['room-1', 'room-2', 'room-1']);
    await act(() => jest.advanceTimersByTimeAsync(29000));
    expect(calls).toHaveLength(3);
    await act(() => jest.advanceTimersByTimeAsync(1000));
    expect(calls).toHaveLength(4);
  });
});

describe('catalog refetch on return', () => {
  afterEach(() => focusManager.setFocused(undefined));

  it.each<[string, Record<string, unknown>, boolean, number]>([
    ['a fresh catalog is not asked again', { options: [] }, true, 1],
    ['enforced credits are asked again even when fresh', { credit_access: { enforced: true } }, true, 2],
    ['a catalog that is not live is never asked again', { credit_access: { enforced: true } }, false, 1],
  ])('%s', async (_, reply, live, asked) => {
    catalog = () => reply;
    const { result } = renderHook(() => useModelCatalog('room-1', { live }), { wrapper: wrapper() });
    await waitFor(() => expect(result.current.isSuccess).toBe(true));
    act(() => {
      focusManager.setFocused(false);
      focusManager.setFocused(true);
    });
    await waitFor(() => expect(result.current.isFetching).toBe(false));
    expect(calls).toHaveLength(asked);
  });
});
