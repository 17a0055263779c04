import { renderHook, waitFor } from '@testing-library/react';
import { QueryClient } from '@tanstack/react-query';

import { notificationStreamHandlers } from '@/lib/notifications';
import type { SSEHandlerContext, StreamEventHandler } from '@/lib/notifications-stream';

import { useDesktopNotificationSource } from './hooks';

// From the stream's "notification:new" to the shell's command, through the real bridge bindings: only the
// service's settings and the active account are stood in for.

jest.mock('expo-router', () => ({ router: { push: jest.fn() } }));
jest.mock('./settings', () => ({ getNotificationSettings: jest.fn(async () => ({ canNotifyNow: true })) }));
jest.mock('@/lib/accounts', () => ({ ...jest.requireActual('@/lib/accounts'), getActiveAccountId: () => mockAccount.id }));

const mockAccount = { id: 'acct-1' };

function fakeShell(focused: { now: boolean }) {
  const commands: { command: string; args: unknown }[] = [];
  (window as unknown as { __CORVESSA__: unknown }).__CORVESSA__ = {
    invoke: async (command: string, args?: unknown) => {
      commands.push({ command, args });
      if (command === 'plugin:window|is_focused') return focused.now;
      if (command === 'show_desktop_notification') return true;
      throw new Error(`command ${command} not found`);
    },
  };
  return {
    shown: () => commands.filter((c) => c.command === 'show_desktop_notification'),
    focusAsked: () => commands.filter((c) => c.command === 'plugin:window|is_focused').length,
  };
}

const refresher = { scheduleNotificationsRefresh: jest.fn(), scheduleUnreadRoomListRefresh: jest.fn() };
const handler = notificationStreamHandlers(() => refresher as never).events?.find((e) => e.type === 'notification:new') as StreamEventHandler;
const context = { queryClient: new QueryClient(), isCurrentConnection: () => true } as unknown as SSEHandlerContext;
const event = (id: string) => ({ v: 1, type: 'event', event_type: 'notification:new', payload: { notification: { id, type: 'MENTION', entity_type: 'channel', entity_id: 'r1', title: 'Ada', message: 'hi' } } });

afterEach(() => {
  delete (window as { __CORVESSA__?: unknown }).__CORVESSA__;
});

// What was not shown is told by a later notification that was: the earlier decision needs fewer steps.
const ids = (shown: { args: unknown }[]) => shown.map((c) => JSON.parse(decodeURIComponent((c.args as { notification: { href: string } }).notification.href.slice('/n?data='.length))).id);

test('two stream events for one notification within a minute give one show_desktop_notification; a focused window gives none until it loses the focus', async () => {
  const focused = { now: false };
  const shell = fakeShell(focused);
  renderHook(() => useDesktopNotificationSource());

  handler.handle(event('n-stream-1'), context);
  await waitFor(() => expect(shell.shown()).toHaveLength(1));
  expect(shell.shown()[0].args).toEqual({ notification: { title: 'Ada', body: 'hi', href: expect.stringMatching(/^\/n\?data=/) } });
  handler.handle(event('n-stream-1'), context);
  handler.handle(event('n-marker-1'), context);
  await waitFor(() => expect(ids(shell.shown())).toEqual(['n-stream-1', 'n-marker-1']));

  focused.now = true;
  const asked = shell.focusAsked();
  handler.handle(event('n-stream-2'), context);
  await waitFor(() => expect(shell.focusAsked()).toBe(asked + 1));
  focused.now = false;
  handler.handle(event('n-marker-2'), context);
  await waitFor(() => expect(ids(shell.shown())).toContain('n-marker-2'));
  expect(ids(shell.shown())).not.toContain('n-stream-2');
  handler.handle(event('n-stream-2'), context);
  await waitFor(() => expect(ids(shell.shown())).toContain('n-stream-2'));
});

test('the same notification under another account is shown again', async () => {
  const shell = fakeShell({ now: false });
  renderHook(() => useDesktopNotificationSource());
  mockAccount.id = 'acct-2';
  handler.handle(event('n-stream-1'), context);
  await waitFor(() => expect(shell.shown()).toHaveLength(1));
});
