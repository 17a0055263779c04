import { router } from 'expo-router';
import { useEffect } from 'react';

import { getActiveAccountId } from '@/lib/accounts';
import { loadDesktopEvent, loadDesktopWindow, type UnlistenFn } from '@/lib/desktop';
import { t } from '@/lib/i18n';
import { setDesktopNotificationContextSource } from '@/lib/notifications';
import { isInDesktopShell } from '@/lib/platform';
import { NOTIFICATIONS_ROUTE, safeReturnTo } from '@/lib/routes';
import { DesktopNotificationPermissionPromptedStore } from '@/lib/storage';

import { DESKTOP_NOTIFICATION_CLICKED_EVENT } from './constants';
import { showDesktopNotification, showDesktopTestNotification } from './notifier';

/** The route a clicked toast opens: only a path of this app, else the activities list. */
export function clickedNotificationRoute(payload: unknown): string {
  return typeof payload === 'string' && payload !== '' ? safeReturnTo(payload, NOTIFICATIONS_ROUTE) : NOTIFICATIONS_ROUTE;
}

async function bringWindowForward(): Promise<void> {
  try {
    const { showWindow, setFocus } = await loadDesktopWindow();
    await showWindow().catch(() => undefined);
    await setFocus().catch(() => undefined);
  } catch {
    // The navigation happens whether or not the window could be brought forward.
  }
}

/** A click on a toast brings the window forward and opens the toast's route. */
export function useDesktopNotificationBridge(): void {
  useEffect(() => {
    if (!isInDesktopShell()) return undefined;
    let stopped = false;
    let unlisten: UnlistenFn | undefined;
    void (async () => {
      try {
        const { listen } = await loadDesktopEvent();
        const stop = await listen<unknown>(DESKTOP_NOTIFICATION_CLICKED_EVENT, ({ payload }) => {
          const route = clickedNotificationRoute(payload);
          void bringWindowForward().then(() => router.push(route as never));
        });
        if (stopped) stop();
        else unlisten = stop;
      } catch (error) {
        console.error('[useDesktopNotificationBridge]', error);
      }
    })();
    return () => {
      stopped = true;
      unlisten?.();
    };
  }, []);
}

/** On the first run inside the shell, asks for permission with a test toast; never again, whatever the answer. */
export function useDesktopNotificationPermissionPrompt(): void {
  useEffect(() => {
    if (!isInDesktopShell() || DesktopNotificationPermissionPromptedStore.getItem() === true) return;
    DesktopNotificationPermissionPromptedStore.setItem(true);
    showDesktopTestNotification(t('settings:desktopNotificationsTestBody', 'You are all set up to receive notifications')).catch((error: unknown) =>
      console.error('[useDesktopNotificationPermissionPrompt]', error),
    );
  }, []);
}

/** Hands the stream's new notifications to the desktop while mounted. */
export function useDesktopNotificationSource(): void {
  useEffect(() => {
    if (!isInDesktopShell()) return undefined;
    setDesktopNotificationContextSource(() => ({
      accountId: getActiveAccountId(),
      isAccountCurrent: (accountId) => accountId !== undefined && getActiveAccountId() === accountId,
      notify: (notification, accountId, isStillCurrent) => void showDesktopNotification(notification, { accountId, isCurrent: isStillCurrent }),
    }));
    return () => setDesktopNotificationContextSource(undefined);
  }, []);
}

/** Mounted with the notification stream: toasts for its notifications, their clicks, and the first-run prompt. */
export function DesktopNotificationBridge(): null {
  useDesktopNotificationSource();
  useDesktopNotificationBridge();
  useDesktopNotificationPermissionPrompt();
  return null;
}
