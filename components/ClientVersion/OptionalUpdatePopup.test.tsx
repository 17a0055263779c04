import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import React from 'react';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { NetworkStatusPopup } from '@/components/Layout/NetworkStatus';
import { connectivity } from '@/lib/connectivity';
import { installMatchMedia, setMedia } from '@/lib/theme/testing/media';
import { lightTheme } from '@/lib/theme';

import { OptionalUpdatePopup, UPDATE_POPUP_DISMISSED_VERSION } from './OptionalUpdatePopup';

jest.mock('@/lib/platform', () => ({
  ...jest.requireActual('@/lib/platform'),
  getAppVersion: async () => '1.243.1',
}));

let fetchMock: jest.Mock;
function serve(latest: Record<string, string>, min: Record<string, string> = {}) {
  const data = { authProvider: 'workos', minSupportedVersion: min, latestVersion: latest, updateLinks: { web: { webLink: 'https://corvessa.example/download' } } };
  fetchMock = jest.fn(async () => ({ status: 200, ok: true, json: async () => ({ data }) }));
  global.fetch = fetchMock as unknown as typeof fetch;
}

function show(withNetworkPopup = false) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <ThemeProvider theme={lightTheme}>
      <NativeThemeProvider theme={lightTheme}>
        <QueryClientProvider client={client}>
          {withNetworkPopup ? <NetworkStatusPopup /> : null}
          <OptionalUpdatePopup />
        </QueryClientProvider>
      </NativeThemeProvider>
    </ThemeProvider>,
  );
}

const popup = () => screen.queryByRole('dialog', { name: 'Update available' });
const settle = () => act(async () => void (await new Promise((r) => setTimeout(r, 0))));

beforeAll(installMatchMedia);
beforeEach(() => {
  localStorage.clear();
  setMedia({ width: 1280 });
  delete (window as unknown as { __CORVESSA__?: unknown }).__CORVESSA__;
});

describe('optional-update pop-up', () => {
  it('offers a newer browser build: "Update" opens its link, "Later" hides it until a newer one', async () => {
    serve({ web: '1.250.0' });
    const open = jest.spyOn(window, 'open').mockImplementation(() => ({}) as Window);
    const first = show();
    await waitFor(() => expect(popup()).toBeTruthy());
    fireEvent.click(screen.getByRole('button', { name: 'Update' }));
    await waitFor(() => expect(open).toHaveBeenCalledWith('https://corvessa.example/download', '_blank', 'noopener,noreferrer'));
    open.mockRestore();

    fireEvent.click(screen.getByRole('button', { name: 'Later' }));
    expect(popup()).toBeNull();
    expect(JSON.parse(localStorage.getItem(UPDATE_POPUP_DISMISSED_VERSION)!)).toBe('1.250.0');
    first.unmount();

    show().unmount();
    await settle();
    expect(popup()).toBeNull();

    serve({ web: '1.251.0' });
    show();
    await waitFor(() => expect(popup()).toBeTruthy());
  });

  it.each([
    ['the build is current', { web: '1.243.1' }, {}],
    ['only other platforms are newer', { windows: '9.0.0', macos: '9.0.0' }, {}],
    ['an update is required instead', { web: '1.250.0' }, { web: '1.244.0' }],
  ])('stays hidden when %s', async (_, latest, min) => {
    serve(latest, min);
    show();
    await waitFor(() => expect(fetchMock).toHaveBeenCalled());
    await settle();
    expect(popup()).toBeNull();
  });

  it('never asks or shows inside the desktop shell', async () => {
    (window as unknown as { __CORVESSA__: unknown }).__CORVESSA__ = {};
    serve({ web: '9.0.0', windows: '9.0.0' });
    show();
    await settle();
    expect(fetchMock).not.toHaveBeenCalled();
    expect(popup()).toBeNull();
  });

  it.each([
    ['top centre on small screens', 600, { top: '8px', left: '0px', right: '0px' }],
    // beside the 72 px navigation rail, so its help and profile buttons stay uncovered
    ['bottom left beside the rail otherwise', 1280, { bottom: '16px', left: '88px' }],
  ])('sits %s', async (_, width, place) => {
    setMedia({ width });
    serve({ web: '1.250.0' });
    show();
    await waitFor(() => expect(popup()).toBeTruthy());
    const frame = getComputedStyle(popup()!.parentElement!);
    expect(frame.position).toBe('fixed');
    for (const [side, value] of Object.entries(place)) expect(frame.getPropertyValue(side)).toBe(value);
    const box = getComputedStyle(popup()!);
    expect([box.width, box.maxWidth]).toEqual(['440px', 'calc(100vw - 16px)']);
  });

  describe('beside the network pop-up on a wide screen', () => {
    // jsdom lays nothing out: the network pop-up (role alert) is given a height and its resize reported by hand.
    const NETWORK_POPUP_HEIGHT = 96;
    const observed = new Set<Element>();
    let notify: ((entries: { target: Element }[]) => void) | undefined;
    const reportLayout = () => act(async () => {
      notify?.([...observed].map((target) => ({ target })));
      await new Promise((r) => setTimeout(r, 0));
    });

    beforeAll(() => {
      (window as unknown as { ResizeObserver: unknown }).ResizeObserver = class {
        constructor(callback: (entries: { target: Element }[]) => void) {
          notify = callback;
        }
        observe(node: Element) {
          observed.add(node);
        }
        unobserve(node: Element) {
          observed.delete(node);
        }
        disconnect() {}
      };
      Object.defineProperty(HTMLElement.prototype, 'offsetHeight', {
        configurable: true,
        get(this: HTMLElement) {
          return this.getAttribute('role') === 'alert' ? NETWORK_POPUP_HEIGHT : 0;
        },
      });
    });
    afterAll(() => {
      delete (window as unknown as { ResizeObserver?: unknown }).ResizeObserver;
      delete (HTMLElement.prototype as unknown as { offsetHeight?: number }).offsetHeight;
    });
    afterEach(() => act(() => connectivity.setDeviceOnline(true)));

    const updateBottom = () => getComputedStyle(popup()!.parentElement!).getPropertyValue('bottom');

    it('stacks above it while it shows and returns to the corner once it is gone', async () => {
      serve({ web: '1.250.0' });
      show(true);
      await waitFor(() => expect(popup()).toBeTruthy());
      expect(updateBottom()).toBe('16px');

      act(() => connectivity.setDeviceOnline(false));
      expect(screen.getByText('No connection.')).toBeTruthy();
      await reportLayout();
      // corner margin + the network pop-up + the gap between the two
      expect(updateBottom()).toBe(`${16 + NETWORK_POPUP_HEIGHT + 8}px`);

      fireEvent.click(screen.getByLabelText('Close'));
      await waitFor(() => expect(screen.queryByRole('alert')).toBeNull());
      expect(updateBottom()).toBe('16px');
    });
  });
});
