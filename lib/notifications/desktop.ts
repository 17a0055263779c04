import { isInDesktopShell } from '@/lib/notifications-stream';

export interface StreamNotification {
  id?: string;
  type?: string;
  entityType?: string;
  [key: string]: unknown;
}

/** The desktop notification bridge, when the page runs in the shell. */
export interface DesktopNotificationContext {
  accountId: string | undefined;
  notify(notification: StreamNotification, accountId: string | undefined, isStillCurrent: () => boolean): void;
  isAccountCurrent(accountId: string | undefined): boolean;
}

// The desktop notification bridge installs itself here when the page runs inside the shell.
let desktopNotifications: (() => DesktopNotificationContext | undefined) | undefined;

export function setDesktopNotificationContextSource(source: (() => DesktopNotificationContext | undefined) | undefined): void {
  desktopNotifications = source;
}

export function getDesktopNotificationContext(inDesktopShell: () => boolean = isInDesktopShell): DesktopNotificationContext | undefined {
  return inDesktopShell() ? desktopNotifications?.() : undefined;
}
