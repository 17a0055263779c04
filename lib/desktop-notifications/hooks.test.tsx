import { act, renderHook, waitFor } from '@testing-library/react';

import { getDesktopNotificationContext } from '@/lib/notifications';
import { DesktopNotificationPermissionPromptedStore } from '@/lib/storage';

import { DESKTOP_NOTIFICATION_CLICKED_EVENT } from './constants';
import { useDesktopNotificationBridge, useDesktopNotificationPermissionPrompt, useDesktopNotificationSource } from './hooks';

jest.mock('expo-router', () => ({ router: { push: jest.fn(), replace: jest.fn() } }));

const mockPush = jest.requireMock('expo-router').router.push as jest.Mock;

// The shell's bridge as the page sees it: commands answered from a table, events delivered by the test.
function fakeShell(answers: Record<string, (args: unknown) => unknown> = {}) {
  const calls: { command: string; args: unknown }[] = [];
  const listeners = new Map<string, (event: { event: string; id: number; payload: unknown }) => void>();
  const stopped: string[] = [];
  let holdListen: Promise<void> | undefined;
  const bridge = {
    invoke: jest.fn(async (command: string, args?: unknown) => {
      calls.push({ command, args });
      const answer = answers[command];
      if (!answer) throw new Error(`command ${command} not found`);
      return answer(args);
    }),
    listen: jest.fn(async (event: string, handler: (event: { event: string; id: number; payload: unknown }) => void) => {
      if (holdListen) await holdListen;
      listeners.set(event, handler);
      return async () => {
        stopped.push(event);
        listeners.delete(event);
      };
    }),
  };
  (window as unknown as { __CORVESSA__: unknown }).__CORVESSA__ = bridge;
  return {
    calls,
    stopped,
    commands: (name: string) => calls.filter((c) => c.command === name),
    emit: (event: string, payload: unknown) => listeners.get(event)?.({ event, id: 1, payload }),
    listening: (event: string) => listeners.has(event),
    holdListen(until: Promise<void>) {
      holdListen = until;
    },
  };
}

afterEach(() => {
  delete (window as { __CORVESSA__?: unknown }).__CORVESSA__;
  DesktopNotificationPermissionPromptedStore.removeItem();
  jest.clearAllMocks();
});

describe('useDesktopNotificationBridge', () => {
  const windowAnswers = { 'plugin:window|show': () => null, 'plugin:window|set_focus': () => null };

  test.each([
    ['a route of the app', '/n?data=%7B%22id%22%3A%22n1%22%7D', '/n?data=%7B%22id%22%3A%22n1%22%7D'],
    ['an empty text', '', '/n'],
    ['a protocol-relative address', '//evil.example/n', '/n'],
    ['another site', 'https://evil.example/', '/n'],
    ['a backslash path', '/\\evil.example', '/n'],
    ['no text', 42, '/n'],
  ])('a click with %s shows and focuses the window, then pushes the route', async (_name, payload, expected) => {
    const shell = fakeShell(windowAnswers);
    renderHook(() => useDesktopNotificationBridge());
    await waitFor(() => expect(shell.listening(DESKTOP_NOTIFICATION_CLICKED_EVENT)).toBe(true));
    act(() => shell.emit(DESKTOP_NOTIFICATION_CLICKED_EVENT, payload));
    await waitFor(() => expect(mockPush).toHaveBeenCalledWith(expected));
    expect(shell.calls.map((c) => c.command)).toEqual(['plugin:window|show', 'plugin:window|set_focus']);
  });

  test('a window that cannot be shown or focused does not stop the navigation', async () => {
    const shell = fakeShell({});
    renderHook(() => useDesktopNotificationBridge());
    await waitFor(() => expect(shell.listening(DESKTOP_NOTIFICATION_CLICKED_EVENT)).toBe(true));
    act(() => shell.emit(DESKTOP_NOTIFICATION_CLICKED_EVENT, '/n'));
    await waitFor(() => expect(mockPush).toHaveBeenCalledWith('/n'));
  });

  test('a listener registered after the unmount is removed at once', async () => {
    const shell = fakeShell(windowAnswers);
    let release!: () => void;
    shell.holdListen(new Promise<void>((r) => (release = r)));
    const { unmount } = renderHook(() => useDesktopNotificationBridge());
    unmount();
    release();
    await waitFor(() => expect(shell.stopped).toEqual([DESKTOP_NOTIFICATION_CLICKED_EVENT]));
    expect(shell.listening(DESKTOP_NOTIFICATION_CLICKED_EVENT)).toBe(false);
  });

  test('in a browser nothing listens', async () => {
    renderHook(() => useDesktopNotificationBridge());
    await act(() => new Promise((r) => setTimeout(r, 0)));
    expect(mockPush).not.toHaveBeenCalled();
  });
});

describe('useDesktopNotificationPermissionPrompt', () => {
  test('the first run asks once with a test toast; the mark is set before, so a refusal is not asked again', async () => {
    const consoleError = jest.spyOn(console, 'error').mockImplementation(() => {});
    const shell = fakeShell({ request_desktop_notification_permission: () => false });
    const first = renderHook(() => useDesktopNotificationPermissionPrompt());
    expect(DesktopNotificationPermissionPromptedStore.getItem()).toBe(true);
    await waitFor(() =>
      expect(consoleError).toHaveBeenCalledWith('[useDesktopNotificationPermissionPrompt]', expect.objectContaining({ message: 'desktop notification permission not granted' })),
    );
    first.unmount();
    renderHook(() => useDesktopNotificationPermissionPrompt());
    await act(() => new Promise((r) => setTimeout(r, 0)));
    expect(shell.commands('request_desktop_notification_permission')).toHaveLength(1);
    expect(shell.commands('show_desktop_notification')).toHaveLength(0);
    consoleError.mockRestore();
  });

  test('granted: the test toast carries the set-up text and no route', async () => {
    const shell = fakeShell({ request_desktop_notification_permission: () => true, show_desktop_notification: () => true });
    renderHook(() => useDesktopNotificationPermissionPrompt());
    await waitFor(() => expect(shell.commands('show_desktop_notification')).toHaveLength(1));
    expect(shell.commands('show_desktop_notification')[0].args).toEqual({
      notification: { title: 'Corvessa', body: 'You are all set up to receive notifications', href: '' },
    });
  });

  test('in a browser nothing is asked and nothing is marked', () => {
    renderHook(() => useDesktopNotificationPermissionPrompt());
    expect(DesktopNotificationPermissionPromptedStore.getItem()).toBeUndefined();
  });
});

describe('useDesktopNotificationSource', () => {
  test('inside the shell the stream finds the desktop while the hook is mounted', () => {
    fakeShell();
    const { unmount } = renderHook(() => useDesktopNotificationSource());
    expect(getDesktopNotificationContext()).toBeDefined();
    unmount();
    expect(getDesktopNotificationContext()).toBeUndefined();
  });
});
