import React, { useEffect, useState, useSyncExternalStore, type ReactNode } from 'react';

import { getActiveAccountId } from '@/lib/accounts';
import { queryClient } from '@/lib/query';
import { ActiveWorkspaceIdStore, UserStore } from '@/lib/storage';

import type { DesktopNotificationContext } from './handlers';
import { NotificationStream, type NotificationStreamDeps } from './stream';

// The desktop notification bridge installs itself here when the page runs inside the shell.
let desktopNotifications: (() => DesktopNotificationContext | undefined) | undefined;

export function setDesktopNotificationContextSource(source: (() => DesktopNotificationContext | undefined) | undefined): void {
  desktopNotifications = source;
}

function safely<T>(read: () => T): T | undefined {
  try {
    return read();
  } catch {
    return undefined;
  }
}

const readUserId = () => safely(() => UserStore.getItem()?.id) || undefined;

export function isInDesktopShell(): boolean {
  return typeof window !== 'undefined' && '__CORVESSA__' in window;
}

export interface UseNotificationSSEOptions {
  /** The active account as the accounts layer knows it; a change inside the shell reconnects. */
  accountId?: string;
  deps?: Partial<NotificationStreamDeps>;
}

export function useNotificationSSE({ accountId, deps }: UseNotificationSSEOptions = {}): { isConnected: boolean } {
  const userId = useSyncExternalStore((listener) => UserStore.subscribe(() => listener()), readUserId, () => undefined);
  const [stream] = useState(
    () =>
      new NotificationStream({
        queryClient,
        getUserId: readUserId,
        getActiveWorkspaceId: () => safely(() => ActiveWorkspaceIdStore.getItem()) ?? undefined,
        getActiveAccountId: () => safely(getActiveAccountId),
        isInDesktopShell,
        getDesktopNotificationContext: () => desktopNotifications?.(),
        ...deps,
      }),
  );
  const isConnected = useSyncExternalStore(stream.subscribe, stream.getIsConnected, () => false);

  useEffect(() => {
    if (!userId) return undefined;
    stream.connect();
    const onVisibility = () => {
      if (document.visibilityState === 'visible') stream.onPageVisible();
    };
    document.addEventListener('visibilitychange', onVisibility);
    window.addEventListener('online', stream.onOnline);
    window.addEventListener('offline', stream.onOffline);
    return () => {
      document.removeEventListener('visibilitychange', onVisibility);
      window.removeEventListener('online', stream.onOnline);
      window.removeEventListener('offline', stream.onOffline);
      stream.dispose();
    };
  }, [stream, userId]);

  useEffect(() => {
    if (userId && accountId !== undefined) stream.onActiveAccount(accountId);
  }, [stream, userId, accountId]);

  return { isConnected };
}

export function NotificationSSEProvider({ children, accountId }: { children?: ReactNode; accountId?: string }) {
  useNotificationSSE({ accountId });
  return <>{children}</>;
}
