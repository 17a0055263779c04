import type { PushConfig } from '@/lib/config';

// The push messaging library as the client uses it: support check, one messaging instance per app, tokens bound
// to the service worker, and messages that arrive while a tab is open. It is loaded lazily, in its own chunk.

export interface PushMessagePayload {
  data?: Record<string, unknown>;
  notification?: { title?: string; body?: string; icon?: string; badge?: string };
  [key: string]: unknown;
}

export interface PushMessagingInstance {
  readonly config: PushConfig;
}

export interface PushMessaging {
  isSupported(): Promise<boolean>;
  /** The app is initialised once; later calls return the same instance. */
  getMessaging(config: PushConfig): PushMessagingInstance;
  getToken(messaging: PushMessagingInstance, options: { vapidKey: string; serviceWorkerRegistration: ServiceWorkerRegistration }): Promise<string>;
  onMessage(messaging: PushMessagingInstance, handler: (payload: PushMessagePayload) => void): () => void;
}

export type PushMessagingLoader = () => Promise<PushMessaging>;

// The deployment's messaging library plugs in here. This build ships none, so messaging reports itself
// unsupported and push stays off even when a configuration is given.
const unavailableMessaging: PushMessaging = {
  isSupported: async () => false,
  getMessaging: (config) => ({ config }),
  getToken: async () => '',
  onMessage: () => () => {},
};

let loader: PushMessagingLoader = async () => unavailableMessaging;

export function setPushMessagingLoader(next: PushMessagingLoader | undefined): void {
  loader = next ?? (async () => unavailableMessaging);
}

export function loadPushMessaging(): Promise<PushMessaging> {
  return loader();
}
