import React from 'react';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { ToastHost } from '@/components/kit/ToastHost';
import { hideToast } from '@/components/kit/toastStore';
import { UserStatusContext, type UserStatusContextValue } from '@/lib/presence';
import { lightTheme } from '@/lib/theme';

import { ClearStatusButton } from './ClearStatusButton';

function show(onCleared = jest.fn()) {
  const ctx = { statuses: {}, isLoading: false, registerStatus: jest.fn(), unregisterStatus: jest.fn(), refreshStatuses: jest.fn(async () => undefined) } as UserStatusContextValue;
  render(
    <ThemeProvider theme={lightTheme}>
      <NativeThemeProvider theme={lightTheme}>
        <UserStatusContext.Provider value={ctx}>
          <ClearStatusButton statusId="s 1" onCleared={onCleared} />
          <ToastHost />
        </UserStatusContext.Provider>
      </NativeThemeProvider>
    </ThemeProvider>,
  );
  return { ctx, onCleared };
}

afterEach(() => act(() => hideToast()));

jest.mock('expo-network', () => ({
  getNetworkStateAsync: jest.fn(async () => ({ isConnected: true, isInternetReachable: true })),
  addNetworkStateListener: jest.fn(() => ({ remove: () => undefined })),
}));

function answer(status: number, body: unknown) {
  const mock = jest.fn(async () => ({ status, ok: status < 300, text: async () => JSON.stringify(body) }));
  global.fetch = mock as unknown as typeof fetch;
  return mock;
}

it('deletes the status and refreshes the shown statuses', async () => {
  const remove = answer(200, { server_now: '', status: null, statuses: [], next_transition_at: null });
  const { ctx, onCleared } = show();
  await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Clear Status' })));
  expect(remove.mock.calls[0]).toEqual(['http://127.0.0.1:3000/api/v1/users/me/statuses/s%201', expect.objectContaining({ method: 'DELETE' })]);
  expect(onCleared).toHaveBeenCalledTimes(1);
  expect(ctx.refreshStatuses).toHaveBeenCalledTimes(1);
  expect(screen.queryByRole('alert')).toBeNull();
});

it('a failed delete says so and still refreshes', async () => {
  answer(503, { error: 'down' });
  const { ctx, onCleared } = show();
  await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Clear Status' })));
  expect(screen.getByRole('alert').textContent).toBe('Could not confirm deletion. Check the refreshed list before trying again.');
  expect(onCleared).not.toHaveBeenCalled();
  expect(ctx.refreshStatuses).toHaveBeenCalledTimes(1);
});
