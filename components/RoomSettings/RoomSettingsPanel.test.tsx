import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import React from 'react';
import { SafeAreaProvider } from 'react-native-safe-area-context';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { toastStore } from '@/components/kit';
import { OverlayHostProvider, PortalProvider, PROTECTED_OVERLAY_PROVIDER_NAME } from '@/components/overlays';
import { lightTheme } from '@/lib/theme';
import { installMatchMedia } from '@/lib/theme/testing/media';

import { RoomSettingsLoader } from './RoomSettingsPanel';

const ME = '0190d1c2-0000-7000-8000-00000000a1e5';
let mockFocused = true;

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1', appUrl: 'http://app.test' } }));
jest.mock('expo-router', () => ({
  useIsFocused: () => mockFocused,
  usePathname: () => '/h/room-1',
  useRouter: () => ({ setParams: jest.fn(), push: jest.fn(), replace: jest.fn() }),
}));
jest.mock('@/lib/storage', () => ({ ...jest.requireActual('@/lib/storage'), UserStore: { getItem: () => ({ id: '0190d1c2-0000-7000-8000-00000000a1e5' }) } }));

type Reply = { status: number; body: unknown };
let routes: Record<string, Reply | (() => Reply)>;
let sent: { method: string; path: string; body: unknown }[];

const channelMeta = { id: 'room-1', name: 'launch', type: 'CHANNEL', is_member: true, member_count: 6, replies_enabled: true, visibility: 'WORKSPACE', membership_policy: 'SUBSCRIBERS_ONLY' };
const ownerSchema = {
  access_schema: {
    editable: { visibility: true, membership_policy: true, type: false },
    visibility: {
      current: 'WORKSPACE',
      options: [
        { value: 'MEMBERS_ONLY', allowed_membership_policies: ['SUBSCRIBERS_ONLY'] },
        { value: 'WORKSPACE', allowed_membership_policies: ['SUBSCRIBERS_ONLY', 'WORKSPACE_MEMBERSHIP'] },
      ],
    },
    membership_policy: { current: 'SUBSCRIBERS_ONLY' },
    type_conversions: [],
  },
};

beforeAll(installMatchMedia);
beforeEach(() => {
  mockFocused = true;
  sent = [];
  toastStore.hide();
  routes = {
    'GET /api/v1/channels/room-1/meta': { status: 200, body: { meta: channelMeta } },
    'POST /api/v1/channels/room-1/members/by-ids': { status: 200, body: { members: { [ME]: { user_id: ME, role: 'OWNER' } } } },
    'GET /api/v1/channels/room-1/access-schema': { status: 200, body: ownerSchema },
  };
  (globalThis as { fetch: unknown }).fetch = jest.fn(async (input: string, init: { method?: string; body?: string } = {}) => {
    const method = init.method ?? 'GET';
    const path = new URL(input).pathname;
    sent.push({ method, path, body: init.body ? JSON.parse(init.body) : undefined });
    const route = routes[`${method} ${path}`];
    const reply = typeof route === 'function' ? route() : (route ?? { status: 500, body: {} });
    return { status: reply.status, ok: reply.status < 400, headers: new Headers(), text: async () => JSON.stringify(reply.body) };
  });
});

function show() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <SafeAreaProvider initialMetrics={{ frame: { x: 0, y: 0, width: 1440, height: 900 }, insets: { top: 0, left: 0, right: 0, bottom: 0 } }}>
      <ThemeProvider theme={lightTheme}>
        <NativeThemeProvider theme={lightTheme}>
          <QueryClientProvider client={client}>
            <PortalProvider>
              <OverlayHostProvider name={PROTECTED_OVERLAY_PROVIDER_NAME}>
                <RoomSettingsLoader roomId="room-1" inSheet={false} onClose={() => undefined} />
              </OverlayHostProvider>
            </PortalProvider>
          </QueryClientProvider>
        </NativeThemeProvider>
      </ThemeProvider>
    </SafeAreaProvider>,
  );
}

const writes = () => sent.filter((one) => one.method !== 'GET' && !one.path.endsWith('/members/by-ids'));
const toastTexts = () => toastStore.list().map((one) => [one.type, one.title]);

describe('loading', () => {
  test('a failed meta shows the retry state; Retry asks again and the form follows', async () => {
    let metaCalls = 0;
    routes['GET /api/v1/channels/room-1/meta'] = () => (++metaCalls === 1 ? { status: 500, body: { error: 'down' } } : { status: 200, body: { meta: channelMeta } });
    show();
    await screen.findByText('Could not load these settings. Try again.');
    fireEvent.click(screen.getByTestId('room-settings-retry'));
    await screen.findByTestId('room-settings-form');
    expect(metaCalls).toBe(2);
  });
});

describe('a refused save', () => {
  test.each([
    ['focused: the footer says it', true, 'footer'],
    ['not focused: a toast says it', false, 'toast'],
  ])('%s', async (_, focused, where) => {
    mockFocused = focused;
    routes['PUT /api/v1/channels/room-1/meta'] = { status: 403, body: { error: 'Only owners and admins can do this.', code: 'forbidden' } };
    show();
    fireEvent.click(await screen.findByTestId('room-settings-visibility-MEMBERS_ONLY'));
    await act(async () => void fireEvent.click(screen.getByTestId('room-settings-save')));
    await waitFor(() => expect(writes()).toHaveLength(1));
    const message = 'Only owners and admins can do this.';
    if (where === 'footer') {
      expect((await screen.findByTestId('room-settings-error')).textContent).toBe(message);
      expect(toastTexts()).toEqual([]);
    } else {
      await waitFor(() => expect(toastTexts()).toEqual([['error', message]]));
      expect(screen.queryByTestId('room-settings-error')).toBeNull();
    }
    // The user's choice stays, and the same update goes out again.
    expect(screen.getByTestId('room-settings-visibility-MEMBERS_ONLY').getAttribute('aria-checked')).toBe('true');
    expect(writes().map((one) => [one.method, one.path, one.body])).toEqual([['PUT', '/api/v1/channels/room-1/meta', { visibility: 'MEMBERS_ONLY' }]]);
  });

  test('nothing changed: only "Settings saved", nothing sent', async () => {
    show();
    await screen.findByTestId('room-settings-visibility-WORKSPACE');
    await act(async () => void fireEvent.click(screen.getByTestId('room-settings-save')));
    expect(toastTexts()).toEqual([['success', 'Settings saved']]);
    expect(writes()).toEqual([]);
  });
});
