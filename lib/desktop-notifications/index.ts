// Inside the desktop shell, new activity notifications from the stream become system toasts; a click on one
// opens its route. Outside the shell nothing here acts.
export {
  DESKTOP_NOTIFICATION_CLICKED_EVENT,
  DESKTOP_NOTIFICATION_PERMISSION_ERROR,
  DESKTOP_NOTIFICATION_RECENT_MS,
} from './constants';
export {
  createDesktopNotifier,
  invokeDesktopNotification,
  isDesktopWindowFocused,
  requestDesktopNotificationPermission,
  showDesktopNotification,
  showDesktopTestNotification,
  toDesktopNotificationPayload,
  type DesktopNotificationTarget,
  type DesktopNotifier,
  type DesktopNotifierDeps,
} from './notifier';
export {
  DesktopNotificationBridge,
  clickedNotificationRoute,
  useDesktopNotificationBridge,
  useDesktopNotificationPermissionPrompt,
  useDesktopNotificationSource,
} from './hooks';
export { getNotificationSettings, type NotificationSettings } from './settings';
