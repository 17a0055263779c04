import { act, fireEvent, render, screen } from '@testing-library/react';
import React, { useEffect } from 'react';
import { Text } from 'react-native';

import { MessageSearchProvider, useMessageSearch, type MessageSearchValue } from './MessageSearchProvider';

const mockPush = jest.fn();
let mockPathname = '/h';
let mockSmall = false;

jest.mock('expo-router', () => ({ useRouter: () => ({ push: mockPush }), usePathname: () => mockPathname }));
jest.mock('@/lib/theme', () => ({ ...jest.requireActual('@/lib/theme'), useScreenSm: () => mockSmall }));
jest.mock('./SearchOverlay', () => {
  const { Text: T } = jest.requireActual('react-native');
  return { SearchOverlay: ({ scope }: { scope: { roomIds: string[] } }) => <T testID="overlay">{scope.roomIds.join(',')}</T> };
});

let search: MessageSearchValue;
function Probe() {
  const value = useMessageSearch();
  useEffect(() => {
    search = value;
  });
  return <Text>page</Text>;
}

const mount = () =>
  render(
    <MessageSearchProvider>
      <Probe />
    </MessageSearchProvider>,
  );
const press = (init: KeyboardEventInit) => act(() => void fireEvent.keyDown(document, { key: 'k', ...init }));

beforeEach(() => {
  mockPush.mockClear();
  mockPathname = '/h';
  mockSmall = false;
});

describe('MessageSearchProvider', () => {
  it.each([
    ['Ctrl+K', { ctrlKey: true }],
    ['Cmd+K', { metaKey: true }],
  ])('%s toggles the overlay on a large screen', (_, keys) => {
    mount();
    press(keys);
    expect(screen.getByTestId('overlay')).toBeTruthy();
    press(keys);
    expect(screen.queryByTestId('overlay')).toBeNull();
    press({ ...keys, shiftKey: true });
    expect(screen.queryByTestId('overlay')).toBeNull();
  });

  it('on a small screen opens /q for messages with the rooms as filter, and focuses the field of a /q already shown', () => {
    mockSmall = true;
    const view = mount();
    act(() => search.openSearch({ roomIds: ['r2', 'r1'] }));
    expect(screen.queryByTestId('overlay')).toBeNull();
    const url = new URL(mockPush.mock.calls[0][0], 'http://x');
    expect(url.pathname).toBe('/q');
    expect(url.searchParams.get('context')).toBe('messages');
    expect(JSON.parse(String(url.searchParams.get('filter')))).toEqual({ channelIds: ['r2', 'r1'] });

    mockPathname = '/q';
    view.rerender(
      <MessageSearchProvider>
        <Probe />
      </MessageSearchProvider>,
    );
    const focus = jest.fn();
    act(() => search.registerPageField(focus));
    press({ ctrlKey: true });
    expect(focus).toHaveBeenCalledTimes(1);
    expect(mockPush).toHaveBeenCalledTimes(1);
  });
});
