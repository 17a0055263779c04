import { render, screen } from '@testing-library/react';
import React, { useEffect } from 'react';
import { Text } from 'react-native';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { lightTheme } from '@/lib/theme';

import { DraftsSentLayers } from './DraftsSentLayers';

let mockPathname = '/n';
const mockMounts: string[] = [];
jest.mock('expo-router', () => ({ usePathname: () => mockPathname, useRouter: () => ({ replace: jest.fn(), back: jest.fn(), canGoBack: () => false }), useIsFocused: () => true }));

function MockCounted({ name }: { name: string }) {
  useEffect(() => {
    mockMounts.push(name);
  }, [name]);
  return <Text testID={`list-${name}`}>{name}</Text>;
}
jest.mock('./DraftsList', () => ({ DraftsList: ({ path }: { path: string }) => <MockCounted name={`drafts ${path}`} /> }));
jest.mock('@/components/Tasks', () => ({ SentList: () => <MockCounted name="sent" /> }));

const drawn = (testID: string) => {
  let node: HTMLElement | null = screen.queryByTestId(testID);
  if (!node) return false;
  for (; node; node = node.parentElement) if (getComputedStyle(node).display === 'none') return false;
  return true;
};

test('each list stays mounted once opened, only the chosen one is drawn, and a room opened from it stands over the frame', () => {
  const stack = <Text testID="stack-page">room</Text>;
  const tree = () => (
    <ThemeProvider theme={lightTheme}>
      <NativeThemeProvider theme={lightTheme}>
        <DraftsSentLayers>{stack}</DraftsSentLayers>
      </NativeThemeProvider>
    </ThemeProvider>
  );
  const view = render(tree());
  const at = (pathname: string) => {
    mockPathname = pathname;
    view.rerender(tree());
  };
  expect(screen.queryByTestId('drafts-sent-frame')).toBeNull();

  at('/n/drafts');
  expect([drawn('list-drafts /n/drafts'), drawn('stack-page')]).toEqual([true, false]);
  at('/n/sent');
  expect([drawn('list-drafts /n/drafts'), drawn('list-sent')]).toEqual([false, true]);
  at('/n/r/room-1');
  expect([drawn('list-sent'), drawn('stack-page')]).toEqual([false, true]);
  at('/n/drafts');
  expect(drawn('list-drafts /n/drafts')).toBe(true);
  // Nothing was mounted twice.
  expect(mockMounts).toEqual(['drafts /n/drafts', 'sent']);
});
