import React from 'react';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { SafeAreaProvider } from 'react-native-safe-area-context';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { installMatchMedia } from '@/lib/theme/testing/media';
import { lightTheme } from '@/lib/theme';

import { UpdateRequiredModal } from './UpdateRequiredModal';

const mockDesktop = { version: '1.243.1', openUrl: jest.fn(async (_url: string) => undefined) };
jest.mock('@/lib/desktop', () => ({
  loadDesktopApp: async () => ({ getVersion: async () => mockDesktop.version }),
  loadDesktopOpener: async () => ({ openUrl: (url: string) => mockDesktop.openUrl(url) }),
}));

const WINDOWS_UA = 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/605.1.15 (KHTML, like Gecko)';
const MAC_UA = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15 (KHTML, like Gecko)';

let fetchMock: jest.Mock;
function serve(data: unknown) {
  fetchMock = jest.fn(async () => ({ status: 200, ok: true, json: async () => ({ data }) }));
  global.fetch = fetchMock as unknown as typeof fetch;
}

function setShell(inShell: boolean, ua = WINDOWS_UA) {
  Object.defineProperty(window.navigator, 'userAgent', { value: ua, configurable: true });
  if (inShell) (window as unknown as { __CORVESSA__: unknown }).__CORVESSA__ = {};
  else delete (window as unknown as { __CORVESSA__?: unknown }).__CORVESSA__;
}

function show() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const metrics = { frame: { x: 0, y: 0, width: 1024, height: 768 }, insets: { top: 0, left: 0, right: 0, bottom: 0 } };
  render(
    <SafeAreaProvider initialMetrics={metrics}>
      <ThemeProvider theme={lightTheme}>
        <NativeThemeProvider theme={lightTheme}>
          <QueryClientProvider client={client}>
            <UpdateRequiredModal />
          </QueryClientProvider>
        </NativeThemeProvider>
      </ThemeProvider>
    </SafeAreaProvider>,
  );
}

const record = (min: Record<string, string>, links: Record<string, unknown> = {}) => ({
  authProvider: 'workos',
  minSupportedVersion: min,
  latestVersion: { windows: '1.250.0' },
  updateLinks: links,
});

beforeAll(installMatchMedia);
beforeEach(() => {
  mockDesktop.version = '1.243.1';
  mockDesktop.openUrl.mockReset();
  mockDesktop.openUrl.mockResolvedValue(undefined);
  setShell(true);
});
afterAll(() => setShell(false));

async function settled() {
  await waitFor(() => expect(fetchMock).toHaveBeenCalled());
  await act(async () => new Promise((resolve) => setTimeout(resolve, 20)));
}

describe('update required', () => {
  it.each([
    ['equal to the minimum', '1.243.1', { windows: '1.243.1' }, false],
    ['below the minimum', '1.243.1', { windows: '1.244.0' }, true],
    ['above the minimum', '1.245.0', { windows: '1.244.0' }, false],
    ['under a minimum for macOS only', '1.0.0', { macos: '9.0.0' }, false],
    ['with a minimum that is not a version', '1.243.1', { windows: 'soon' }, false],
    ['running a version that is not semantic', 'dev-build', { windows: '1.244.0' }, false],
  ])('the Windows client %s', async (_label, running, min, expected) => {
    mockDesktop.version = running;
    serve(record(min));
    show();
    await settled();
    if (expected) {
      expect(await screen.findByText('Update required')).toBeTruthy();
      expect(screen.getByText('A new version of Corvessa is available. Please update to continue using the app.')).toBeTruthy();
      expect(screen.getByText(`Current version: ${running}`)).toBeTruthy();
      expect(screen.getByText(`Required version: ${(min as Record<string, string>).windows}`)).toBeTruthy();
    } else {
      expect(screen.queryByText('Update required')).toBeNull();
    }
  });

  it('cannot be dismissed and has no close control', async () => {
    serve(record({ windows: '2.0.0' }));
    show();
    await screen.findByText('Update required');
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.getByText('Update required')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Close' })).toBeNull();
  });

  it('in a browser no client-version request is made', async () => {
    setShell(false);
    serve(record({ web: '99.0.0', windows: '99.0.0' }));
    show();
    await act(async () => new Promise((resolve) => setTimeout(resolve, 30)));
    expect(fetchMock).not.toHaveBeenCalled();
    expect(screen.queryByText('Update required')).toBeNull();
  });

  it('asks the public endpoint without credentials', async () => {
    serve(record({ windows: '1.0.0' }));
    show();
    await settled();
    const [url, init] = fetchMock.mock.calls[0];
    expect(url).toBe('http://127.0.0.1:3000/api/v1/client-version');
    expect(init.credentials).toBeUndefined();
    expect(init.headers).toBeUndefined();
  });
});

describe('Update now', () => {
  async function press(links: Record<string, unknown>, ua = WINDOWS_UA) {
    setShell(true, ua);
    serve(record({ windows: '2.0.0', macos: '2.0.0' }, links));
    show();
    await screen.findByText('Update required');
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Update now' })));
    await act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
  }

  it('without links does nothing and the dialog stays', async () => {
    await press({});
    expect(mockDesktop.openUrl).not.toHaveBeenCalled();
    expect(screen.getByText('Update required')).toBeTruthy();
  });

  it('opens the deep link, and the web link when the deep link fails', async () => {
    const error = jest.spyOn(console, 'error').mockImplementation(() => undefined);
    mockDesktop.openUrl.mockRejectedValueOnce(new Error('no handler'));
    await press({ windows: { deep_link: 'chat.corvessa://update', web_link: 'https://corvessa.test/download' } });
    expect(mockDesktop.openUrl.mock.calls).toEqual([['chat.corvessa://update'], ['https://corvessa.test/download']]);
    expect(error).toHaveBeenCalledWith('Failed to open deep link:', 'chat.corvessa://update', expect.any(Error));
    error.mockRestore();
  });

  it.each([
    ['a javascript: web link', { web_link: 'javascript:alert(1)' }, []],
    ['a plain http web link', { web_link: 'http://corvessa.test/download' }, []],
    ['a file: deep link', { deep_link: 'file:///etc/passwd', web_link: 'https://corvessa.test/d' }, ['https://corvessa.test/d']],
    ['another app scheme', { deep_link: 'otherapp://x' }, []],
  ])('ignores %s', async (_label, links, opened) => {
    await press({ windows: links });
    expect(mockDesktop.openUrl.mock.calls.map(([url]) => url)).toEqual(opened);
  });

  it('takes the links of the running platform', async () => {
    await press({ windows: { web_link: 'https://corvessa.test/win' }, macos: { web_link: 'https://corvessa.test/mac' } }, MAC_UA);
    expect(mockDesktop.openUrl.mock.calls).toEqual([['https://corvessa.test/mac']]);
  });
});
