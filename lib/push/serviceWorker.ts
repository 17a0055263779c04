// The page's side of the push service worker: register it, wait for it, and have it initialise the push app
// before a token is asked for.

export const PUSH_SERVICE_WORKER_URL = '/firebase-messaging-sw.js';
export const SERVICE_WORKER_INIT_TIMEOUT_MS = 10000;
const ACTIVE_RETRY_MS = 100;

export const INIT_MESSAGE = 'INIT_FIREBASE';
export const INITIALIZED_MESSAGE = 'FIREBASE_INITIALIZED';
export const PLAY_SOUND_MESSAGE = 'PLAY_NOTIFICATION_SOUND';

export type ServiceWorkerContainerLike = Pick<ServiceWorkerContainer, 'register' | 'ready' | 'addEventListener' | 'removeEventListener'>;

export function browserServiceWorkers(): ServiceWorkerContainerLike | undefined {
  return typeof navigator !== 'undefined' && navigator.serviceWorker ? navigator.serviceWorker : undefined;
}

function postWhenActive(registration: ServiceWorkerRegistration, port: MessagePort, isDone: () => boolean): void {
  const worker = registration.active;
  if (worker) {
    worker.postMessage({ type: INIT_MESSAGE }, [port]);
    return;
  }
  if (!isDone()) setTimeout(() => postWhenActive(registration, port, isDone), ACTIVE_RETRY_MS);
}

/** Registers the worker and resolves once it reports the push app initialised. */
export async function initPushServiceWorker(
  container: ServiceWorkerContainerLike | undefined,
  timeoutMs: number = SERVICE_WORKER_INIT_TIMEOUT_MS,
): Promise<ServiceWorkerRegistration> {
  const registration = container ? await container.register(PUSH_SERVICE_WORKER_URL) : undefined;
  if (!registration || !container) throw new Error('Service worker not found');
  await container.ready;
  await new Promise<void>((resolve, reject) => {
    const channel = new MessageChannel();
    let done = false;
    const finish = (error?: Error) => {
      if (done) return;
      done = true;
      clearTimeout(timer);
      channel.port1.close();
      if (error) reject(error);
      else resolve();
    };
    const timer = setTimeout(() => finish(new Error('Service worker initialization timed out')), timeoutMs);
    channel.port1.onmessage = (event: MessageEvent) => {
      const data = event.data as { type?: unknown; error?: unknown } | undefined;
      if (data?.type !== INITIALIZED_MESSAGE) return;
      finish(data.error ? new Error(String(data.error)) : undefined);
    };
    postWhenActive(registration, channel.port2, () => done);
  });
  return registration;
}

/** Answers the worker's requests to play the chime (it shows its notification silent when one was played). */
export function answerSoundRequests(container: ServiceWorkerContainerLike | undefined, play: () => Promise<boolean>): () => void {
  if (!container) return () => {};
  const onMessage = (event: Event) => {
    const message = event as MessageEvent;
    const data = message.data as { type?: unknown } | undefined;
    if (data?.type !== PLAY_SOUND_MESSAGE) return;
    const port = message.ports?.[0];
    void play()
      .catch(() => false)
      .then((played) => port?.postMessage({ played }));
  };
  container.addEventListener('message', onMessage);
  return () => container.removeEventListener('message', onMessage);
}
