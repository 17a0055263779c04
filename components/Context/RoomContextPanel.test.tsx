import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import React from 'react';
import { SafeAreaProvider } from 'react-native-safe-area-context';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { lightTheme } from '@/lib/theme';
import { installMatchMedia } from '@/lib/theme/testing/media';

import { RoomContextPanel } from './RoomContextPanel';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1' } }));

let replies: Record<string, unknown | (() => Promise<unknown>)>;

beforeAll(installMatchMedia);
beforeEach(() => {
  (globalThis as { fetch: unknown }).fetch = jest.fn(async (input: string, init: RequestInit = {}) => {
    const name = new URL(input).pathname.split('/context/')[1];
    const found = replies[init.method === 'PUT' ? `PUT ${name}` : name];
    const reply = typeof found === 'function' ? await found() : found;
    return reply ? { status: 200, ok: true, text: async () => JSON.stringify(reply) } : { status: 500, ok: false, text: async () => '{}' };
  });
});

function show(onBusyChange?: (busy: boolean) => void) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <SafeAreaProvider initialMetrics={{ frame: { x: 0, y: 0, width: 1440, height: 900 }, insets: { top: 0, left: 0, right: 0, bottom: 0 } }}>
      <ThemeProvider theme={lightTheme}>
        <NativeThemeProvider theme={lightTheme}>
          <QueryClientProvider client={client}>
            <RoomContextPanel roomId="room-1" inSheet={false} onClose={() => undefined} onBusyChange={onBusyChange} />
          </QueryClientProvider>
        </NativeThemeProvider>
      </ThemeProvider>
    </SafeAreaProvider>,
  );
}

describe('the room context panel', () => {
  it.each([
    ['before the first message', false, 'You can add instructions and facts after the first message.', 0],
    ['once the room has messages', true, 'Saving posts a notice in the room that all members see.', 2],
  ])('%s', async (_name, hasMessages, note, editButtons) => {
    const meta = { has_messages: hasMessages, can_edit: hasMessages };
    replies = {
      instructions: { text: '', revision: 0, ...meta },
      facts: { facts: [], revision: 0, ...meta },
      memory: { nodes: [{ id: 'n1', title: 'Room summary', content: 'Ships **on Fridays**', children: [] }] },
    };
    show();
    await screen.findByText(note);
    await screen.findByText('Room summary');
    expect(screen.queryAllByRole('button', { name: 'Edit' })).toHaveLength(editButtons);
  });

  it('offers a retry when a record cannot be loaded', async () => {
    replies = { facts: { facts: [], revision: 0, has_messages: true, can_edit: true }, memory: { nodes: [] } };
    show();
    expect(await screen.findAllByRole('button', { name: 'Try again' })).toHaveLength(1);
    await screen.findByText('Nothing remembered yet.');
  });

  it('tells its host it is busy while a save is in flight', async () => {
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    const meta = { has_messages: true, can_edit: true };
    replies = {
      instructions: { text: '', revision: 0, ...meta },
      facts: { facts: [], revision: 0, ...meta },
      memory: { nodes: [] },
      'PUT facts': async () => {
        await held;
        return { facts: [{ id: 'f1', text: 'Ships on Fridays', subject: null }], revision: 1, ...meta };
      },
    };
    const busy = jest.fn();
    show(busy);
    fireEvent.click(await screen.findByTestId('room-facts-edit'));
    fireEvent.change(await screen.findByTestId('room-facts-fact-0'), { target: { value: 'Ships on Fridays' } });
    fireEvent.click(screen.getByTestId('room-facts-save'));
    await waitFor(() => expect(busy).toHaveBeenLastCalledWith(true));
    await act(async () => release());
    await screen.findByText('Ships on Fridays');
    expect(busy).toHaveBeenLastCalledWith(false);
    expect(busy.mock.calls.map(([b]) => b)).toEqual([true, false]);
  });
});
