import { act, fireEvent, render, screen } from '@testing-library/react';
import React from 'react';
import { SafeAreaProvider } from 'react-native-safe-area-context';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { OverlayHostProvider, PortalProvider, PROTECTED_OVERLAY_PROVIDER_NAME } from '@/components/overlays';
import { ENV } from '@/lib/config';
import { installMatchMedia } from '@/lib/theme/testing/media';
import { lightTheme } from '@/lib/theme';

import { HelpMenuButton } from './HelpMenu';

const mockDownloads = { download: null as { label: string; url: string } | null, handleDownload: jest.fn() };
jest.mock('@/lib/client-version', () => ({ useAppDownloads: () => mockDownloads }));

function Host({ children }: { children: React.ReactNode }) {
  return (
    <ThemeProvider theme={lightTheme}>
      <NativeThemeProvider theme={lightTheme}>
        <SafeAreaProvider initialMetrics={{ frame: { x: 0, y: 0, width: 1440, height: 900 }, insets: { top: 0, left: 0, right: 0, bottom: 0 } }}>
          <PortalProvider>
            <OverlayHostProvider name={PROTECTED_OVERLAY_PROVIDER_NAME}>{children}</OverlayHostProvider>
          </PortalProvider>
        </SafeAreaProvider>
      </NativeThemeProvider>
    </ThemeProvider>
  );
}

async function openHelp() {
  render(
    <Host>
      <HelpMenuButton />
    </Host>,
  );
  await act(async () => {
    fireEvent.keyDown(screen.getByRole('button', { name: 'Help' }), { key: 'Enter' });
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
  return screen.getAllByRole('menuitem').map((item) => item.textContent);
}

beforeAll(installMatchMedia);
beforeEach(() => {
  jest.clearAllMocks();
  mockDownloads.download = null;
});

describe('the help button', () => {
  it.each([
    ['no download fits this device', null, ['Contact support']],
    ['a download is published for it', { label: 'Download for Windows', url: 'http://svc/downloads/x.exe' }, ['Contact support', 'Download for Windows']],
  ])('opens its menu when %s', async (_name, download, items) => {
    mockDownloads.download = download;
    expect(await openHelp()).toEqual(items);
  });

  it('opens the support address outside the app', async () => {
    const open = jest.spyOn(window, 'open').mockReturnValue(null);
    await openHelp();
    await act(async () => void fireEvent.click(screen.getByRole('menuitem', { name: 'Contact support' })));
    expect(open).toHaveBeenCalledWith(ENV.supportUrl, '_blank', 'noopener,noreferrer');
    open.mockRestore();
  });

  it('starts the download of this device', async () => {
    mockDownloads.download = { label: 'Download for Windows', url: 'http://svc/downloads/x.exe' };
    await openHelp();
    await act(async () => void fireEvent.click(screen.getByRole('menuitem', { name: 'Download for Windows' })));
    expect(mockDownloads.handleDownload).toHaveBeenCalledTimes(1);
  });
});
