import { act, renderHook } from '@testing-library/react';

import { useDeepLinkHandler } from './useDeepLinkHandler';
import { useDesktopBackspaceNavigationGuard, useDesktopPastePlainBridge } from './usePastePlain';

jest.mock('expo-router', () => ({ router: { push: jest.fn(), replace: jest.fn() }, Link: () => null }));

const mockDeepLink = { getCurrent: jest.fn(async () => null), onOpenUrl: jest.fn(async () => () => {}) };
let deliverPaste: ((event: { payload: unknown }) => void) | undefined;
let resolveListen: (() => void) | undefined;
const stopPaste = jest.fn();
const mockListen = jest.fn(
  (_event: string, handler: (event: { payload: unknown }) => void) =>
    new Promise<() => void>((resolve) => {
      deliverPaste = handler;
      resolveListen = () => resolve(stopPaste);
    }),
);

jest.mock('@/lib/desktop', () => ({
  ...jest.requireActual('@/lib/desktop'),
  loadDesktopDeepLink: jest.fn(async () => mockDeepLink),
  loadDesktopEvent: jest.fn(async () => ({ listen: mockListen })),
}));

const flush = () => act(() => new Promise((r) => setTimeout(r, 0)));

function enterShell() {
  (window as unknown as { __CORVESSA__: unknown }).__CORVESSA__ = {};
}

afterEach(() => {
  delete (window as unknown as { __CORVESSA__?: unknown }).__CORVESSA__;
  jest.clearAllMocks();
  document.body.innerHTML = '';
});

test('in a browser the hooks read no link, listen to nothing and leave Backspace alone', async () => {
  const { loadDesktopDeepLink, loadDesktopEvent } = jest.requireMock('@/lib/desktop');
  renderHook(() => {
    useDeepLinkHandler();
    useDesktopPastePlainBridge();
    useDesktopBackspaceNavigationGuard();
  });
  await flush();
  expect(loadDesktopDeepLink).not.toHaveBeenCalled();
  expect(loadDesktopEvent).not.toHaveBeenCalled();
  const event = new KeyboardEvent('keydown', { key: 'Backspace', cancelable: true, bubbles: true });
  document.body.dispatchEvent(event);
  expect(event.defaultPrevented).toBe(false);
});

test('in the shell the deep-link hook reads the launch link and listens until unmounted', async () => {
  enterShell();
  const unlisten = jest.fn();
  mockDeepLink.onOpenUrl.mockResolvedValueOnce(unlisten);
  const { unmount } = renderHook(() => useDeepLinkHandler());
  await flush();
  expect(mockDeepLink.getCurrent).toHaveBeenCalledTimes(1);
  expect(mockDeepLink.onOpenUrl).toHaveBeenCalledTimes(1);
  unmount();
  expect(unlisten).toHaveBeenCalledTimes(1);
});

test('in the shell a plain paste reaches the focused field; unmounting before the listener is ready stops it', async () => {
  enterShell();
  (document as unknown as { execCommand: unknown }).execCommand = () => false;
  const first = renderHook(() => useDesktopPastePlainBridge());
  await flush();
  resolveListen!();
  await flush();
  document.body.innerHTML = '<input type="text">';
  const input = document.querySelector('input')!;
  input.focus();
  deliverPaste!({ payload: 'pasted' });
  expect(input.value).toBe('pasted');
  deliverPaste!({ payload: 42 });
  expect(input.value).toBe('pasted');
  first.unmount();
  expect(stopPaste).toHaveBeenCalledTimes(1);

  const second = renderHook(() => useDesktopPastePlainBridge());
  await flush();
  second.unmount();
  resolveListen!();
  await flush();
  expect(stopPaste).toHaveBeenCalledTimes(2);
});

test('in the shell Backspace on the page is cancelled until the guard unmounts', () => {
  enterShell();
  const { unmount } = renderHook(() => useDesktopBackspaceNavigationGuard());
  const press = () => {
    const event = new KeyboardEvent('keydown', { key: 'Backspace', cancelable: true, bubbles: true });
    document.body.dispatchEvent(event);
    return event.defaultPrevented;
  };
  expect(press()).toBe(true);
  unmount();
  expect(press()).toBe(false);
});
