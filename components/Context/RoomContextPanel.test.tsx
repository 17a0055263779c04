import { render, screen } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import React from 'react';
import { SafeAreaProvider } from 'react-native-safe-area-context';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { lightTheme } from '@/lib/theme';
import { installMatchMedia } from '@/lib/theme/testing/media';

import { RoomContextPanel } from './RoomContextPanel';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1' } }));

let replies: Record<string, unknown>;

beforeAll(installMatchMedia);
beforeEach(() => {
  (globalThis as { fetch: unknown }).fetch = jest.fn(async (input: string) => {
    const reply = replies[new URL(input).pathname.split('/context/')[1]];
    return reply ? { status: 200, ok: true, text: async () => JSON.stringify(reply) } : { status: 500, ok: false, text: async () => '{}' };
  });
});

function show() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <SafeAreaProvider initialMetrics={{ frame: { x: 0, y: 0, width: 1440, height: 900 }, insets: { top: 0, left: 0, right: 0, bottom: 0 } }}>
      <ThemeProvider theme={lightTheme}>
        <NativeThemeProvider theme={lightTheme}>
          <QueryClientProvider client={client}>
            <RoomContextPanel roomId="room-1" inSheet={false} onClose={() => undefined} />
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
});
