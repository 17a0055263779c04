import React from 'react';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { DesktopLoginCancelledError } from '@/lib/identity';
import { isDesktopLoginPending, openDesktopBrowserLogin, setDesktopLoginBindingsForTests } from '@/lib/desktop-flows';

import { DesktopBrowserHandoffPage } from './DesktopBrowserHandoffBoundary';
import { DesktopBrowserLoginPrompt } from './DesktopBrowserLoginPrompt';
import { lightTheme } from '@/lib/theme';

afterEach(() => setDesktopLoginBindingsForTests(undefined));

describe('DesktopBrowserLoginPrompt', () => {
  test('shows while a sign-in is pending; its button cancels the sign-in', async () => {
    setDesktopLoginBindingsForTests(async () => ({ onOpenUrl: async () => () => {}, openUrl: async () => {} }));
    render(
      <ThemeProvider theme={lightTheme}>
        <NativeThemeProvider theme={lightTheme}>
          <DesktopBrowserLoginPrompt />
        </NativeThemeProvider>
      </ThemeProvider>,
    );
    expect(screen.queryByText('Continue sign-in in your browser')).toBeNull();
    let result!: Promise<string>;
    act(() => {
      result = openDesktopBrowserLogin('https://idp.example/authorize?state=s');
    });
    const rejected = result.catch((e: unknown) => e);
    expect(await screen.findByText('Continue sign-in in your browser')).toBeTruthy();
    expect(screen.getByText('Corvessa will open when you finish signing in.')).toBeTruthy();
    fireEvent.click(screen.getByText('Cancel sign-in'));
    expect(await rejected).toBeInstanceOf(DesktopLoginCancelledError);
    expect(isDesktopLoginPending()).toBe(false);
    await waitFor(() => expect(screen.queryByText('Continue sign-in in your browser')).toBeNull());
  });
});

describe('hand-off page', () => {
  test.each([
    ['invalid', 'Sign-in link unavailable', 'Start sign-in again from Corvessa. Your browser needs to allow site storage for this step.', false],
    ['authorize', 'Opening sign-in…', 'Continue signing in with your browser.', false],
    ['callbackError', 'Sign-in wasn’t completed', 'Return to Corvessa to try again.', true],
    ['callback', 'Return to Corvessa', 'The browser sign-in step is complete. You can close this tab after returning to the app.', true],
  ] as const)('the %s view', (view, heading, message, hasReturn) => {
    const url = hasReturn ? 'corvessachat://auth/callback?state=s&code=c' : undefined;
    const { container } = render(<DesktopBrowserHandoffPage view={view} callbackUrl={url} />);
    expect(screen.getByText('Corvessa')).toBeTruthy();
    expect(screen.getAllByText(heading).length).toBeGreaterThan(0);
    expect(screen.getByText(message)).toBeTruthy();
    const link = container.querySelector('a[href^="corvessachat://"]');
    expect(link?.getAttribute('href') ?? null).toBe(url ?? null);
  });

  test('"Close tab" tries to close the window, then says how to close it', () => {
    const close = jest.spyOn(window, 'close').mockImplementation(() => {});
    render(<DesktopBrowserHandoffPage view="authorize" />);
    fireEvent.click(screen.getByText('Close tab'));
    expect(close).toHaveBeenCalled();
    expect(screen.getByText('If this tab stays open, close it using your browser’s tab controls.')).toBeTruthy();
    close.mockRestore();
  });
});
