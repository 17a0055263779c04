import { act, fireEvent, render, screen } from '@testing-library/react';
import React from 'react';
import { ThemeProvider } from 'styled-components/native';

import { EPlatform } from '@/lib/platform';
import { lightTheme } from '@/lib/theme';

import {
  OPEN_IN_APP_BANNER_DISMISSED_KEY,
  OPEN_IN_APP_BANNER_ID,
  OpenInAppBanner,
  parseDismissedAt,
  shouldShowOpenInAppBanner,
  type OpenInAppBannerInput,
} from './OpenInAppBanner';

let mockPathname = '/h';
jest.mock('expo-router', () => ({ usePathname: () => mockPathname, router: { push: jest.fn(), replace: jest.fn() } }));

const mockEnsureDownload = jest.fn();
jest.mock('@/lib/client-version/downloads', () => ({
  useAppDownloads: () => ({ download: null, isLoading: false, handleDownload: jest.fn(), ensureDownload: mockEnsureDownload }),
}));

const mockTryOpenNativeApp = jest.fn();
const mockOpenExternalUrl = jest.fn();
jest.mock('@/lib/platform/appLinks', () => ({
  tryOpenNativeApp: (...args: unknown[]) => mockTryOpenNativeApp(...args),
  openExternalUrl: (...args: unknown[]) => mockOpenExternalUrl(...args),
}));

let mockInShell = false;
let mockMobileOS: EPlatform | undefined = EPlatform.Android;
jest.mock('@/lib/platform/shell', () => ({
  ...jest.requireActual('@/lib/platform/shell'),
  isInDesktopShell: () => mockInShell,
  getMobileBrowserOS: () => mockMobileOS,
}));

const NOW = 1_760_000_000_000;
const DAY = 86_400_000;

describe('shouldShowOpenInAppBanner', () => {
  const base: OpenInAppBannerInput = { inDesktopShell: false, mobileOS: EPlatform.Android, host: 'localhost', pathname: '/h', dismissedAt: null, now: NOW };

  it.each<[string, Partial<OpenInAppBannerInput>, boolean]>([
    ['an Android browser on a service host → shown', {}, true],
    ['inside the desktop shell → hidden', { inDesktopShell: true }, false],
    ['an iPhone browser → hidden', { mobileOS: EPlatform.Ios }, false],
    ['a desktop browser → hidden', { mobileOS: undefined }, false],
    ['a host outside the list → hidden', { host: 'evil.example' }, false],
    ['the other loopback host → shown', { host: '127.0.0.1' }, true],
    ['a web-only route (connect) → hidden', { pathname: '/connect/microsoft' }, false],
    ['a web-only route (evidence) → hidden', { pathname: '/evidence/r1/s1' }, false],
    ['a route that only starts like a web-only one → shown', { pathname: '/connector' }, true],
    ['dismissedAt missing → shown', { dismissedAt: null }, true],
    ['dismissedAt garbage → shown', { dismissedAt: 'yesterday' }, true],
    ['dismissedAt empty → shown', { dismissedAt: '' }, true],
    ['dismissedAt as JSON → shown', { dismissedAt: '{"at":1}' }, true],
    ['dismissed 6 days ago → hidden', { dismissedAt: String(NOW - 6 * DAY) }, false],
    ['dismissed just under 7 days ago → hidden', { dismissedAt: String(NOW - 7 * DAY + 1) }, false],
    ['dismissed exactly 7 days ago → shown', { dismissedAt: String(NOW - 7 * DAY) }, true],
    ['dismissed 8 days ago → shown', { dismissedAt: String(NOW - 8 * DAY) }, true],
    ['a dismissal time in the future → shown', { dismissedAt: String(NOW + DAY) }, true],
  ])('%s', (_case, change, expected) => {
    expect(shouldShowOpenInAppBanner({ ...base, ...change })).toBe(expected);
  });

  it('reads only plain numbers as a dismissal time', () => {
    expect([parseDismissedAt('1700000000000'), parseDismissedAt(' 12 '), parseDismissedAt('12abc'), parseDismissedAt('-5'), parseDismissedAt('NaN')]).toEqual([
      1700000000000,
      12,
      undefined,
      undefined,
      undefined,
    ]);
  });
});

