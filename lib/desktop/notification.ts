import { invoke } from './bridge';

/** A system toast: its title and body, and the route a click on it opens ("" for none). */
export interface DesktopNotificationPayload {
  title: string;
  body: string;
  href: string;
}

/** True when the toast was handed to the system, false when notifications are not permitted. */
export async function showDesktopNotification(notification: DesktopNotificationPayload): Promise<boolean> {
  return (await invoke<unknown>('show_desktop_notification', { notification })) === true;
}

export async function requestDesktopNotificationPermission(): Promise<boolean> {
  return (await invoke<unknown>('request_desktop_notification_permission')) === true;
}
