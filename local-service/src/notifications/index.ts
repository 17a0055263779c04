export { NotificationBook, mentionedIds, type NotificationRecord, type NotificationType } from './book';
export { NOTIFICATION_PAGE_SIZE, notificationToWire, registerNotificationApi, type NotificationService } from './routes';
export { canNotifyNow, defaultSettings, type NotificationSettings } from './settings';
