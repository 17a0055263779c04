import React, { useEffect, useState, useSyncExternalStore, type ReactNode } from 'react';

import { getActiveAccountId } from '@/lib/accounts';
import { queryClient } from '@/lib/query';
import { ActiveWorkspaceIdStore, UserStore } from '@/lib/storage';

import type { StreamHandlers } from './registry';
import { NotificationStream, type NotificationStreamDeps } from './stream';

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
  /** Every domain's handlers of the stream's events; read once, when the stream is made. */
  handlers: readonly StreamHandlers[];
  /** The active account as the accounts layer knows it; a change inside the shell reconnects. */
  accountId?: string;
  deps?: Partial<NotificationStreamDeps>;
}

export function useNotificationSSE({ handlers, accountId, deps }: UseNotificationSSEOptions): { isConnected: boolean } {
  const userId = useSyncExternalStore((listener) => UserStore.subscribe(() => listener()), readUserId, () => undefined);
  const [stream] = useState(
    () =>
      new NotificationStream({
        queryClient,
        getUserId: readUserId,
        getActiveWorkspaceId: () => safely(() => ActiveWorkspaceIdStore.getItem()) ?? undefined,
        getActiveAccountId: () => safely(getActiveAccountId),
        isInDesktopShell,
        handlers,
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

export function NotificationSSEProvider({ children, handlers, accountId }: { children?: ReactNode; handlers: readonly StreamHandlers[]; accountId?: string }) {
  useNotificationSSE({ handlers, accountId });
  return <>{children}</>;
}
