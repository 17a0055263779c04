// The push project of the deployment: its web app configuration and the web-push public key. Deployment settings,
// empty by default, so an unconfigured build registers nothing. The web build hands the same settings to the
// push service worker (scripts/build-web.sh).

export interface PushConfig {
  apiKey: string;
  authDomain: string;
  projectId: string;
  storageBucket: string;
  messagingSenderId: string;
  appId: string;
  measurementId: string;
  /** The web-push application server key (VAPID), base64url. */
  vapidKey: string;
}

export const PUSH_CONFIG_KEYS: Readonly<Record<keyof PushConfig, string>> = Object.freeze({
  apiKey: 'EXPO_PUBLIC_FIREBASE_API_KEY',
  authDomain: 'EXPO_PUBLIC_FIREBASE_AUTH_DOMAIN',
  projectId: 'EXPO_PUBLIC_FIREBASE_PROJECT_ID',
  storageBucket: 'EXPO_PUBLIC_FIREBASE_STORAGE_BUCKET',
  messagingSenderId: 'EXPO_PUBLIC_FIREBASE_MESSAGING_SENDER_ID',
  appId: 'EXPO_PUBLIC_FIREBASE_APP_ID',
  measurementId: 'EXPO_PUBLIC_FIREBASE_MEASUREMENT_ID',
  vapidKey: 'EXPO_PUBLIC_FIREBASE_VAPID_KEY',
});

/** Push works only with the project named, a sender, an app and a key to subscribe with. */
export function isPushConfigured(config: PushConfig): boolean {
  return [config.apiKey, config.projectId, config.messagingSenderId, config.appId, config.vapidKey].every((value) => value !== '');
}
