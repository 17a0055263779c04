import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { render, screen } from '@testing-library/react';
import React from 'react';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { lightTheme } from '@/lib/theme';

import { SessionHeader, sessionHeaderTitle } from './SessionHeader';
import { sentCardTarget } from './SentList';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1', appUrl: 'https://app.test' } }));
let history = false;
const mockRouter = { push: jest.fn(), replace: jest.fn(), back: jest.fn(), canGoBack: () => history };
jest.mock('expo-router', () => ({ useRouter: () => mockRouter }));

function renderHeader(props: React.ComponentProps<typeof SessionHeader>) {
  const client = new QueryClient();
  return render(
    <QueryClientProvider client={client}>
      <ThemeProvider theme={lightTheme}>
        <NativeThemeProvider theme={lightTheme}>
          <SessionHeader {...props} />
        </NativeThemeProvider>
      </ThemeProvider>
    </QueryClientProvider>,
  );
}

describe('session header', () => {
  it.each([
    [null, 'Plan', false, 'Sessions'],
    ['s1', '  ', false, 'Session'],
    ['s1', 'Plan', false, 'Session · Plan'],
    ['s1', 'Plan', true, 'Plan'],
  ])('session %s titled %j (small %s) reads %j', (sessionId, title, small, shown) => {
    expect(sessionHeaderTitle(sessionId, title, small)).toBe(shown);
  });

  it.each([
    ['a paused session waiting for input', { state: 'paused', needsInput: true, connected: true }, 'Needs Input'],
    ['a session being read', { state: 'running', loading: true, connected: true }, 'Loading session…'],
    ['a dropped gateway, whatever the state', { state: 'paused', needsInput: true, loading: true, connected: false }, 'Reconnecting… Controls are unavailable.'],
  ])('shows %s', (_name, props, text) => {
    renderHeader({ sessionId: 's1', title: 'Plan', ...props });
    const status = screen.getByTestId('session-header-status');
    expect(status.textContent || status.querySelector('[aria-label]')?.getAttribute('aria-label')).toBe(text);
  });

  it('goes back when there is history, else replaces the route with the list', () => {
    history = false;
    const { unmount } = renderHeader({ sessionId: 's1', connected: true });
    screen.getByText('Back to sessions').click();
    expect(mockRouter.replace).toHaveBeenCalledWith('/sessions');
    unmount();
    history = true;
    renderHeader({ sessionId: 's1', connected: true });
    screen.getByText('Back').click();
    expect(mockRouter.back).toHaveBeenCalled();
  });

  it('opens the original message in its thread when it is a reply', () => {
    renderHeader({ sessionId: 's1', connected: true, origin: { channelId: 'r1', triggeringMessageId: 'm2', threadRootId: 'm1' } });
    screen.getByText('Go to original message').click();
    expect(String(mockRouter.push.mock.calls.at(-1)?.[0])).toMatch(/^\/h\/r1\?messageId=m2&threadRootId=m1&main=replies&/);
  });
});

describe('sent cards', () => {
  it.each([
    ['a message in a room', { id: 'a', channelId: 'r1', messageId: 'm1' }, /^\/n\/r\/r1\?messageId=m1&.*returnTo=%2Fn%2Fsent&returnFrom=main/],
    ['a shared document', { id: 'a', shareId: 'sh', messageId: 'm1' }, /^\/s\/sh\?conversation=document&shareMessageId=m1&returnTo=%2Fn%2Fsent$/],
    ['neither: stays on the list', { id: 'a', sessionId: 's1', privateRun: true }, null],
  ])('%s', (_name, item, route) => {
    const target = sentCardTarget(item);
    if (route === null) expect(target).toBeNull();
    else expect(target).toMatch(route);
  });
});
