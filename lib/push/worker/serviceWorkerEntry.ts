// The push service worker, served at the site root as "firebase-messaging-sw.js". The web build bundles this file
// with logic.ts into that one script and writes the deployment's push configuration into it; nothing is loaded
// from another host.
import {
  answerInitMessage,
  openNotificationClick,
  showBackgroundMessage,
  type BackgroundPayload,
  type MessageChannelLike,
  type WorkerScopeLike,
} from './logic';

interface ExtendableEventLike {
  waitUntil(work: Promise<unknown>): void;
}

interface WorkerGlobal extends Omit<WorkerScopeLike, 'createChannel'> {
  clients: WorkerScopeLike['clients'] & { claim(): Promise<void> };
  skipWaiting(): Promise<void>;
  addEventListener(type: string, listener: (event: never) => void): void;
}

declare const self: WorkerGlobal;
// Written by the web build: the push project's configuration, or an empty one.
declare const __PUSH_CONFIG__: Record<string, string> | undefined;

const config = typeof __PUSH_CONFIG__ === 'object' && __PUSH_CONFIG__ ? __PUSH_CONFIG__ : {};
const REQUIRED = ['apiKey', 'projectId', 'messagingSenderId', 'appId'];
const initError = REQUIRED.every((key) => typeof config[key] === 'string' && config[key] !== '') ? undefined : 'Push messaging is not configured';

const scope: WorkerScopeLike = {
  clients: self.clients,
  registration: self.registration,
  createChannel: () => new MessageChannel() as unknown as MessageChannelLike,
};

self.addEventListener('install', (event: ExtendableEventLike) => event.waitUntil(self.skipWaiting()));
self.addEventListener('activate', (event: ExtendableEventLike) => event.waitUntil(self.clients.claim()));

self.addEventListener('push', (event: ExtendableEventLike & { data?: { json(): unknown } | null }) => {
  if (initError || !event.data) return;
  let payload: BackgroundPayload;
  try {
    payload = event.data.json() as BackgroundPayload;
  } catch {
    return;
  }
  event.waitUntil(showBackgroundMessage(scope, payload));
});

self.addEventListener('notificationclick', (event: ExtendableEventLike & { notification: { data?: unknown; close(): void } }) => {
  event.waitUntil(openNotificationClick(scope, event.notification));
});

self.addEventListener('message', (event: { data?: unknown; ports?: readonly MessagePort[] }) => answerInitMessage(event, initError));
