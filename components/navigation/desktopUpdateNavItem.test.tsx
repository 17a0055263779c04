import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import React from 'react';
import { SafeAreaProvider } from 'react-native-safe-area-context';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { hideToast, toastStore } from '@/components/kit';
import { OverlayHostProvider, PortalProvider, PROTECTED_OVERLAY_PROVIDER_NAME } from '@/components/overlays';
import { installFakeUpdater, type FakeUpdater } from '@/lib/desktop/testing/fakeUpdater';
import { installMatchMedia } from '@/lib/theme/testing/media';
import { lightTheme } from '@/lib/theme';

import { DesktopUpdateNavItem, resetDesktopUpdateCalloutForTests } from './DesktopUpdateNavItem';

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

const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));
let shell: FakeUpdater | undefined;

async function renderItem(version: string | null) {
  shell = installFakeUpdater();
  shell.nextVersion = version;
  const view = render(
    <Host>
      <DesktopUpdateNavItem />
    </Host>,
  );
  await waitFor(() => expect(shell!.commands('plugin:updater|check')).toBe(1));
  await settle();
  return view;
}

const button = () => screen.getByTestId('desktop-update-button');

beforeAll(installMatchMedia);
beforeEach(() => resetDesktopUpdateCalloutForTests());
afterEach(() => {
  shell?.remove();
  shell = undefined;
  hideToast();
  jest.restoreAllMocks();
});

test('outside the shell the item renders nothing', async () => {
  const { container } = render(
    <Host>
      <DesktopUpdateNavItem />
    </Host>,
  );
  await settle();
  expect(container.textContent).toBe('');
  expect(screen.queryByTestId('desktop-update-button')).toBeNull();
});

test('in the shell with no update the item renders nothing', async () => {
  await renderItem(null);
  expect(screen.queryByTestId('desktop-update-button')).toBeNull();
});

test('an available update shows the item and its callout; closing the callout lasts across mounts', async () => {
  const first = await renderItem('2.4.0');
  expect(button().getAttribute('aria-label')).toBe('Update to version 2.4.0 and restart');
  const callout = screen.getByTestId('desktop-update-callout');
  expect(callout.getAttribute('role')).toBe('alert');
  expect(callout.textContent).toContain('Update available');
  expect(callout.textContent).toContain('Version 2.4.0 is ready to install.');
  fireEvent.click(screen.getByRole('button', { name: 'Close' }));
  expect(screen.queryByTestId('desktop-update-callout')).toBeNull();
  expect(button()).toBeTruthy();
  first.unmount();
  shell?.remove();

  await renderItem('2.4.0');
  expect(button()).toBeTruthy();
  expect(screen.queryByTestId('desktop-update-callout')).toBeNull();
});

test('"Update" starts the install: the item is busy, shows progress, and a double press starts one install', async () => {
  await renderItem('2.4.0');
  fireEvent.click(screen.getByRole('button', { name: 'Update' }));
  fireEvent.click(button());
  await settle();
  expect(shell!.commands('plugin:updater|download_and_install')).toBe(1);
  expect(screen.queryByTestId('desktop-update-callout')).toBeNull();
  expect(button().getAttribute('aria-busy')).toBe('true');
  expect(button().getAttribute('aria-disabled')).toBe('true');
  expect(button().getAttribute('aria-label')).toBe('Installing update…');

  act(() => shell!.download()!.send({ event: 'Started', data: { contentLength: 200 } }));
  act(() => shell!.download()!.send({ event: 'Progress', data: { chunkLength: 50 } }));
  expect(button().getAttribute('aria-label')).toBe('Downloading update… 25%');
  act(() => shell!.download()!.send({ event: 'Progress', data: { chunkLength: 150 } }));
  expect(button().getAttribute('aria-label')).toBe('Installing update…');
  act(() => shell!.download()!.finish());
  await settle();
  expect(shell!.commands('plugin:process|restart')).toBe(1);
});

test('a failed install logs, raises the error toast and offers the update again', async () => {
  const error = jest.spyOn(console, 'error').mockImplementation(() => undefined);
  await renderItem('2.4.0');
  fireEvent.click(button());
  await settle();
  act(() => shell!.download()!.fail('signature mismatch'));
  await settle();
  expect(error).toHaveBeenCalledWith('Desktop update failed:', new Error('signature mismatch'));
  expect(toastStore.list().map((toast) => [toast.type, toast.title])).toEqual([['error', "Couldn't install the update. Try again later."]]);
  expect(button().getAttribute('aria-label')).toBe('Update to version 2.4.0 and restart');
  expect(button().getAttribute('aria-busy')).not.toBe('true');
});
