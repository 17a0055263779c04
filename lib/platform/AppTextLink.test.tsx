import React from 'react';
import { fireEvent, render, screen } from '@testing-library/react';
import { router } from 'expo-router';
import { ThemeProvider } from 'styled-components/native';

import { lightTheme } from '@/lib/theme/tokens';

import { AppTextLink } from './AppTextLink';
import { APP_ORIGINS, APP_SCHEME } from './index';

// The router's Link as a plain anchor, so the test sees whether the default navigation was cancelled.
jest.mock('expo-router', () => {
  const ReactMock = jest.requireActual('react') as typeof React;
  return {
    router: { push: jest.fn(), replace: jest.fn() },
    Link: ({ href, onPress, children }: { href: string; onPress: (e: unknown) => void; children: React.ReactNode }) =>
      ReactMock.createElement('a', { href, onClick: onPress }, children),
  };
});
jest.mock('@/lib/desktop', () => ({
  ...jest.requireActual('@/lib/desktop'),
  loadDesktopOpener: async () => jest.requireActual('@/lib/desktop/opener'),
}));

const opened: string[] = [];
const appUrl = APP_ORIGINS[APP_ORIGINS.length - 1];

function press(href: string, onPress = jest.fn()) {
  render(
    <ThemeProvider theme={lightTheme}>
      <AppTextLink href={href} onPress={onPress}>
        link
      </AppTextLink>
    </ThemeProvider>,
  );
  const event = new MouseEvent('click', { bubbles: true, cancelable: true });
  fireEvent(screen.getByText('link'), event);
  return { cancelled: event.defaultPrevented, onPress };
}

const flush = () => new Promise((r) => setTimeout(r, 0));

beforeEach(() => {
  opened.length = 0;
  jest.clearAllMocks();
});
afterEach(() => {
  delete (window as unknown as { __CORVESSA__?: unknown }).__CORVESSA__;
});

function enterShell() {
  (window as unknown as { __CORVESSA__: unknown }).__CORVESSA__ = {
    invoke: async (_cmd: string, args: { url: string }) => void opened.push(args.url),
  };
}

test.each([
  // href, in the shell, cancelled, navigated to, opened in the system browser
  [`${APP_ORIGINS[0]}/h/1`, false, true, '/h/1', []],
  ['https://elsewhere.example/x', false, false, null, []],
  ['https://elsewhere.example/x', true, true, null, ['https://elsewhere.example/x']],
  [`${APP_SCHEME}://connect/slack`, true, true, null, [`${appUrl}/connect/slack`]],
  ['/h/2', true, false, null, []],
])('%s (in the shell: %s)', async (href, inShell, cancelled, navigated, expectOpened) => {
  if (inShell) enterShell();
  const open = jest.spyOn(window, 'open').mockImplementation(() => null);
  const result = press(href);
  await flush();
  expect(result.cancelled).toBe(cancelled);
  if (navigated) expect(router.push).toHaveBeenCalledWith(navigated);
  else expect(router.push).not.toHaveBeenCalled();
  expect(opened).toEqual(expectOpened);
  expect(result.onPress).toHaveBeenCalledTimes(1);
  open.mockRestore();
});
