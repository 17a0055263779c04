// Browser push: token registration with the service, messages while a tab is open, the chime, and the page's
// side of the push service worker (whose own source is worker/). Inside the desktop shell push stays off.
export { PushNotificationsProvider, usePushNotifications, type PushNotificationsProviderProps, type PushNotificationsValue } from './PushNotificationsProvider';
export { armNotificationSound, playNotificationSound, setAudioContextFactory, type AudioContextLike } from './sound';
export {
  PERMISSION_NOT_GRANTED,
  PUSH_CLEANUP_KEY,
  TOKEN_NOT_FOUND,
  createPushRegistration,
  handleForegroundMessage,
  type PushRegistration,
  type PushRegistrationDeps,
} from './registration';
export { loadPushMessaging, setPushMessagingLoader, type PushMessagePayload, type PushMessaging, type PushMessagingInstance } from './messaging';
export { PUSH_SERVICE_WORKER_URL, SERVICE_WORKER_INIT_TIMEOUT_MS, initPushServiceWorker, type ServiceWorkerContainerLike } from './serviceWorker';
