export const DESKTOP_NOTIFICATION_CLICKED_EVENT = 'desktop-notification-clicked';
/** A notification shown within this time is not shown again. */
export const DESKTOP_NOTIFICATION_RECENT_MS = 60000;
export const DESKTOP_NOTIFICATION_PERMISSION_ERROR = 'desktop notification permission not granted';
export const SETTINGS_ACCOUNT_CHANGED = 'Notification settings account changed';
export const CONTEXT_CHANGED = 'Desktop notification context changed';
export const TEST_NOTIFICATION_TITLE = 'Corvessa';