describe('OpenInAppBanner', () => {
  const renderBanner = () =>
    render(
      <ThemeProvider theme={lightTheme}>
        <OpenInAppBanner />
      </ThemeProvider>,
    );

  beforeEach(() => {
    localStorage.clear();
    mockPathname = '/h';
    mockInShell = false;
    mockMobileOS = EPlatform.Android;
    mockTryOpenNativeApp.mockReset();
    mockOpenExternalUrl.mockReset().mockResolvedValue(undefined);
    mockEnsureDownload.mockReset();
  });

  it('shows the bar with its texts and id, and works the rule out again when the path changes', () => {
    const { rerender } = renderBanner();
    expect(screen.getByText('Open in Corvessa')).toBeTruthy();
    expect(screen.getByText('Get the full experience in the app.')).toBeTruthy();
    expect(document.getElementById(OPEN_IN_APP_BANNER_ID)).not.toBeNull();

    mockPathname = '/connect/microsoft';
    rerender(
      <ThemeProvider theme={lightTheme}>
        <OpenInAppBanner />
      </ThemeProvider>,
    );
    expect(screen.queryByText('Open in Corvessa')).toBeNull();
  });

  it('stays away on desktop browsers and in the shell', () => {
    mockMobileOS = undefined;
    renderBanner().unmount();
    mockMobileOS = EPlatform.Android;
    mockInShell = true;
    renderBanner();
    expect(screen.queryByText('Open in Corvessa')).toBeNull();
  });

  it('"Dismiss" stores the time as text and hides the bar; a fresh page then keeps it hidden', () => {
    jest.spyOn(Date, 'now').mockReturnValue(NOW);
    try {
      const first = renderBanner();
      fireEvent.click(screen.getByRole('button', { name: 'Dismiss' }));
      expect(localStorage.getItem(OPEN_IN_APP_BANNER_DISMISSED_KEY)).toBe(String(NOW));
      expect(screen.queryByText('Open in Corvessa')).toBeNull();
      first.unmount();
      renderBanner();
      expect(screen.queryByText('Open in Corvessa')).toBeNull();
    } finally {
      jest.restoreAllMocks();
    }
  });

  it('"Dismiss" still hides the bar when storage refuses the write', () => {
    const setItem = jest.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('QuotaExceededError');
    });
    try {
      renderBanner();
      fireEvent.click(screen.getByRole('button', { name: 'Dismiss' }));
      expect(screen.queryByText('Open in Corvessa')).toBeNull();
    } finally {
      setItem.mockRestore();
    }
  });

  it('"Open" tries the app for the current path and query, and falls back to the store download', async () => {
    window.history.replaceState(null, '', '/h/room-1?tab=files');
    mockTryOpenNativeApp.mockResolvedValue('none');
    mockEnsureDownload.mockResolvedValue({ label: 'Get it on Google Play', url: 'https://play.example/app' });
    renderBanner();
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Open' }));
    });
    expect(mockTryOpenNativeApp).toHaveBeenCalledWith('/h/room-1?tab=files');
    expect(mockOpenExternalUrl).toHaveBeenCalledWith('https://play.example/app', { forceExternal: true });
  });

  it.each([
    ['the app opened', 'opened', { label: 'x', url: 'https://play.example/app' }],
    ['no download is known', 'none', null],
  ])('"Open" opens no store page when %s', async (_case, outcome, download) => {
    mockTryOpenNativeApp.mockResolvedValue(outcome);
    mockEnsureDownload.mockResolvedValue(download);
    renderBanner();
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Open' }));
    });
    expect(mockOpenExternalUrl).not.toHaveBeenCalled();
  });
});
