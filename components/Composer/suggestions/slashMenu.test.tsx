import React from 'react';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { RichComposerPreferenceStore, setRemoteCodingPort } from '@/lib/composer';
import { UserStore } from '@/lib/storage';
import { lightTheme } from '@/lib/theme';

import { MessageInput } from '../MessageInput';
import { MessageInputContextProvider } from '../MessageInputContext';
import { fieldText, replaceFieldText } from '../plain/fieldDriver';

jest.mock('expo-network', () => ({ getNetworkStateAsync: jest.fn(async () => ({ isConnected: true, isInternetReachable: true })), addNetworkStateListener: jest.fn(() => ({ remove: jest.fn() })) }));

const queries = new QueryClient({ defaultOptions: { queries: { retry: false, enabled: false } } });

function Composer({ onSend }: { onSend: jest.Mock }) {
  return (
    <QueryClientProvider client={queries}>
      <ThemeProvider theme={lightTheme}>
        <NativeThemeProvider theme={lightTheme}>
          <MessageInputContextProvider draftScope="room-s">
            <MessageInput roomId="room-s" isConnected handleSendMessage={onSend} />
          </MessageInputContextProvider>
        </NativeThemeProvider>
      </ThemeProvider>
    </QueryClientProvider>
  );
}

describe('the slash menu in the plain field', () => {
  beforeAll(() => {
    UserStore.setItem({ id: 'user-1', name: 'Alex' });
    RichComposerPreferenceStore.set('plain');
    setRemoteCodingPort({ isAvailable: () => true, getRemoteRequest: () => ({}) as never });
  });
  afterAll(() => setRemoteCodingPort(null));

  const type = (text: string) => {
    const field = screen.getByTestId('composer-input');
    act(() => replaceFieldText(field, text));
    return field;
  };

  it('lists the actions that contain the keyword; the send button chooses the highlighted one instead of sending', async () => {
    const onSend = jest.fn(() => ({ admitted: true as const, composerDisposition: 'reset' as const }));
    render(<Composer onSend={onSend} />);
    type('/c');
    expect(screen.getAllByTestId('slash-action').map((row) => row.textContent)).toEqual([
      expect.stringContaining('/devconfig'),
      expect.stringContaining('/codex'),
      expect.stringContaining('/claude'),
    ]);
    const field = type('/cl');
    expect(screen.getAllByTestId('slash-action')).toHaveLength(1);
    await act(async () => {
      fireEvent.click(screen.getByTestId('composer-send'));
    });
    expect(onSend).not.toHaveBeenCalled();
    expect(fieldText(field)).toBe('/claude ');
  });

  it('moves the highlight with the arrows, wrapping, and Escape closes the menu', async () => {
    render(<Composer onSend={jest.fn()} />);
    const field = type('/');
    const highlighted = () => screen.getAllByTestId('slash-action').findIndex((row) => row.getAttribute('aria-selected') === 'true');
    expect(highlighted()).toBe(0);
    fireEvent.keyDown(field, { key: 'ArrowUp' });
    expect(highlighted()).toBe(2);
    fireEvent.keyDown(field, { key: 'ArrowDown' });
    expect(highlighted()).toBe(0);
    fireEvent.keyDown(field, { key: 'ArrowDown' });
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(fieldText(field)).toBe('/codex ');
    type('/co');
    fireEvent.keyDown(field, { key: 'Escape' });
    expect(screen.queryAllByTestId('slash-action')).toHaveLength(0);
  });
});
